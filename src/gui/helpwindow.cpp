// The help window and the About text.
#include "helpwindow.h"

#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <utility>

#include "core/texts.h"
#include "dialogs.h"
#include "fonts.h"
#include "handlers.h"
#include "placement.h"
#include "ui_helpwindow.h"

TfHelp* fHelp = nullptr;

TfHelp::TfHelp(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfHelp>()) {
    KnownAsWindowToScreenReaders(this);
    ui->setupUi(this);
    // A title bar without any button: the window is closed by "Fermer" or by Aide > "Aide".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    KeepInsideScreen(this, {249, 143});  // uic sets only the size of a top-level window
    // Closing it must never end the program, even when it is the last window shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    ui->memoHelp->setFont(FixedFont(15));
    BindHandler(ui->btClose, &QPushButton::clicked, this, &TfHelp::btCloseClick);

    // The text stays out of the Tab order and the focus on "Fermer": while the window is active,
    // these keys scroll the text wherever the focus is, and Esc closes the window as "Fermer" does.
    QScrollBar* bar = ui->memoHelp->verticalScrollBar();
    const std::pair<QKeySequence, QAbstractSlider::SliderAction> scrollKeys[] = {
        {QKeySequence(Qt::Key_Up), QAbstractSlider::SliderSingleStepSub},
        {QKeySequence(Qt::Key_Down), QAbstractSlider::SliderSingleStepAdd},
        {QKeySequence(Qt::Key_PageUp), QAbstractSlider::SliderPageStepSub},
        {QKeySequence(Qt::Key_PageDown), QAbstractSlider::SliderPageStepAdd},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), QAbstractSlider::SliderToMinimum},
        {QKeySequence(Qt::CTRL | Qt::Key_End), QAbstractSlider::SliderToMaximum},
    };
    for (const auto& [key, action] : scrollKeys) {
        connect(new QShortcut(key, this), &QShortcut::activated, bar, [bar, action = action] { bar->triggerAction(action); });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &TfHelp::btCloseClick);
}

TfHelp::~TfHelp() = default;

void TfHelp::btCloseClick() {
    RunGuarded([&] { close(); });
}

std::string AboutText() {
    return std::string(kalvores::kAboutDescription) + kalvores::kAboutSource + kalvores::kAboutVersion;
}
