// The main window: start, tables, display order, selection lists, conversion, menus.
#include "kalvores_u1.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion.h"
#include "cutmark.h"
#include "dialogs.h"
#include "fonts.h"
#include "kalvores_u2.h"
#include "kalvores_u3.h"
#include "placement.h"
#include "platform.h"
#include "ratefile.h"
#include "scale.h"
#include "sorting.h"
#include "ui_kalvores_u1.h"
#include "ui_kalvores_u2.h"

using namespace kalvores;

TfKalvores* fKalvores = nullptr;

namespace {

constexpr int kGridRows = 16;
// The result box's font height, and the smallest that is still read easily (about 8 points).
constexpr int kResultCell = 17;
constexpr int kSmallestResultCell = 10;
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

// Where a line edit draws its text, and the width it gives it before it scrolls it, as QLineEdit
// works it out: the style's contents rectangle less the text margins, its own margin of 2 on each
// side, and room for the cursor.
QRect TextArea(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).marginsRemoved(box->textMargins());
    const int cursor = box->style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, box);
    return {contents.left() + 2, contents.top(), contents.width() - 2 * 2 - 1 - cursor, contents.height()};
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
    // No icon of its own: the application's, set before the windows are made, is the window's too.
    // uic sets only the size of a top-level window. Drawn at another scale, the result is fitted
    // again to its box.
    KeepInsideScreen(this, {59, 9}, [this] { FitResult(ui->edArrivee->text()); });

    // Pixel font heights cannot be written in a .ui file.
    ui->stTitle->setFont(SizedFont(18, true));
    for (QTableWidget* grid : {ui->grKalvores1, ui->grKalvores2}) {
        grid->setFont(FixedFont(15));
        grid->horizontalHeader()->setFont(FixedFont(15));
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->horizontalHeader()->setFixedHeight(26);  // with 16 rows of 25, the table's height
        grid->verticalHeader()->setDefaultSectionSize(25);
        grid->setTextElideMode(Qt::ElideNone);
        const int widths[] = {170, 58, 204, 110};
        for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, widths[c]);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->cobDepart,
                                                      ui->cobArrivee, ui->edDepart, ui->edArrivee}) {
        w->setFont(SizedFont(kResultCell));
    }
    m_resultFont = ui->edArrivee->font();
    m_resultCut = new TCutMark(ui->edArrivee);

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
    connect(ui->edArrivee, &QLineEdit::textChanged, this, &TfKalvores::FitResult);
    connect(tiCmd, &QTimer::timeout, this, &TfKalvores::tiCmdTimer);
}

TfKalvores::~TfKalvores() { ReleaseCommandProcess(); }

void TfKalvores::FormCreate() {
    SetUpCommandProcess();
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
    });
}

void TfKalvores::FitResult(const QString& text) {
    // The box keeps its place and size: a figure wider than it is drawn in a smaller size of the
    // same face. What does not fit even at the smallest size shows its beginning, marked as cut,
    // and the whole figure stays in the tool tip and can be selected.
    QLineEdit* box = ui->edArrivee;
    const QFont designed = ScaledFont(m_resultFont, LayoutFactor(this));
    const int smallest =
        std::max(1, static_cast<int>(std::lround(designed.pixelSize() * double(kSmallestResultCell) / kResultCell)));
    m_resultCut->Clear();
    box->setFont(FittingFont(designed, text, TextArea(box).width(), smallest));
    box->setToolTip(text);
    box->setCursorPosition(0);
    m_resultCut->Update(TextArea(box));
}

void TfKalvores::mFileExitClick() {
    RunGuarded([&] { close(); });
}

// ---- Help and About

void TfKalvores::mHelpHelpClick() {
    RunGuarded([&] {
        // A minimised help window is not shown: the click brings it back.
        if (fHelp->isVisible() && !fHelp->isMinimized()) {
            fHelp->hide();
        } else {
            ShowInFront(fHelp);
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

void TfKalvores::RunExtraction() { ExtractRates(RatesDate, Rates, m_format, *this); }

namespace {

constexpr qint64 kReadSize = 65535;
constexpr const char* kDownloadFailedText = "Pas possible de télécharger les kalvores actuelles!";

// Interpreters that were still running when their window went. Destroying a running QProcess
// would kill its child and wait for it, so these are only deleted once their child has ended;
// the list itself is never freed, so that they stay reachable until the program's end.
std::vector<QProcess*>& ReleasedProcesses() {
    static auto* processes = new std::vector<QProcess*>;
    return *processes;
}

}  // namespace

void TfKalvores::SetUpCommandProcess() {
    ConfigureCommandProcess(*prCmd);
    // Output that comes between updates belongs to the one that has ended; it would be discarded
    // when the next one starts, and is dropped now so that a chatty child cannot fill the memory.
    connect(prCmd, &QProcess::readyRead, this, [this] {
        if (!tiCmd->isActive()) prCmd->readAll();
    });
}

void StartDownload() {
    TfKalvores& window = *fKalvores;
    QProcess& process = *window.prCmd;
    if (process.state() == QProcess::NotRunning) {
        process.start();
        if (!process.waitForStarted()) throw std::runtime_error(process.errorString().toStdString());
    }
    window.tiCmd->start();
    // Output still waiting belongs to an earlier update: its marker must not end this one.
    process.readAll();
    window.m_console.Reset();
    window.m_decoder.Reset();
    fDownload->Form().memoCmd->clear();
    if (window.ui->mOptionsConsole->isChecked()) ShowInFront(fDownload);
    process.write(DownloadCommand());
}

void TfKalvores::tiCmdTimer() {
    RunGuarded([&] {
        // Everything waiting is read and its lines tested: QProcess fills its own buffer from the
        // pipe regardless, so leaving bytes there would only let it grow. The console, whose text
        // is the costly part, gets a bounded share per tick; a flood reaches it only in part.
        m_readBuffer.resize(static_cast<std::size_t>(kReadSize));
        while (prCmd->bytesAvailable() > 0) {
            const qint64 count = prCmd->read(m_readBuffer.data(), kReadSize);
            if (count <= 0) break;
            m_console.Feed(m_decoder.Decode(std::string_view(m_readBuffer.data(), static_cast<std::size_t>(count))));
        }
        fDownload->AppendOutput(m_console.TakeText(kConsoleBytesPerTick));

        // The lines as they were completed, and the console's own lines, typing included. The
        // latter are tested again only when the console's text has changed: otherwise they gave
        // no marker at the last tick and give none now.
        TMarkers markers = m_console.Markers();
        if (fDownload->TakeConsoleChanged()) markers.Add(fDownload->ConsoleMarkers());
        if (!markers.finished) return;

        tiCmd->stop();
        fDownload->AppendOutput(m_console.TakeText());  // what was read and not yet shown
        if (markers.success) {
            Rates.clear();
            RatesDate.clear();
            RunExtraction();
        } else {
            ::ShowMessage(kUpdateErrorCaption, kDownloadFailedText, TMsgKind::Error);
        }
    });
}

void TfKalvores::ReleaseCommandProcess() {
    if (prCmd == nullptr || prCmd->state() == QProcess::NotRunning) return;  // deleted with the window
    // The interpreter is left alone. Its input is closed, as it is when the program ends, so that
    // it ends by itself once the script is done.
    QProcess* process = std::exchange(prCmd, nullptr);
    process->disconnect();
    process->setParent(nullptr);
    process->closeWriteChannel();
    ReleasedProcesses().push_back(process);
    QObject::connect(process, &QProcess::finished, process, [process] {
        std::vector<QProcess*>& released = ReleasedProcesses();
        released.erase(std::remove(released.begin(), released.end(), process), released.end());
        process->deleteLater();
    });
}
