// The help window and the About text.
#include "kalvores_u3.h"

#include "dialogs.h"
#include "fonts.h"
#include "placement.h"
#include "ui_kalvores_u3.h"

TfHelp* fHelp = nullptr;

TfHelp::TfHelp(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfHelp>()) {
    ui->setupUi(this);
    // A title bar without any button: the window is closed by "Fermer" or by Aide > "Aide".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    KeepInsideScreen(this, {249, 143});  // uic sets only the size of a top-level window
    // Closing it must never end the program, even when it is the last window shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    ui->memoHelp->setFont(FixedFont(15));
    connect(ui->btClose, &QPushButton::clicked, this, &TfHelp::btCloseClick);
}

TfHelp::~TfHelp() = default;

void TfHelp::btCloseClick() {
    RunGuarded([&] { close(); });
}

std::string AboutText() {
    static constexpr const char* kDescription =
        "\"Kalvores\" est un convertisseur de kalvores, se basant sur les cours de change publiés ";
    static constexpr const char* kSource = "sur le site Web de la Banque de France (https://www.banque-france.fr).\r\r";
    static constexpr const char* kVersion = "Version 1.0, écrite par le projet Kalvores en 2026.";
    return std::string(kDescription) + kSource + kVersion;
}
