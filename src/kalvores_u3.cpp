// The help window and the About text.
#include "kalvores_u3.h"

#include "dialogs.h"
#include "ui_kalvores_u3.h"

TfHelp* fHelp = nullptr;

TfHelp::TfHelp(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfHelp>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(ui->btClose, &QPushButton::clicked, this, &TfHelp::btCloseClick);
}

TfHelp::~TfHelp() = default;

void TfHelp::btCloseClick() {
    RunGuarded([&] { close(); });
}

std::string AboutText() {
    return "\"Kalvores\" est un convertisseur de kalvores, se basant sur les cours de change publiés "
           "sur le site Web de la Banque de France (https://www.banque-france.fr).\r\r"
           "Version 1.0";
}
