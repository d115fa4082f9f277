// The main window: start, tables, display order, selection lists, conversion, menus.
#include "kalvores_u1.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QProcess>

#include "conversion.h"
#include "dialogs.h"
#include "fonts.h"
#include "kalvores_u2.h"
#include "kalvores_u3.h"
#include "platform.h"
#include "ratefile.h"
#include "sorting.h"
#include "ui_kalvores_u1.h"

using namespace kalvores;

TfKalvores* fKalvores = nullptr;

namespace {

constexpr int kGridRows = 16;
constexpr const char* kTitlePrefix = "Cours de change Euro (EUR) - Banque de France (";

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

void SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
    QTableWidgetItem* item = grid->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, column, item);
    }
    item->setText(Q(text));
}

void FillRow(QTableWidget* grid, int row, const TDevise* entry, TNumberFormat format) {
    SetCell(grid, row, 0, entry ? entry->Country : std::string());
    SetCell(grid, row, 1, entry ? entry->Code : std::string());
    SetCell(grid, row, 2, entry ? entry->Name : std::string());
    SetCell(grid, row, 3, entry ? FormatRate(entry->Rate, format) : std::string());
}

}  // namespace

kalvores::TNumberFormat SystemNumberFormat() {
    const QLocale locale = QLocale::system();
    return FormatFromSettings(S(locale.decimalPoint()), S(locale.groupSeparator()));
}

TfKalvores::TfKalvores(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfKalvores>()), m_format(SystemNumberFormat()) {
    ui->setupUi(this);
    // Title bar: system menu, close box and minimize; no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    move(59, 9);  // uic sets only the size of a top-level window

    // Pixel font heights cannot be written in a .ui file.
    ui->stTitle->setFont(SizedFont(18, true));
    for (QTableWidget* grid : {ui->grKalvores1, ui->grKalvores2}) {
        grid->setFont(FixedFont(15));
        grid->horizontalHeader()->setFont(FixedFont(15));
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        const int widths[] = {170, 58, 204, 110};
        for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, widths[c]);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->cobDepart,
                                                      ui->cobArrivee, ui->edDepart, ui->edArrivee}) {
        w->setFont(SizedFont(17));
    }

    prCmd = new QProcess(this);
    tiCmd = new QTimer(this);
    tiCmd->setTimerType(Qt::PreciseTimer);
    tiCmd->setInterval(1);

    connect(ui->mFileUpdate, &QAction::triggered, this, &TfKalvores::mFileUpdateClick);
    connect(ui->mFileExit, &QAction::triggered, this, &TfKalvores::mFileExitClick);
    connect(ui->mOptionsSortDefault, &QAction::triggered, this, &TfKalvores::mOptionsSortDefaultClick);
    connect(ui->mOptionsSortDevise, &QAction::triggered, this, &TfKalvores::mOptionsSortDeviseClick);
    connect(ui->mOptionsSortCurrency, &QAction::triggered, this, &TfKalvores::mOptionsSortCurrencyClick);
    connect(ui->mOptionsSortCountry, &QAction::triggered, this, &TfKalvores::mOptionsSortCountryClick);
    connect(ui->mOptionsSelLimit, &QAction::triggered, this, &TfKalvores::mOptionsSelLimitClick);
    connect(ui->mOptionsConsole, &QAction::triggered, this, &TfKalvores::mOptionsConsoleClick);
    connect(ui->mHelpHelp, &QAction::triggered, this, &TfKalvores::mHelpHelpClick);
    connect(ui->mHelpAbout, &QAction::triggered, this, &TfKalvores::mHelpAboutClick);
    connect(ui->btCalc, &QPushButton::clicked, this, &TfKalvores::btCalcClick);
    // Enter in the amount box presses "Calculer".
    connect(ui->edDepart, &QLineEdit::returnPressed, ui->btCalc, &QPushButton::click);
    connect(tiCmd, &QTimer::timeout, this, &TfKalvores::tiCmdTimer);
}

TfKalvores::~TfKalvores() { ReleaseCommandProcess(); }

void TfKalvores::FormCreate() {
    ConfigureCommandProcess(*prCmd);
    Rates.clear();
    RatesDate.clear();
    ReadRateFile(RatesDate, Rates, m_format);
    SortKey = kSortDefault;
    SortRates(SortKey, Rates);
    FillGrids(Rates, RatesDate);
    FillSelectionLists(Rates);
}

void TfKalvores::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) m_format = SystemNumberFormat();
    QMainWindow::changeEvent(event);
}

void TfKalvores::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, whatever other window is open.
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) QCoreApplication::quit();
}

void FillGrids(const TKalvores& rates, const std::string& ratesDate) {
    Ui::TfKalvores& ui = fKalvores->Form();
    const TNumberFormat format = fKalvores->NumberFormat();
    ui.stTitle->setText(Q(kTitlePrefix + ratesDate + ")"));
    // Each refill writes every row: rows that the list does not reach are emptied, and a list
    // longer than the two tables shows its first 32 entries.
    for (int row = 0; row < 2 * kGridRows; ++row) {
        QTableWidget* grid = row < kGridRows ? ui.grKalvores1 : ui.grKalvores2;
        const auto index = static_cast<std::size_t>(row);
        FillRow(grid, row % kGridRows, index < rates.size() ? &rates[index] : nullptr, format);
    }
}

void FillSelectionLists(const TKalvores& rates) {
    Ui::TfKalvores& ui = fKalvores->Form();
    QStringList codes{QString::fromLatin1(kEuroCode.data(), kEuroCode.size())};
    if (ui.mOptionsSelLimit->isChecked()) {
        for (std::string_view code : MainCodes) codes << QString::fromLatin1(code.data(), code.size());
    } else {
        for (const TDevise& entry : rates) codes << Q(entry.Code);
    }
    for (QComboBox* list : {ui.cobDepart, ui.cobArrivee}) {
        list->clear();
        list->addItems(codes);
    }
    ui.cobDepart->setCurrentIndex(0);
    ui.cobArrivee->setCurrentIndex(codes.size() > 1 ? 1 : -1);
}

// ---- Display order and selection lists

void TfKalvores::SortClick(QAction* item, bool checked, const char* key) {
    RunGuarded([&] {
        // Qt has already toggled the check mark: unchecked now means it was checked before.
        if (!checked) {
            item->setChecked(true);
            return;
        }
        for (QAction* sortItem :
             {ui->mOptionsSortDefault, ui->mOptionsSortDevise, ui->mOptionsSortCurrency, ui->mOptionsSortCountry}) {
            sortItem->setChecked(sortItem == item);
        }
        SortKey = key;
        SortRates(SortKey, Rates);
        FillGrids(Rates, RatesDate);
        FillSelectionLists(Rates);
    });
}

void TfKalvores::mOptionsSortDefaultClick(bool checked) { SortClick(ui->mOptionsSortDefault, checked, kSortDefault); }
void TfKalvores::mOptionsSortDeviseClick(bool checked) { SortClick(ui->mOptionsSortDevise, checked, kSortDevise); }
void TfKalvores::mOptionsSortCurrencyClick(bool checked) {
    SortClick(ui->mOptionsSortCurrency, checked, kSortCurrency);
}
void TfKalvores::mOptionsSortCountryClick(bool checked) { SortClick(ui->mOptionsSortCountry, checked, kSortCountry); }

void TfKalvores::mOptionsSelLimitClick() {
    // The check mark has been inverted by the click itself.
    RunGuarded([&] { FillSelectionLists(Rates); });
}

// ---- Conversion

void TfKalvores::btCalcClick() {
    RunGuarded([&] {
        ui->edArrivee->clear();
        TSeamMessages messages;
        const std::string result = Convert(S(ui->edDepart->text()), S(ui->cobDepart->currentText()),
                                           S(ui->cobArrivee->currentText()), Rates, m_format, messages);
        ui->edArrivee->setText(Q(result));
    });
}

void TfKalvores::mFileExitClick() {
    RunGuarded([&] { close(); });
}

// ---- Help and About

void TfKalvores::mHelpHelpClick() {
    RunGuarded([&] {
        if (fHelp->isVisible()) {
            fHelp->hide();
        } else {
            fHelp->show();
            fHelp->raise();
            fHelp->activateWindow();
        }
    });
}

void TfKalvores::mHelpAboutClick() {
    RunGuarded([&] { ::ShowMessage(kAboutCaption, AboutText(), TMsgKind::Information); });
}

// ---- Rate update

void TfKalvores::ShowMessage(const std::string& caption, const std::string& text, TMsgKind kind) {
    ::ShowMessage(caption, text, kind);
}

void TfKalvores::ClickSortDefault() { ui->mOptionsSortDefault->trigger(); }

void TfKalvores::ShowRates(const TKalvores& rates, const std::string& ratesDate) {
    FillGrids(rates, ratesDate);
    FillSelectionLists(rates);
}

void TfKalvores::mFileUpdateClick() {
    RunGuarded([&] { StartDownload(); });
}

void TfKalvores::mOptionsConsoleClick() {
    // The click itself inverts the check mark; only the next update reads it.
}

void StartDownload() {}

void TfKalvores::tiCmdTimer() {}

void TfKalvores::ReleaseCommandProcess() {}
