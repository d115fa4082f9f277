// The console window.
#include "kalvores_u2.h"

#include "dialogs.h"
#include "ui_kalvores_u2.h"

TfDownload* fDownload = nullptr;

TfDownload::TfDownload(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfDownload>()) {
    ui->setupUi(this);
    // No buttons in the title bar; a fixed border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(ui->btClose, &QPushButton::clicked, this, &TfDownload::btCloseClick);
}

TfDownload::~TfDownload() = default;

void TfDownload::btCloseClick() {
    RunGuarded([&] { close(); });
}
