// The main window: start, tables, display order, selection lists, conversion, menus.
#include "mainwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/conversion.h"
#include "dialogs.h"
#include "engine/update.h"
#include "fonts.h"
#include "handlers.h"
#include "consolewindow.h"
#include "helpwindow.h"
#include "placement.h"
#include "core/ratefile.h"
#include "engine/ratewatch.h"
#include "resultbox.h"
#include "scale.h"
#include "core/sorting.h"
#include "textcell.h"
#include "ui_mainwindow.h"
#include "ui_consolewindow.h"

using namespace kalvores;

TfKalvores* fKalvores = nullptr;

namespace {

constexpr int kGridRows = 16;
// The result box's font height, and the smallest that is still read easily (about 8 points).
constexpr int kResultCell = 17;
constexpr int kSmallestResultCell = 10;
constexpr int kTableCell = 15;
constexpr int kSmallestTableCell = 10;
constexpr int kNameColumn = 2;
constexpr const char* kTitlePrefix = "Cours de change Euro (EUR) - Banque de France (";

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// Room kept between a caption and its control.
constexpr int kCaptionGap = 4;

// A caption as it is drawn: its access-key marks taken off ("&&" stands for "&").
QString ShownCaption(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i == text.size()) break;
        shown += text[i];
    }
    return shown;
}

void SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
    QTableWidgetItem* item = grid->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, column, item);
    }
    item->setText(Q(text));
}

// The names by which a screen reader tells the two tables apart, true in every order: the
// principal currencies and the others where the default order puts them so, else the places in
// the order that each table holds.
std::pair<QString, QString> TableNames(const TKalvores& rates, const std::string& sortKey) {
    const auto count = static_cast<int>(std::min<std::size_t>(rates.size(), 2 * kGridRows));
    bool principalFirst = sortKey == kSortDefault && count > 0;
    for (int i = 0; principalFirst && i < std::min(count, kGridRows); ++i) {
        principalFirst = std::find(MainCodes.begin(), MainCodes.end(), rates[static_cast<std::size_t>(i)].Code) !=
                         MainCodes.end();
    }
    if (principalFirst) return {QString::fromUtf8(kPrincipalTableName), QString::fromUtf8(kOtherTableName)};
    const QString order = QString::fromUtf8(sortKey == kSortDevise     ? kOrderDeviseName
                                            : sortKey == kSortCurrency ? kOrderCurrencyName
                                            : sortKey == kSortCountry  ? kOrderCountryName
                                                                       : kOrderDefaultName);
    const auto places = [&](int first, int last) {
        return first > last ? QString::fromUtf8(kEmptyTableName)
                            : QString::fromUtf8(kTablePartName).arg(first).arg(last).arg(order);
    };
    return {places(1, std::min(count, kGridRows)), places(kGridRows + 1, count)};
}

void FillRow(QTableWidget* grid, int row, const TDevise* entry, TNumberFormat format) {
    SetCell(grid, row, 0, entry ? entry->Country : std::string());
    SetCell(grid, row, 1, entry ? entry->Code : std::string());
    SetCell(grid, row, 2, entry ? entry->Name : std::string());
    SetCell(grid, row, 3, entry ? FormatRate(entry->Rate, format) : std::string());
}

// Return and the keypad's Enter press a focused push button, as on Windows; Qt's own buttons take
// them only in dialogs.
class TEnterClicks final : public QObject {
public:
    explicit TEnterClicks(QAbstractButton* button) : QObject(button), m_button(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_button && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* m_button;
};

// The numeric keypad's decimal key types the user's decimal separator in the amount box, as in
// the number fields of spreadsheets and of the system's calculator: the keypad gives "." (or ","
// in some layouts) whatever the regional settings say. The main keyboard's "." and "," stay as
// they are typed.
class TKeypadDecimal final : public QObject {
public:
    TKeypadDecimal(QLineEdit* edit, std::function<char()> decimal)
        : QObject(edit), m_edit(edit), m_decimal(std::move(decimal)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_edit || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool decimalKey = (key->modifiers() & Qt::KeypadModifier) &&
                                (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma) &&
                                (key->text() == QLatin1String(".") || key->text() == QLatin1String(","));
        const QString separator{QLatin1Char(m_decimal())};
        if (!decimalKey || key->text() == separator) return QObject::eventFilter(watched, event);
        // The same key with the separator as its text: the box handles it as it handles any key
        // (a selection replaced, an undo step), and this filter lets it through.
        QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), separator, key->isAutoRepeat(),
                        static_cast<ushort>(key->count()));
        QCoreApplication::sendEvent(m_edit, &typed);
        return true;
    }

private:
    QLineEdit* m_edit;
    std::function<char()> m_decimal;
};

// The menu bar in the application's style, but with the title that Alt or the arrow keys have made
// current drawn as an open one: some styles (Fusion among them) highlight a title only while its
// menu is open, so a keyboard user could not see where he is.
class TMenuBarStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item != nullptr && (item->state & State_Selected) &&
            !(item->state & State_Sunken)) {
            QStyleOptionMenuItem current(*item);
            current.state |= State_Sunken;
            QProxyStyle::drawControl(element, &current, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

void ShowCurrentMenuTitle(QMenuBar* bar) {
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (base == nullptr) return;  // a style of the application's own making: left as it is
    auto* style = new TMenuBarStyle(base);
    style->setParent(bar);
    bar->setStyle(style);
}

}  // namespace

TfKalvores::TfKalvores(TMainWindowPeers peers, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::TfKalvores>()),
      m_peers(std::move(peers)),
      m_update(m_peers.update),
      m_format(SystemNumberFormat()) {
    ui->setupUi(this);
    // Title bar: system menu, close box and minimize; no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // No icon of its own: the application's, set before the windows are made, is the window's too.
    // uic sets only the size of a top-level window. Drawn at another scale, the result is fitted
    // again to its box.
    KeepInsideScreen(this, {59, 9}, [this] {
        FitResult();
        FitCells();
    });

    // Pixel font heights cannot be written in a .ui file.
    ui->stTitle->setFont(SizedFont(18, true));
    for (QTableWidget* grid : {ui->grKalvores1, ui->grKalvores2}) {
        grid->setFont(FixedFont(kTableCell));
        grid->horizontalHeader()->setFont(FixedFont(kTableCell));
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->horizontalHeader()->setFixedHeight(26);  // with 16 rows of 25, the table's height
        grid->verticalHeader()->setDefaultSectionSize(25);
        grid->setTextElideMode(Qt::ElideNone);
        grid->setItemDelegate(new TTextCellDelegate(grid));
        const int widths[] = {170, 58, 204, 110};
        for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, widths[c]);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->cobDepart,
                                                      ui->cobArrivee, ui->edDepart, ui->edArrivee}) {
        w->setFont(SizedFont(kResultCell));
    }
    m_resultFont = ui->edArrivee->font();
    m_cellFont = ui->grKalvores1->font();
    // Each caption of the conversion panel fits the room before its control in whatever face
    // the system gives: where that face is wider than the design's, a smaller size of it.
    const std::pair<QLabel*, QWidget*> captions[] = {
        {ui->Label3, ui->cobDepart}, {ui->Label4, ui->edDepart}, {ui->Label5, ui->cobArrivee}, {ui->Label6, ui->edArrivee}};
    for (const auto& [label, control] : captions) {
        const int smallest = std::max(1, static_cast<int>(std::lround(label->font().pixelSize() *
                                                                      double(kSmallestResultCell) / kResultCell)));
        label->setFont(FittingFont(label->font(), ShownCaption(label->text()), control->x() - label->x() - kCaptionGap,
                                   smallest));
    }
    ShowCurrentMenuTitle(ui->mMenu);
    FitResult();
    // The pane that holds the tables and the conversion panel, as a screen reader names it.
    ui->centralwidget->setAccessibleName(QString::fromUtf8(kCentralName));

    m_rateWatch = new TRateFileWatch([this] { return m_update->HoldsLock(); }, this);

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
    BindHandler(ui->btCalc, &QPushButton::clicked, this, &TfKalvores::btCalcClick);
    // Enter in the amount box presses "Calculer"; so does Enter on the button itself.
    connect(ui->edDepart, &QLineEdit::returnPressed, ui->btCalc, &QPushButton::click);
    ui->btCalc->installEventFilter(new TEnterClicks(ui->btCalc));
    ui->edDepart->installEventFilter(new TKeypadDecimal(ui->edDepart, [this] { return m_format.Decimal; }));
    // F1 opens the help window wherever the program has the keyboard, as in most programs; the
    // menu item keeps its text.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setContext(Qt::ApplicationShortcut);
    connect(helpKey, &QShortcut::activated, this, &TfKalvores::HelpKeyPressed);
    // A result stands only beside the inputs it was computed from: any change of them empties it.
    connect(ui->edDepart, &QLineEdit::textChanged, ui->edArrivee, &QLineEdit::clear);
    for (QComboBox* list : {ui->cobDepart, ui->cobArrivee}) {
        connect(list, &QComboBox::currentIndexChanged, ui->edArrivee, &QLineEdit::clear);
    }
    connect(m_update, &TUpdateEngine::Started, this, &TfKalvores::UpdateStarted);
    connect(m_update, &TUpdateEngine::Output, this, [this](const std::string& text) {
        RunGuarded([&] { m_peers.console().AppendOutput(text); });
    });
    connect(m_update, &TUpdateEngine::Succeeded, this, &TfKalvores::UpdateSucceeded);
    connect(m_update, &TUpdateEngine::Failed, this, &TfKalvores::UpdateFailed);
    connect(m_update, &TUpdateEngine::Busy, this, &TfKalvores::UpdateBusy);
    // The folder cannot hold the update's lock: told like any other update failure.
    connect(m_update, &TUpdateEngine::LockFailed, this, [this](const std::string& text) {
        RunGuarded([&] { ::ShowMessage(kUpdateErrorCaption, text, TMsgKind::Error); });
    });
    connect(m_rateWatch, &TRateFileWatch::Changed, this, &TfKalvores::ShowNewRateFile);
    // Text typed into the console counts in the marker test like output.
    m_update->SetExtraMarkers([this] { return m_peers.console().TakeConsoleMarkers(); });
}

TfKalvores::~TfKalvores() = default;

void TfKalvores::FormCreate() {
    // The update engine, made with the window, has set up its interpreter (started at the first
    // update).
    Rates.clear();
    RatesDate.clear();
    m_rateWatch->Accept();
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
    const auto [leftName, rightName] = TableNames(rates, fKalvores->SortKeyText());
    ui.grKalvores1->setAccessibleName(leftName);
    ui.grKalvores2->setAccessibleName(rightName);
    // Each refill writes every row: rows that the list does not reach are emptied, and a list
    // longer than the two tables shows its first 32 entries.
    for (int row = 0; row < 2 * kGridRows; ++row) {
        QTableWidget* grid = row < kGridRows ? ui.grKalvores1 : ui.grKalvores2;
        const auto index = static_cast<std::size_t>(row);
        FillRow(grid, row % kGridRows, index < rates.size() ? &rates[index] : nullptr, format);
    }
    fKalvores->FitCells();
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
    // A former result would stand beside currencies it was not computed for.
    ui.edArrivee->clear();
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
        if (!result.empty()) {
            // The focus stays in the amount box, so a screen reader would not read the new text by
            // itself. A value change with the text as its value is what Qt's UI Automation bridge
            // turns into a notification that Windows' screen readers speak wherever the focus is.
            QAccessibleValueChangeEvent said(ui->edArrivee, ui->edArrivee->text());
            QAccessible::updateAccessibility(&said);
        }
    });
}

void TfKalvores::FitResult() {
    // The box keeps its place and size: a figure wider than it is drawn in a smaller size of the
    // same face, down to one still read easily; past that the box shows its beginning, marked.
    const QFont designed = ScaledFont(m_resultFont, LayoutFactor(this));
    const int smallest =
        std::max(1, static_cast<int>(std::lround(designed.pixelSize() * double(kSmallestResultCell) / kResultCell)));
    ui->edArrivee->SetFonts(designed, smallest);
}

void TfKalvores::FitCells() {
    // Each currency name shows whole in its column, whatever the face: where the face is wider
    // than the design's, the tables take a smaller size of it, down to one still read easily.
    const QFont designed = ScaledFont(m_cellFont, LayoutFactor(this));
    const int smallest =
        std::max(1, static_cast<int>(std::lround(designed.pixelSize() * double(kSmallestTableCell) / kTableCell)));
    const QFontMetricsF metrics(designed);
    for (QTableWidget* grid : {ui->grKalvores1, ui->grKalvores2}) {
        const int room = grid->columnWidth(kNameColumn) - 2 * CellTextMargin(grid);
        QString longest;
        qreal widest = 0;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem* name = grid->item(row, kNameColumn);
            // Only the names that may not fit are shaped to be measured, as the cells are drawn.
            if (name == nullptr || FitsUnshaped(name->text(), designed, metrics, room)) continue;
            const qreal width = metrics.horizontalAdvance(name->text());
            if (width > widest) std::tie(widest, longest) = std::pair(width, name->text());
        }
        const QFont font = longest.isEmpty() ? designed : FittingFont(designed, longest, room, smallest);
        if (grid->font() != font) grid->setFont(font);
    }
}

void TfKalvores::mFileExitClick() {
    RunGuarded([&] { close(); });
}

// ---- Help and About

void TfKalvores::mHelpHelpClick() {
    RunGuarded([&] {
        TfHelp& help = m_peers.help();
        // A minimised help window is not shown: the click brings it back.
        if (help.isVisible() && !help.isMinimized()) {
            help.hide();
        } else {
            ShowInFront(&help);
        }
    });
}

void TfKalvores::HelpKeyPressed() {
    // Unlike the menu item, the key never hides the window: it is pressed to see the help.
    RunGuarded([&] { ShowInFront(&m_peers.help()); });
}

void TfKalvores::mHelpAboutClick() {
    RunGuarded([&] { ::ShowMessage(kAboutCaption, AboutText(), TMsgKind::Information); });
}

// ---- Rate update

void TfKalvores::ShowMessage(const std::string& caption, const std::string& text, TMsgKind kind) {
    // Only the extraction at the end of an update asks.
    ::ShowMessage(caption, text, kind, UpdateDialogParent());
}

void TfKalvores::ClickSortDefault() { ui->mOptionsSortDefault->trigger(); }

void TfKalvores::ShowRates(const TKalvores& rates, const std::string& ratesDate) {
    FillGrids(rates, ratesDate);
    FillSelectionLists(rates);
}

void TfKalvores::mFileUpdateClick() {
    RunGuarded([&] { m_update->StartDownload(); });
}

void TfKalvores::mOptionsConsoleClick() {
    // The click itself inverts the check mark; only the next update reads it.
}

void TfKalvores::RunExtraction() { ExtractRates(RatesDate, Rates, m_format, *this); }

QWidget* TfKalvores::UpdateDialogParent() {
    // The console that the update showed says why it failed: its dialog belongs to it, so that
    // the window manager keeps the console in front with the dialog rather than the window that
    // was active. A console closed or minimised meanwhile, or not shown at all, leaves the
    // dialog to the active window.
    if (!ui->mOptionsConsole->isChecked()) return nullptr;
    TfDownload& console = m_peers.console();
    if (!console.isVisible() || console.isMinimized()) return nullptr;
    console.raise();
    return &console;
}

void TfKalvores::UpdateStarted() {
    RunGuarded([&] {
        TfDownload& console = m_peers.console();
        console.ClearConsole();
        if (ui->mOptionsConsole->isChecked()) ShowInFront(&console);
    });
}

void TfKalvores::UpdateSucceeded() {
    RunGuarded([&] {
        Rates.clear();
        RatesDate.clear();
        RunExtraction();
        m_rateWatch->Accept();
    });
}

void TfKalvores::UpdateFailed() {
    RunGuarded([&] { ::ShowMessage(kUpdateErrorCaption, kDownloadFailedText, TMsgKind::Error, UpdateDialogParent()); });
}

void TfKalvores::UpdateBusy() {
    RunGuarded([&] { ::ShowMessage(kUpdateErrorCaption, kUpdateBusyText, TMsgKind::Error, UpdateDialogParent()); });
}

void TfKalvores::ShowNewRateFile() {
    RunGuarded([&] {
        std::string ratesDate;
        TKalvores rates;
        try {
            ReadRateFile(ratesDate, rates, m_format);
        } catch (const std::exception&) {
            return;  // not readable whole: the rates shown stay, and so do those the conversions use
        }
        m_rateWatch->Accept();
        const QString from = ui->cobDepart->currentText();
        const QString to = ui->cobArrivee->currentText();
        Rates = std::move(rates);
        RatesDate = std::move(ratesDate);
        SortRates(SortKey, Rates);
        FillGrids(Rates, RatesDate);
        FillSelectionLists(Rates);  // which empties the result: it was computed from the former rates
        // The user's currencies stay chosen where the new list still has them.
        if (const int at = ui->cobDepart->findText(from); at >= 0) ui->cobDepart->setCurrentIndex(at);
        if (const int at = ui->cobArrivee->findText(to); at >= 0) ui->cobArrivee->setCurrentIndex(at);
    });
}
