// The main window: start, layout, tables, the failed start and Quitter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyle>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

#include "gui/fonts.h"
#include "gui/mainwindow.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "core/ratefile.h"
#include "platform/fontsetup.h"
#include "gui/startup.h"
#include "test_support.h"
#include "gui/textcell.h"
#include "ui_mainwindow.h"
#include "ui_support.h"

using namespace kalvores;
using namespace testing_support;

namespace {

// Starts the real main window on rate files written for the purpose and compares what its widgets
// show with literal expected values. Most tests take the same steps in the same order: a TTempDir,
// a rate file under kRateFile, a TDialogRecorder, then a TProgram. The order matters, because the
// program reads its rates while it starts and may report an error there. From then on the tests
// reach the window through the global fKalvores, mostly by way of Form(). The start-up order, the
// generic font and the system's separators are tested without a TProgram.
const TNumberFormat kFrench = TNumberFormat::French();
const TNumberFormat kEnglish = TNumberFormat::English();

// Gives an empty string both for a cell without an item and for an item without text, so a
// comparison with "" does not tell the two apart.
std::string Cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

std::vector<std::string> Row(QTableWidget* grid, int row) {
    return {Cell(grid, row, 0), Cell(grid, row, 1), Cell(grid, row, 2), Cell(grid, row, 3)};
}

std::vector<std::string> Items(QComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
    return items;
}

// The rate starts at a fixed offset: for a three-letter code, 3 characters of code, 5 of " Name",
// 21 spaces and one more space put it at offset 30. A code of another length would shift it.
std::string RateLine(const std::string& code, const std::string& rate) {
    return code + " Name" + std::string(21, ' ') + " " + rate;
}

// A rate file with the first `count` codes of the default table.
std::string RateFile(std::size_t count, const std::string& date = "05.03.2019") {
    std::string file = date + "\r\n\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        // Past the default codes an entry is named X and its index, which stays three characters
        // long while the index has two digits, so the rate keeps its offset. The rate carries the
        // index too: entry 12 gets "1,12". The decimal comma is written whatever format the
        // program is started with.
        file += RateLine(i < kDefaultCount ? std::string(DefaultCodes[i]) : std::string("X").append(std::to_string(i)),
                         std::string("1,").append(std::to_string(i))) + "\r\n";
    }
    return file;
}

// Looks fKalvores up on each call, so it follows the window of the current program, and it may be
// called only while one exists.
Ui::TfKalvores& Form() { return fKalvores->Form(); }

// Tells of every event that reaches the objects it watches.
class TEventFilter final : public QObject {
public:
    explicit TEventFilter(std::function<void(QObject*, QEvent*)> seen) : m_seen(std::move(seen)) {}
    // An event filter runs before the watched object handles the event, so the callback sees the
    // state from before a paint, not after it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        m_seen(watched, event);
        // False lets the event go on to its object; true would swallow it, and a watched window
        // would not paint.
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_seen;
};

}  // namespace

TEST(MainWindow, ShowsTheSampleRatesInDefaultOrder) {
    TTempDir dir;
    // The file has to be written after TTempDir is made, so that the relative name falls in the
    // temporary folder, and before TProgram, which reads it on starting.
    WriteFile(kRateFile, ReadFile(DistFile("kalvores.txt")));
    TDialogRecorder dialogs;
    TProgram program(kFrench);
    EXPECT_TRUE(dialogs.reports.empty());
    EXPECT_EQ(Form().stTitle->text().toStdString(), "Cours de change Euro (EUR) - Banque de France (05.03.2019)");
    // Rates are padded on the left to 12 characters with four decimals: "1,1329" gets six spaces,
    // "126,8000" four.
    EXPECT_EQ(Row(Form().grKalvores1, 0),
              (std::vector<std::string>{"Etats-Unis", "USD", "Dollar des Etats-Unis", "      1,1329"}));
    EXPECT_EQ(Row(Form().grKalvores1, 10), (std::vector<std::string>{"Japon", "JPY", "Yen japonais", "    126,8000"}));
    EXPECT_EQ(Row(Form().grKalvores1, 7),
              (std::vector<std::string>{"Hongrie", "HUF", "Forint hongrois", "    315,6100"}));
    EXPECT_EQ(Row(Form().grKalvores2, 0), (std::vector<std::string>{"Bulgarie", "BGN", "Lev bulgare", "      1,9558"}));
    // The right table goes on where the 16 rows of the left one end: its row 14 is entry 16 + 14 =
    // 30, counted from 0. That is the last of the 31 sample entries, which leaves row 15 empty.
    EXPECT_EQ(Row(Form().grKalvores2, 14)[1], "THB");
    EXPECT_EQ(Row(Form().grKalvores2, 15), (std::vector<std::string>{"", "", "", ""}));
    // The left table holds the principal currencies.
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(Cell(Form().grKalvores1, row, 1), std::string(DefaultCodes[static_cast<std::size_t>(row)]));
    }
    const std::vector<std::string> header = {"Pays", "Devise", "Nom devise", "    Cours"};
    for (QTableWidget* grid : {Form().grKalvores1, Form().grKalvores2}) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(grid->horizontalHeaderItem(c)->text().toStdString(), header[static_cast<std::size_t>(c)]);
        }
    }
}

TEST(MainWindow, TheRatesAreDrawnAsTheStyleDrawsThem) {
    // The tables draw a plain cell by a short way of their own: the picture must be the style's,
    // pixel for pixel, whole cells, empty ones and one too long for its column, in the active
    // window and in one that is not; in the tables' fixed-pitch face, whose lines are not shaped
    // to be measured where they surely fit, and in a proportional one; left to right and right
    // to left.
    TTempDir dir;
    WriteFile(kRateFile, ReadFile(DistFile("kalvores.txt")));
    TDialogRecorder dialogs;
    TProgram program(kFrench);
    fKalvores->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fKalvores, kHangMs));
    QTableWidget* grid = Form().grKalvores1;
    // Gives one cell a text that its column cannot hold, so that the comparison covers a shortened
    // text as well as whole and empty ones.
    grid->item(2, 2)->setText(QStringLiteral("Un nom de monnaie bien trop long pour sa colonne"));
    QPalette palette = grid->palette();
    // With a text colour of its own for the inactive state, a cell drawn with the wrong colour
    // group gives a different picture.
    palette.setColor(QPalette::Inactive, QPalette::Text, Qt::darkGray);
    grid->setPalette(palette);
    QAbstractItemDelegate* own = grid->itemDelegate();
    // Makes sure that the tables really use their own delegate at this point; otherwise the
    // style's drawing might be compared with itself and the test would prove nothing.
    ASSERT_NE(dynamic_cast<TTextCellDelegate*>(own), nullptr);
    QStyledItemDelegate style;
    QWidget other;
    const QFont fixed = grid->font();
    // The active pass comes first because the window has just been waited for; the second pass
    // hands the activation to another window and does not take it back.
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        if (!active) {
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kHangMs));
        }
        for (const bool proportional : {false, true}) {
            SCOPED_TRACE(proportional ? "proportional face" : "the tables' face");
            grid->setFont(proportional ? QApplication::font() : fixed);
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
                grid->setLayoutDirection(direction);
                const QImage drawn = grid->viewport()->grab().toImage();
                grid->setItemDelegate(&style);
                const QImage expected = grid->viewport()->grab().toImage();
                // The view does not own its delegates, so both can be swapped in and out. The
                // table's own one goes back before the assertion below, which may leave the
                // function and destroy the local `style` while the table still pointed to it.
                grid->setItemDelegate(own);
                ASSERT_EQ(drawn.size(), expected.size());
                EXPECT_TRUE(drawn == expected);
            }
        }
    }
    grid->setFont(fixed);
    grid->setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(dialogs.reports.empty());
}

TEST(Start, TheConsoleAndTheHelpWindowAreMadeAfterTheFirstPaintOrWhenAskedFor) {
    TTempDir dir;
    WriteFile(kRateFile, ReadFile(DistFile("kalvores.txt")));
    TDialogRecorder dialogs;
    for (const bool askedFirst : {false, true}) {
        SCOPED_TRACE(askedFirst ? "Aide asked before the first paint" : "nothing asked");
        bool hiddenAtShow = false, hiddenAtPaint = false, painted = false, helpShown = false, made = false;
        TEventFilter paints([&](QObject*, QEvent* event) {
            // Only the first paint counts: by a later one the windows may have been made, and the
            // answer would be overwritten.
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                hiddenAtPaint = fDownload == nullptr;
            }
        });
        QTimer watch, deadline;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Polled every 2 ms: the loop is left only once the window has been painted and both
            // secondary windows exist.
            if (!painted || fDownload == nullptr || fHelp == nullptr) return;
            made = true;
            QCoreApplication::quit();
        });
        // Ends a loop in which the windows never appear. It quits with the same result 0 as the
        // good case, so `made`, still false then, is what fails the test.
        QObject::connect(&deadline, &QTimer::timeout, &QCoreApplication::quit);
        // The callback gets the window before its first paint, so the filter is in place in time
        // and the help command can be triggered ahead of that paint. The filter, the timers and
        // the flags are locals of the loop body and outlive the run.
        const int result = RunKalvores(*qApp, [&](QWidget* window) {
            hiddenAtShow = fDownload == nullptr && fHelp == nullptr;
            window->installEventFilter(&paints);
            if (askedFirst) {
                Form().mHelpHelp->trigger();
                helpShown = fHelp != nullptr && fHelp->isVisible();
            }
            watch.start(2);
            deadline.start(kHangMs);
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(hiddenAtShow);
        EXPECT_TRUE(made);
        // Asking for help first also brings fDownload into being before the first paint, although
        // only the help window was asked for; with nothing asked it is still null there.
        EXPECT_EQ(hiddenAtPaint, !askedFirst);
        EXPECT_EQ(helpShown, askedFirst);
        EXPECT_EQ(fKalvores, nullptr);  // ended with the event loop
    }
    EXPECT_TRUE(dialogs.reports.empty());
}

TEST(MainWindow, TablesForShortAndLongLists) {
    struct Case {
        std::size_t entries;
        int leftRows;   // rows of the left table that show an entry
        int rightRows;  // and of the right table
    };
    // Covers both sides of the tables' 16 + 16 rows: 31 entries split into 16 and 15, and of 40
    // entries the tables show 32 while RatesList() keeps them all. A file with a date and no
    // entries is a valid start, without a report.
    for (const Case& c : std::vector<Case>{{16, 16, 0}, {31, 16, 15}, {5, 5, 0}, {40, 16, 16}, {0, 0, 0}}) {
        TTempDir dir;
        WriteFile(kRateFile, RateFile(c.entries));
        TDialogRecorder dialogs;
        TProgram program(kFrench);
        EXPECT_TRUE(dialogs.reports.empty()) << c.entries;
        EXPECT_EQ(fKalvores->RatesList().size(), c.entries);
        for (int row = 0; row < 16; ++row) {
            // Comparing emptiness with the row limit checks both directions at once: rows below
            // the limit must show a code, rows from it on must not.
            EXPECT_EQ(Cell(Form().grKalvores1, row, 1).empty(), row >= c.leftRows) << c.entries << " row " << row;
            EXPECT_EQ(Cell(Form().grKalvores2, row, 1).empty(), row >= c.rightRows) << c.entries << " row " << row;
        }
    }
}

TEST(MainWindow, RefillEmptiesRowsTheNewListDoesNotReach) {
    TTempDir dir;
    WriteFile(kRateFile, RateFile(31));
    TDialogRecorder dialogs;
    TProgram program(kFrench);
    // Twenty entries fill the left table and rows 0 to 3 of the right one, where row 3 is entry
    // 19. Rows 4 to 14 held entries of the former 31 and must be cleared, not merely left
    // unwritten.
    TKalvores shorter(fKalvores->RatesList().begin(), fKalvores->RatesList().begin() + 20);
    FillGrids(shorter, "d");
    EXPECT_EQ(Cell(Form().grKalvores2, 3, 1), "TRY");
    for (int row = 4; row < 16; ++row) EXPECT_EQ(Row(Form().grKalvores2, row), (std::vector<std::string>{"", "", "", ""}));
}

// Every currency name shows whole in its column: a name wider than the column at the design's
// size has the tables drawn in a smaller size of their face, never below the readable floor,
// and the design's size comes back with names that fit it.
TEST(MainWindow, EachNameFitsItsColumnDownToTheReadableFloor) {
    TTempDir dir;
    WriteFile(kRateFile, RateFile(31));
    TDialogRecorder dialogs;
    TProgram program(kFrench);
    QTableWidget* grid = Form().grKalvores1;
    const int designed = grid->font().pixelSize();
    ASSERT_GT(designed, 0);
    // The floor is two thirds of the designed pixel size, rounded to the nearest: a designed size
    // of 13 would give 8.67, so 9. It is derived from the font in use, since the pixel size behind
    // a given letter height differs from face to face.
    const int floor = static_cast<int>(std::lround(designed * 10.0 / 15));
    // The space that Qt's common style leaves on each side of an item's text, hence counted twice
    // in `fits`.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    // Reads the table's font at each call, so it measures with the size chosen by the latest
    // FillGrids.
    const auto fits = [&](const std::string& name) {
        return QFontMetricsF(grid->font()).horizontalAdvance(QString::fromStdString(name)) + 2 * margin <=
               grid->columnWidth(2);
    };
    const TKalvores sample = fKalvores->RatesList();
    struct TCase {
        const char* name;
        std::string first;  // the first row's name
        bool smaller;       // drawn smaller than designed
        bool atFloor;
    };
    // The order is part of the test: the last case follows one that shrank the font to its floor,
    // and so shows that the designed size returns.
    const std::vector<TCase> cases = {
        {"a name a little longer than the longest", "Nouveau dollar des Etats-Unis", true, false},
        {"a name too long for any readable size", std::string(200, 'W'), true, true},
        {"the sample's names again", sample[0].Name, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKalvores rates = sample;
        rates[0].Name = c.first;
        FillGrids(rates, "d");
        EXPECT_EQ(grid->font().pixelSize() < designed, c.smaller) << grid->font().pixelSize();
        EXPECT_EQ(grid->font().pixelSize() == floor, c.atFloor) << grid->font().pixelSize();
        EXPECT_GE(grid->font().pixelSize(), floor);
        // At the floor the name is allowed not to fit: the size stops there, and 200 wide letters
        // do not go into the column.
        if (!c.atFloor) {
            EXPECT_TRUE(fits(c.first));
        }
        // The other table keeps the design's size: its names fit.
        EXPECT_EQ(Form().grKalvores2->font().pixelSize(), designed);
    }
}

TEST(MainWindow, RateTextsAndTitleUnderTheUsersSettings) {
    struct Case {
        TNumberFormat format;
        std::vector<std::string> texts;
    };
    // The file keeps its decimal comma under both formats, so the English case checks that reading
    // does not depend on the user's separator while display does. The last rate checks rounding:
    // 9,99996 becomes 10,0000 at four decimals, one digit longer before the comma.
    const std::vector<std::string> rates = {"1,1435", "12,3456", "126,45", "1234,5", "16876,43", "9,99996"};
    const std::vector<Case> cases = {
        {kFrench, {"      1,1435", "     12,3456", "    126,4500", "  1 234,5000", " 16 876,4300", "      10,0000"}},
        {kEnglish, {"      1.1435", "     12.3456", "    126.4500", "  1,234.5000", " 16,876.4300", "      10.0000"}},
    };
    // Spaces at both ends, markup and UTF-8 letters must all come through into the title
    // unchanged, neither trimmed nor interpreted.
    const std::string date = " <b>Mise en ligne</b> \xC3\xA9t\xC3\xA9 ";
    for (const auto& c : cases) {
        TTempDir dir;
        // The rates follow the date line directly here, while RateFile puts a blank line between
        // them; the program has to read both.
        std::string file = date + "\r\n";
        for (std::size_t i = 0; i < rates.size(); ++i) file += RateLine(std::string(DefaultCodes[i]), rates[i]) + "\r\n";
        WriteFile(kRateFile, file);
        TDialogRecorder dialogs;
        TProgram program(c.format);
        EXPECT_EQ(Form().stTitle->text().toStdString(), "Cours de change Euro (EUR) - Banque de France (" + date + ")");
        for (std::size_t i = 0; i < rates.size(); ++i) {
            EXPECT_EQ(Cell(Form().grKalvores1, static_cast<int>(i), 3), c.texts[i]) << rates[i];
        }
    }
}

TEST(MainWindow, FailedStartShowsTheReportThenTheDesignCaptions) {
    struct Case {
        const char* what;
        std::string file;  // empty: no rate file
        std::string message;  // empty: the input/output error, naming the file in the test's folder
    };
    // The binary text is built with an explicit length because it begins with a NUL byte. Without
    // the length the string would end there and be empty, which this table takes for a missing
    // file.
    const std::vector<Case> cases = {
        {"missing file", "", ""},
        {"bad rate", "d\r\n" + RateLine("USD", "1,1") + "\r\n" + RateLine("CAD", "1.5") + "\r\n",
         "\"1.5\" is an invalid float"},
        {"binary bytes", std::string("\0\x01\x02\xFF\r\n\xFE\xFF\x1B[31m\0\0", 14), "\"\" is an invalid float"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        if (!c.file.empty()) WriteFile(kRateFile, c.file);
        // Has to be composed inside the loop, once this case's folder exists, because the message
        // names the file in that folder.
        const std::string message =
            c.message.empty() ? InOutMessage("Impossible d'ouvrir le fichier", kRateFile, ENOENT) : c.message;
        TDialogRecorder dialogs;
        TProgram program(kFrench);
        ASSERT_EQ(dialogs.reports.size(), 1u) << c.what;
        EXPECT_EQ(dialogs.reports[0].title, "ui_mainwindow_test");
        EXPECT_EQ(dialogs.reports[0].text, message +
                                               ".\n\nPress OK to ignore and risk data corruption.\n"
                                               "Press Abort to kill the program.")
            << c.what;
        // The recorder's default answer is to ignore the error, so the program goes on and the
        // window can be examined in the state the failed reading left it in.
        EXPECT_EQ(dialogs.aborts, 0);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(Form().stTitle->text().toStdString(), "Cours de change Euro (EUR)");
        EXPECT_EQ(Cell(Form().grKalvores1, 0, 0), "");
        // The form's own eight entries, still there because the failure came before the lists were
        // filled. The empty sort key below belongs to the same state: no order has been applied
        // yet.
        EXPECT_EQ(Items(Form().cobDepart),
                  (std::vector<std::string>{"EUR", "USD", "GBP", "CHF", "SEK", "NOK", "DKK", "CAD"}));
        EXPECT_EQ(Form().cobDepart->currentText().toStdString(), "EUR");
        EXPECT_EQ(Form().cobArrivee->currentText().toStdString(), "USD");
        EXPECT_TRUE(fKalvores->SortKeyText().empty());
        // Reading writes nothing.
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            files.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(files, c.file.empty() ? std::vector<std::string>{} : std::vector<std::string>{kRateFile}) << c.what;
        if (!c.file.empty()) {
            EXPECT_EQ(ReadFile(kRateFile), c.file);
        }
    }
    // Abort ends the program at once.
    TTempDir dir;
    TDialogRecorder dialogs;
    // Must be set before the program is made, since the report comes up during the start. The
    // recorder counts the abort, so the test process itself lives on to check it.
    dialogs.answer = TReportAnswer::Abort;
    TProgram program(kFrench);
    EXPECT_EQ(dialogs.aborts, 1);
}

TEST(MainWindow, LayoutAndMenus) {
    TTempDir dir;
    WriteFile(kRateFile, RateFile(31));
    TDialogRecorder dialogs;
    TProgram program(kFrench);
    TfKalvores& w = *fKalvores;
    EXPECT_EQ(w.windowTitle().toStdString(), "Cours de change");
    EXPECT_EQ(w.geometry().topLeft(), QPoint(59, 9));
    EXPECT_EQ(w.size(), QSize(1146, 696));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);

    struct Place {
        QWidget* widget;
        QRect rect;
    };
    // Positions within the window, in pixels. The right table ends at 582 + 546 = 1128, flush with
    // the title's 16 + 1112, and the panel below shares its left edge and width.
    const std::vector<Place> places = {
        {Form().stTitle, {16, 16, 1112, 24}},       {Form().grKalvores1, {16, 56, 546, 430}},
        {Form().grKalvores2, {582, 56, 546, 430}},  {Form().Shape1, {582, 512, 546, 147}},
        {Form().cobDepart, {736, 528, 100, 31}},    {Form().cobArrivee, {1012, 528, 100, 31}},
        {Form().edDepart, {736, 568, 100, 31}},     {Form().edArrivee, {1012, 568, 100, 31}},
        {Form().btCalc, {1010, 616, 100, 31}},
    };
    for (const auto& p : places) EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->objectName().toStdString();
    EXPECT_EQ(Form().Label3->pos(), QPoint(600, 532));
    EXPECT_EQ(Form().Label4->pos(), QPoint(600, 572));
    EXPECT_EQ(Form().Label5->pos(), QPoint(884, 532));
    EXPECT_EQ(Form().Label6->pos(), QPoint(884, 572));
    // The captions as a screen reader gets them: the text on screen without its access-key marker.
    EXPECT_EQ(AccessibleName(Form().Label3), "Devise de départ");
    EXPECT_EQ(AccessibleName(Form().Label4), "Montant");
    EXPECT_EQ(AccessibleName(Form().Label5), "Devise d'arrivée");
    EXPECT_EQ(AccessibleName(Form().Label6), "Montant");
    EXPECT_EQ(Form().btCalc->text().toStdString(), "Calculer");
    // Letter height without the extra line spacing that some faces add. The checks allow one pixel
    // either way, because a font's size is rounded to whole pixels.
    auto cellHeight = [](QWidget* w) { return QFontMetricsF(w->font()).ascent() + QFontMetricsF(w->font()).descent(); };
    EXPECT_NEAR(cellHeight(Form().stTitle), 18, 1);
    EXPECT_TRUE(Form().stTitle->font().bold());
    EXPECT_NEAR(cellHeight(Form().edDepart), 17, 1);
    // The captions are drawn in the design's size, or a smaller one where the system's face is
    // wider than the design's (DejaVu Sans on Windows, say); whichever, each fits the room
    // before its control.
    for (QLabel* caption : {Form().Label3, Form().Label4, Form().Label5, Form().Label6}) {
        EXPECT_LE(cellHeight(caption), 17 + 1) << AccessibleName(caption);
        EXPECT_GE(cellHeight(caption), 10 - 1) << AccessibleName(caption);
    }
    // The text is measured as it appears on screen; the label's raw text also holds the access-key
    // marker, which would count as one more character. The room runs from the caption's left edge
    // to that of its control, here 736 - 600 = 136 pixels.
    EXPECT_LE(Form().Label4->fontMetrics().horizontalAdvance(QString::fromStdString(AccessibleName(Form().Label4))),
              Form().edDepart->x() - Form().Label4->x());
    EXPECT_LE(Form().Label6->fontMetrics().horizontalAdvance(QString::fromStdString(AccessibleName(Form().Label6))),
              Form().edArrivee->x() - Form().Label6->x());
    // The captions fit beside the lists, the rates in their column.
    EXPECT_LE(Form().Label3->fontMetrics().horizontalAdvance(QString::fromStdString(AccessibleName(Form().Label3))),
              Form().cobDepart->x() - Form().Label3->x());
    EXPECT_LE(Form().Label5->fontMetrics().horizontalAdvance(QString::fromStdString(AccessibleName(Form().Label5))),
              Form().cobArrivee->x() - Form().Label5->x());
    EXPECT_TRUE(Form().edArrivee->isReadOnly());
    EXPECT_TRUE(Form().edDepart->alignment() & Qt::AlignRight);
    EXPECT_TRUE(Form().edArrivee->alignment() & Qt::AlignRight);
    EXPECT_FALSE(Form().cobDepart->isEditable());
    for (QTableWidget* grid : {Form().grKalvores1, Form().grKalvores2}) {
        EXPECT_EQ(grid->columnCount(), 4);
        EXPECT_EQ(grid->rowCount(), 16);
        EXPECT_FALSE(grid->verticalHeader()->isVisible());
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The four widths add up to 542, which leaves 4 of the table's 546 pixels.
        EXPECT_EQ(grid->columnWidth(0), 170);
        EXPECT_EQ(grid->columnWidth(1), 58);
        EXPECT_EQ(grid->columnWidth(2), 204);
        EXPECT_EQ(grid->columnWidth(3), 110);
        EXPECT_NEAR(cellHeight(grid), 15, 1);
        // Rate texts are 12 characters long, and in a fixed-pitch face twelve zeros are as wide as
        // any of them. The 6 pixels are kept free for the cell's margins.
        EXPECT_LT(QFontMetrics(grid->font()).horizontalAdvance(QString(12, QChar('0'))), grid->columnWidth(3) - 6);
        EXPECT_TRUE(QFontInfo(grid->font()).fixedPitch());  // the rates line up
        EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
    }
    // Only the amount box and the button take the focus with Tab, in that order.
    for (QWidget* other : std::initializer_list<QWidget*>{Form().grKalvores1, Form().grKalvores2, Form().cobDepart,
                                                          Form().cobArrivee, Form().edArrivee, Form().stTitle}) {
        EXPECT_FALSE(other->focusPolicy() & Qt::TabFocus) << other->objectName().toStdString();
    }
    EXPECT_TRUE(Form().edDepart->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(Form().btCalc->focusPolicy() & Qt::TabFocus);
    // Checks the direct neighbour in the focus chain, so a widget inserted between the two fails
    // here even if it does not accept Tab.
    EXPECT_EQ(Form().edDepart->nextInFocusChain(), Form().btCalc);

    // The menu, with its check marks at start.
    struct Item {
        QAction* action;
        const char* text;
        bool checkable;
        bool checked;
    };
    // At start the default order, the limited selection and the console option are ticked. The
    // four sort items are checkable one by one, and just one of them is on.
    const std::vector<Item> items = {
        {Form().mFileUpdate, "Mise-à-jour", false, false},
        {Form().mFileExit, "Quitter", false, false},
        {Form().mOptionsSortDefault, "Défaut", true, true},
        {Form().mOptionsSortDevise, "Devise", true, false},
        {Form().mOptionsSortCurrency, "Monnaie", true, false},
        {Form().mOptionsSortCountry, "Pays", true, false},
        {Form().mOptionsSelLimit, "Limiter la sélection aux kalvores \"principales\"", true, true},
        {Form().mOptionsConsole, "Montrer la console lors de la mise-à-jour", true, true},
        {Form().mHelpHelp, "Aide", false, false},
        {Form().mHelpAbout, "Info", false, false},
    };
    for (const auto& i : items) {
        EXPECT_EQ(AccessibleName(i.action), i.text);
        EXPECT_EQ(i.action->isCheckable(), i.checkable) << i.text;
        EXPECT_EQ(i.action->isChecked(), i.checked) << i.text;
    }
    const auto menus = Form().mMenu->actions();
    // An assertion rather than an expectation: the lines below index the list and must not run on
    // a shorter one.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(AccessibleName(menus[0]), "Fichier");
    EXPECT_EQ(AccessibleName(menus[1]), "Options");
    EXPECT_EQ(AccessibleName(menus[2]), "Aide");
    const auto options = Form().mOptions->actions();
    ASSERT_EQ(options.size(), 4);
    EXPECT_EQ(options[0]->menu(), Form().mOptionsSort);
    EXPECT_EQ(AccessibleName(Form().mOptionsSort->menuAction()), "Tri des données dans les tableaux");
    EXPECT_EQ(options[1], Form().mOptionsSelLimit);
    EXPECT_TRUE(options[2]->isSeparator());
    EXPECT_EQ(options[3], Form().mOptionsConsole);
    EXPECT_EQ(Form().mOptionsSort->actions(),
              (QList<QAction*>{Form().mOptionsSortDefault, Form().mOptionsSortDevise, Form().mOptionsSortCurrency,
                               Form().mOptionsSortCountry}));
}

// The title's and the panel's letters are as tall as the design's face gives at their cell
// heights whatever the default face: DejaVu, or Cantarell, whose line spacing is larger for the
// same letters (a cell-height rule gives it capitals a pixel lower). Where the system's face is
// the design's (Windows), the fonts go by their cell height, which the layout test checks.
TEST(Fonts, LettersAsTallAsTheDesignsWhateverTheDefaultFace) {
    const double designCapPerCell = DesignCapPerCell();
    if (designCapPerCell <= 0) GTEST_SKIP() << "the system's face is the design's";
    const int cantarell = QFontDatabase::addApplicationFont(QString::fromUtf8(KALVORES_TEST_OTHER_FACE));
    ASSERT_GE(cantarell, 0) << "cannot load " << KALVORES_TEST_OTHER_FACE;
    const QFont former = QApplication::font();
    for (const char* family : {"DejaVu Sans", "Cantarell"}) {
        SCOPED_TRACE(family);
        // The face is set before the program starts, because the window derives its fonts from the
        // application's. The inner block ends the program before the former font is put back.
        QApplication::setFont(QFont(QString::fromLatin1(family)));
        {
            TTempDir dir;
            WriteFile(kRateFile, ReadFile(DistFile("kalvores.txt")));
            TDialogRecorder dialogs;
            TProgram program;
            struct TText {
                QWidget* widget;
                int cell;
            };
            for (const TText& t : {TText{Form().stTitle, 18}, TText{Form().edDepart, 17}, TText{Form().cobDepart, 17}}) {
                SCOPED_TRACE(t.widget->objectName().toStdString());
                const QFont font = t.widget->font();
                // Makes sure that the family was really found: a substitute face would be measured
                // below under the wrong name.
                EXPECT_EQ(QFontInfo(font).family().toStdString(), family);
                // The capitals' height as the face's tables give it, measured large, at the
                // font's size: within half a pixel of size of the design's.
                QFont large(font);
                // At 100 pixels the rounding of the metrics hardly matters, so the quotient is
                // close to the face's true proportion.
                large.setPixelSize(100);
                const double capPerPixel = QFontMetricsF(large).capHeight() / 100;
                // Sizes are whole pixels, so the nearest one can miss the wanted height by half a
                // pixel of size. In letter height that is half of capPerPixel: with capitals at
                // 0.7 of the size, 0.35, plus 0.01 for the measuring.
                EXPECT_NEAR(font.pixelSize() * capPerPixel, t.cell * designCapPerCell, capPerPixel / 2 + 0.01);
            }
        }
        QApplication::setFont(former);
    }
    QFontDatabase::removeApplicationFont(cantarell);
}

// The face that the font set-up finds for Qt's generic family is the one Qt draws that family
// with, and the application's font is renamed to it only where it names that family: the same
// face at the same size either way.
TEST(Fonts, TheGenericFamilyIsNamedByTheFaceQtDrawsItWith) {
    if (DesignCapPerCell() <= 0) GTEST_SKIP() << "Qt does not find the fonts through fontconfig here";
    TFontSetup fonts;
    const std::string face = fonts.GenericFace();
    ASSERT_FALSE(face.empty());
    const QString generic = QString::fromLatin1(TFontSetup::kGenericFamily);
    EXPECT_EQ(QFontInfo(QFont(generic)).family().toStdString(), face);
    const QFont former = QApplication::font();
    struct TCase {
        QString family;
        QString named;
    };
    // The second family is not the generic one, so its empty `named` means that the font must come
    // out under the name it went in with.
    for (const TCase& c : {TCase{generic, QString::fromStdString(face)}, TCase{QStringLiteral("DejaVu Sans Mono"), {}}}) {
        SCOPED_TRACE(c.family.toStdString());
        QFont font(c.family);
        font.setPointSize(11);
        QApplication::setFont(font);
        NameGenericFace(fonts);
        const QFont after = QApplication::font();
        EXPECT_EQ(after.families(), QStringList{c.named.isEmpty() ? c.family : c.named});
        EXPECT_EQ(after.pointSize(), 11);
        // Compares what Qt resolves, not what was asked for: renaming the family must change
        // neither the face drawn nor its size in pixels.
        EXPECT_EQ(QFontInfo(after).family(), QFontInfo(font).family());
        EXPECT_EQ(QFontInfo(after).pixelSize(), QFontInfo(font).pixelSize());
    }
    QApplication::setFont(former);
}

TEST(MainWindow, QuitterAndTheCloseBoxEndTheProgram) {
    for (bool viaMenu : {true, false}) {
        TTempDir dir;
        WriteFile(kRateFile, RateFile(31));
        TDialogRecorder dialogs;
        TProgram program(kFrench);
        fKalvores->show();
        bool quitCalled = false;
        // Runs only once exec() below has started its loop. Triggered directly, the command would
        // come before there is a loop to end.
        QTimer::singleShot(0, [&] {
            if (viaMenu) {
                Form().mFileExit->trigger();
            } else {
                fKalvores->close();
            }
        });
        QTimer::singleShot(kHangMs, [&] { QCoreApplication::exit(1); });  // a safety net, not a timing check
        const int result = QApplication::exec();
        // The exit code tells how the loop ended: 0 when the command or the close box ended it, 1
        // when the timer above had to.
        quitCalled = result == 0;
        EXPECT_TRUE(quitCalled) << (viaMenu ? "Quitter" : "close box");
        EXPECT_FALSE(fKalvores->isVisible());
        EXPECT_TRUE(dialogs.reports.empty());
    }
}

TEST(SystemSettings, SeparatorsComeFromTheEnvironmentsLocale) {
    // Run by ctest under French and English locales (see tests/CMakeLists.txt).
    const char* expected = std::getenv("KALVORES_EXPECT_FORMAT");
    // Stops here when the variable is not set, since building a std::string from a null pointer
    // below is undefined.
    ASSERT_NE(expected, nullptr) << "run by the locale entries of ctest, which say what the locale gives";
    const TNumberFormat format = SystemNumberFormat();
    // "fr" stands for the French format; any other value is taken as English.
    EXPECT_EQ(format, std::string(expected) == "fr" ? kFrench : kEnglish);
}
