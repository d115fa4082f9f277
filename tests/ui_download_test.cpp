// The rate update through the real windows: the program's real interpreter (/bin/sh, or cmd on
// Windows) runs fake download scripts in a temporary working folder; the console, the markers,
// the dialogs and the refilled tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/console.h"
#include "engine/update.h"
#include "fake_script.h"
#include "gui/mainwindow.h"
#include "gui/startup.h"
#include "gui/consolewindow.h"
#include "platform/commandprocess.h"
#include "core/ratefile.h"
#include "ui_mainwindow.h"
#include "ui_consolewindow.h"
#include "ui_support.h"

using namespace testing_support;
using kalvores::TMsgKind;

namespace {

const TMessage kDownloadFailed{"Erreur mise-à-jour", "Pas possible de télécharger les kalvores actuelles!",
                               TMsgKind::Error};
const std::string kNewUsdLine = "USD Dollar des Etats-Unis     1,1442\r\n";
const std::string kNewTitle = "Cours de change Euro (EUR) - Banque de France (12.03.2019)";
const std::string kFormerTitle = "Cours de change Euro (EUR) - Banque de France (05.03.2019)";

void RunFor(int ms) { RunUntil([] { return false; }, ms); }


Ui::TfKalvores& Main() { return fKalvores->Form(); }
Ui::TfDownload& Console() { return fDownload->Form(); }
bool Updating() { return UpdateEngine().CommandTimer()->isActive(); }
std::string ConsoleText() { return fDownload->ConsoleText(); }
bool ConsoleShows(const std::string& text) { return ConsoleText().find(text) != std::string::npos; }
bool Exists(const std::string& name) { return std::filesystem::exists(name); }
void Update() { Main().mFileUpdate->trigger(); }
// Lets a script that waits in AwaitFile(name) go on, and waits until it has seen its file: the
// folder may go next.
void LetTheScriptGoOn(const std::string& name = "go") {
    WriteFile(name, "");
    EXPECT_TRUE(RunUntil([&] { return Exists(name + ".seen"); }, kHangMs));
}
std::string Title() { return Main().stTitle->text().toStdString(); }
std::string Cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}
int LineCount(const char* name) {
    if (!Exists(name)) return 0;
    const std::string text = ReadFile(name);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// One update case: a fresh folder holding the sample rate file, the bank page (as page.src, for
// the fake scripts to copy) and the fake download script; the three windows; recorded dialogs.
class TUpdateCase {
public:
    explicit TUpdateCase(const TFakeScript& script) {
        WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
        WriteFile("page.src", ReadFile(Fixture("download/page.html")));
        SetScript(script);
        program.emplace();
    }
    static void SetScript(const TFakeScript& script) { script.Install(); }

    TTempDir dir;
    TDialogRecorder dialogs;
    std::optional<TProgram> program;
};

// The window after a successful update from page.html.
void ExpectNewRates(const TUpdateCase& c) {
    EXPECT_FALSE(Updating());
    EXPECT_TRUE(c.dialogs.messages.empty());
    EXPECT_NE(ReadFile(kalvores::kRateFile).find(kNewUsdLine), std::string::npos);
    EXPECT_TRUE(Exists(kalvores::kBackupFile));
    EXPECT_EQ(Title(), kNewTitle);
    EXPECT_EQ(fKalvores->RatesList().size(), 31u);
    EXPECT_EQ(fKalvores->RatesDateText(), "12.03.2019");
    EXPECT_EQ(Cell(Main().grKalvores1, 0, 1), "USD");
    EXPECT_EQ(Cell(Main().grKalvores1, 0, 3), kalvores::FormatRate(1.1442, fKalvores->NumberFormat()));
}

void ExpectFormerRates(const std::string& formerFile) {
    EXPECT_EQ(ReadFile(kalvores::kRateFile), formerFile);
    EXPECT_FALSE(Exists(kalvores::kBackupFile));
    EXPECT_EQ(Title(), kFormerTitle);
    EXPECT_EQ(fKalvores->RatesDateText(), "05.03.2019");
    EXPECT_EQ(fKalvores->RatesList().size(), 31u);
}

// A script that begins by putting the page where the download would.
TFakeScript Copied() { return TFakeScript().Copy("page.src", "kalvores.tmp"); }

enum class TOutcome { Success, Failure, NoMarker };

// What the script writes decides how the update ends.
TEST(Download, TheMarkersInTheOutputDecideTheOutcome) {
    struct TCase {
        const char* name;
        TFakeScript script;  // "done" is created after it
        TOutcome outcome;
        std::string shown;  // a line the console must show
    };
    using namespace std::string_literals;
    const std::vector<TCase> cases = {
        {"success marker", Copied().Print("kalvores.tmp successfully downloaded"), TOutcome::Success,
         "kalvores.tmp successfully downloaded\n"},
        // On Windows the accented line comes in the console's code page, as console programs
        // write: this checks that the console decodes it.
        {"failure marker only", Copied().Print("Connexion refusée.").Print("WGET error: no page"), TOutcome::Failure,
         "Connexion refusée.\nWGET error: no page\n"},
        {"failure marker on standard error", Copied().Print("WGET error", TStream::Err), TOutcome::Failure,
         "WGET error\n"},
        {"no marker", Copied().Print("sh: 1: wget: not found"), TOutcome::NoMarker, "sh: 1: wget: not found\n"},
        // One write, so that both lines are there at the same tick.
        {"both markers", Copied().Write("WGET error\nsuccessfully downloaded\n"), TOutcome::Success,
         "WGET error\nsuccessfully downloaded\n"},
        {"the success text with a capital", Copied().Print("Successfully downloaded"), TOutcome::NoMarker,
         "Successfully downloaded\n"},
        {"a marker written in two pieces with a pause",
         Copied().Write("kalvores.tmp success").Wait(300).Write("fully downloaded\n"), TOutcome::Success,
         "kalvores.tmp successfully downloaded\n"},
        {"a marker on a last line without line end", Copied().Write("successfully downloaded"), TOutcome::Success,
         "successfully downloaded"},
        {"a zero byte: dropped, the rest of the read kept", Copied().Write("abc\0def successfully downloaded\n"s),
         TOutcome::Success, "abcdef successfully downloaded\n"},
        {"1 MB on standard error before the marker",
         Copied().Flood(1048576, "wget: a message on standard error", TStream::Err).Print("").Print(
             "successfully downloaded"),
         TOutcome::Success, "wget: a message on standard error\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The former page is in place: a failed update must not read it. Without a marker the
        // update waits as long as the script runs: this one waits for "go" after its output.
        TFakeScript script = TFakeScript(c.script).MakeEmptyFile("done");
        if (c.outcome == TOutcome::NoMarker) script.AwaitFile("go");
        TUpdateCase update(script);
        WriteFile(kalvores::kPageFile, ReadFile(Fixture("download/page.html")));
        const std::string formerFile = ReadFile(kalvores::kRateFile);
        Update();
        EXPECT_TRUE(Updating());
        EXPECT_TRUE(fDownload->isVisible());
        if (c.outcome == TOutcome::NoMarker) {
            ASSERT_TRUE(RunUntil([&] { return Exists("done") && ConsoleShows(c.shown); }, kHangMs));
            RunFor(200);
            EXPECT_TRUE(Updating());
            EXPECT_TRUE(update.dialogs.messages.empty());
            ExpectFormerRates(formerFile);
            LetTheScriptGoOn();
        } else {
            ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
            EXPECT_TRUE(ConsoleShows(c.shown)) << ConsoleText().substr(0, 2000);
            if (c.outcome == TOutcome::Success) {
                ExpectNewRates(update);
            } else {
                EXPECT_EQ(update.dialogs.messages, std::vector<TMessage>{kDownloadFailed});
                ExpectFormerRates(formerFile);
            }
        }
        EXPECT_TRUE(update.dialogs.reports.empty());
    }
}

// From the menu item, clicked in the opened menu, to the refilled tables; the child runs in the
// program's folder with its environment, and the order goes back to "Défaut".
TEST(Download, AFullUpdateThroughTheMenu) {
    TUpdateCase update(TFakeScript()
                           .PrintFolder("folder: ")
                           .PrintVariable("value: ", "KALVORES_TEST_VALUE")
                           .Copy("page.src", "kalvores.tmp")
                           .Print("kalvores.tmp successfully downloaded"));
    qputenv("KALVORES_TEST_VALUE", "from the program");
    fKalvores->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fKalvores, kHangMs));
    Main().mOptionsSortCountry->trigger();
    ASSERT_EQ(fKalvores->SortKeyText(), "country");

    QMenuBar* bar = Main().mMenu;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Main().mFile->menuAction()).center());
    ASSERT_TRUE(RunUntil([] { return Main().mFile->isVisible(); }, kHangMs));
    QSignalSpy clicked(Main().mFileUpdate, &QAction::triggered);
    QTest::mouseClick(Main().mFile, Qt::LeftButton, {}, Main().mFile->actionGeometry(Main().mFileUpdate).center());
    ASSERT_EQ(clicked.count(), 1);

    EXPECT_TRUE(fDownload->isVisible());
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    ExpectNewRates(update);
    EXPECT_TRUE(Main().mOptionsSortDefault->isChecked());
    EXPECT_FALSE(Main().mOptionsSortCountry->isChecked());
    EXPECT_EQ(fKalvores->SortKeyText(), "default");
    EXPECT_EQ(Main().cobDepart->currentText().toStdString(), "EUR");
    // The folder as the interpreter spells it (links resolved, the system's separators) is the
    // program's folder.
    const std::string text = ConsoleText();
    const std::string label = "folder: ";
    const std::size_t start = text.find(label);
    ASSERT_NE(start, std::string::npos) << text;
    const std::size_t from = start + label.size();
    const std::string printed = text.substr(from, text.find('\n', from) - from);
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::equivalent(std::u8string(printed.begin(), printed.end()), update.dir.Path(), ec))
        << printed;
    EXPECT_TRUE(ConsoleShows("value: from the program\n")) << text;
    qunsetenv("KALVORES_TEST_VALUE");
}

// A second "Mise-à-jour" while the first runs: the same interpreter gets the command again, the
// console is emptied, and the first marker that comes ends the update.
TEST(Download, ASecondUpdateWhileTheFirstRuns) {
    TUpdateCase update(TFakeScript()
                           .AppendLine("runs.log", "x")
                           .PrintLineCount("runs.log", "run ", " started")
                           .AwaitFile("go")
                           .Print("WGET error")
                           .AppendLine("ends.log", "y"));
    Update();
    ASSERT_TRUE(RunUntil([] { return ConsoleShows("run 1 started"); }, kHangMs));
    const std::int64_t child = UpdateEngine().CommandProcess()->ProcessId();
    Update();
    EXPECT_EQ(ConsoleText(), "");
    EXPECT_EQ(UpdateEngine().CommandProcess()->ProcessId(), child);
    EXPECT_TRUE(Updating());
    LetTheScriptGoOn();
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    EXPECT_EQ(update.dialogs.messages, std::vector<TMessage>{kDownloadFailed});
    // The interpreter runs the script a second time; its marker, after the update, ends nothing.
    ASSERT_TRUE(RunUntil([] { return LineCount("ends.log") == 2; }, kHangMs));
    EXPECT_EQ(LineCount("runs.log"), 2);
    RunFor(100);
    EXPECT_EQ(update.dialogs.messages.size(), 1u);
    EXPECT_EQ(UpdateEngine().CommandProcess()->ProcessId(), child);
}

// Output that arrives after an update has ended belongs to it: a late marker does not end the
// next update at its first tick.
TEST(Download, OutputOfAnEndedUpdateDoesNotEndTheNext) {
    TUpdateCase update(
        Copied().Print("WGET error").AwaitFile("go").Print("successfully downloaded").MakeEmptyFile("done"));
    const std::string formerFile = ReadFile(kalvores::kRateFile);
    Update();
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    ASSERT_EQ(update.dialogs.messages.size(), 1u);
    LetTheScriptGoOn();
    ASSERT_TRUE(RunUntil([] { return Exists("done"); }, kHangMs));
    RunFor(100);

    // Still running when the test looks: an ended script would end the update.
    TUpdateCase::SetScript(TFakeScript().Print("second run").MakeEmptyFile("done2").AwaitFile("go2"));
    Update();
    ASSERT_TRUE(RunUntil([] { return Exists("done2") && ConsoleShows("second run\n"); }, kHangMs));
    RunFor(200);
    EXPECT_TRUE(Updating());
    EXPECT_FALSE(ConsoleShows("successfully downloaded"));
    EXPECT_EQ(update.dialogs.messages.size(), 1u);
    ExpectFormerRates(formerFile);
    LetTheScriptGoOn("go2");
}

// With "Montrer la console lors de la mise-à-jour" unchecked no console appears; the update runs
// the same, its output still collected.
TEST(Download, WithTheConsoleOptionUnchecked) {
    TUpdateCase update(Copied().Print("kalvores.tmp successfully downloaded"));
    Main().mOptionsConsole->trigger();
    ASSERT_FALSE(Main().mOptionsConsole->isChecked());
    Update();
    EXPECT_FALSE(fDownload->isVisible());
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    EXPECT_FALSE(fDownload->isVisible());
    EXPECT_TRUE(ConsoleShows("kalvores.tmp successfully downloaded\n"));
    ExpectNewRates(update);
    // Checked again, it shows the console at the next update.
    Main().mOptionsConsole->trigger();
    EXPECT_TRUE(Main().mOptionsConsole->isChecked());
    Update();
    EXPECT_TRUE(fDownload->isVisible());
}

// An update's dialogs belong to the console that shows why the update ended so, whenever it is
// in view, and the console stays shown; a console not in view leaves them to the active window.
TEST(Download, TheUpdatesDialogsBelongToTheConsoleInView) {
    enum class TConsole { Shown, Closed, Minimised, OptionOff };
    struct TCase {
        const char* name;
        TFakeScript script;  // waits for "go" before its marker
        TConsole console;
        bool toTheConsole;
    };
    const auto failing = [] { return TFakeScript().Print("started").AwaitFile("go").Print("WGET error"); };
    // An empty page: the extraction finds no rate and says so.
    const auto emptyPage = [] {
        return TFakeScript().MakeEmptyFile("kalvores.tmp").Print("started").AwaitFile("go").Print(
            "successfully downloaded");
    };
    const std::vector<TCase> cases = {
        {"failure, console shown", failing(), TConsole::Shown, true},
        {"extraction's error, console shown", emptyPage(), TConsole::Shown, true},
        {"failure, console closed", failing(), TConsole::Closed, false},
        {"failure, console minimised", failing(), TConsole::Minimised, false},
        {"failure, console option off", failing(), TConsole::OptionOff, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TUpdateCase update(c.script);
        fKalvores->show();
        if (c.console == TConsole::OptionOff) Main().mOptionsConsole->trigger();
        Update();
        ASSERT_TRUE(RunUntil([] { return ConsoleShows("started\n"); }, kHangMs));
        if (c.console == TConsole::Closed) QTest::mouseClick(Console().btClose, Qt::LeftButton);
        if (c.console == TConsole::Minimised) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(fDownload, kHangMs));
            fDownload->showMinimized();
        }
        LetTheScriptGoOn();
        ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
        ASSERT_EQ(update.dialogs.messages.size(), 1U);
        ASSERT_EQ(update.dialogs.parents.size(), 1U);
        EXPECT_EQ(update.dialogs.parents[0], c.toTheConsole ? static_cast<QWidget*>(fDownload) : nullptr);
        EXPECT_EQ(fDownload->isVisible(), c.console == TConsole::Shown || c.console == TConsole::Minimised);
        EXPECT_TRUE(update.dialogs.reports.empty());
    }
}

// "Fermer" hides the console; the update goes on and ends as usual.
TEST(Download, CloseDuringAnUpdate) {
    TUpdateCase update(TFakeScript()
                           .Print("download started")
                           .AwaitFile("go")
                           .Copy("page.src", "kalvores.tmp")
                           .Print("successfully downloaded"));
    fKalvores->show();
    Update();
    ASSERT_TRUE(RunUntil([] { return ConsoleShows("download started\n"); }, kHangMs));
    ASSERT_TRUE(fDownload->isVisible());
    QTest::mouseClick(Console().btClose, Qt::LeftButton);
    EXPECT_FALSE(fDownload->isVisible());
    EXPECT_TRUE(Updating());
    LetTheScriptGoOn();
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    ExpectNewRates(update);
    EXPECT_FALSE(fDownload->isVisible());
}

// A console minimised by the window manager comes back, in front, at the next update.
TEST(Download, AMinimisedConsoleComesBackAtTheNextUpdate) {
    TUpdateCase update(Copied().Print("kalvores.tmp successfully downloaded"));
    fKalvores->show();
    Update();
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fDownload, kHangMs));
    fDownload->showMinimized();
    ASSERT_TRUE(fDownload->isMinimized());

    Update();
    EXPECT_TRUE(fDownload->isVisible());
    EXPECT_FALSE(fDownload->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(fDownload, kHangMs));
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    ExpectNewRates(update);
}

// Text typed into the console counts like output, in whichever of its lines the change makes a
// marker: at its end, in its first line, or by a character deleted inside a line.
TEST(Download, TextTypedIntoTheConsoleCounts) {
    struct TCase {
        const char* name;
        int line;                   // the line edited, counted from the console's first
        QTextCursor::MoveOperation at;  // where in it
        std::vector<Qt::Key> keys;  // pressed there
        std::string typed;          // then typed
    };
    const std::vector<TCase> cases = {
        {"typed at the end", -1, QTextCursor::End, {}, "WGET error"},
        {"typed into the first line", 0, QTextCursor::StartOfLine, {}, "WGET error "},
        {"a character deleted inside a line", 500, QTextCursor::StartOfLine,
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Delete}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TUpdateCase update(TFakeScript()
                               .Print("waiting")
                               .PrintNumbered(1000, "WGET Xerror? no: line ", " of the wait")
                               .MakeEmptyFile("done")
                               .AwaitFile("go"));
        Update();
        ASSERT_TRUE(RunUntil([] { return Exists("done") && ConsoleShows("line 999 of the wait\n"); }, kHangMs));
        RunFor(50);
        ASSERT_TRUE(Updating());
        QPlainTextEdit* memo = Console().memoCmd;
        QTextCursor cursor(memo->document());
        if (c.line >= 0) cursor.setPosition(memo->document()->findBlockByNumber(c.line).position());
        cursor.movePosition(c.at);
        memo->setTextCursor(cursor);
        for (Qt::Key key : c.keys) QTest::keyClick(memo, key);
        QTest::keyClicks(memo, QString::fromStdString(c.typed));
        ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
        EXPECT_EQ(update.dialogs.messages, std::vector<TMessage>{kDownloadFailed});
        LetTheScriptGoOn();
    }
}

// An interpreter that cannot be started: the error report, and no update begins.
TEST(Download, AnInterpreterThatCannotStart) {
    TUpdateCase update(TFakeScript().Print("successfully downloaded"));
    UpdateEngine().CommandProcess()->SetProgram(QStringLiteral("/nonexistent/interpreter"));
    Update();
    EXPECT_EQ(update.dialogs.reports.size(), 1u);
    EXPECT_FALSE(Updating());
    EXPECT_FALSE(fDownload->isVisible());
}

// Ending the program while the interpreter runs neither kills it nor waits for it: the script
// ends its work, then the interpreter ends by itself.
TEST(Download, EndingTheProgramLeavesTheInterpreterAlone) {
    TUpdateCase update(TFakeScript().AwaitFile("go").AppendLine("finished.txt", "finished"));
    Update();
    ASSERT_TRUE(RunUntil([] { return UpdateEngine().CommandProcess()->Running(); }, kHangMs));
    const std::int64_t child = UpdateEngine().CommandProcess()->ProcessId();
    update.program.reset();
    ASSERT_TRUE(ProcessRunning(child)) << "the interpreter was ended with the program";
    LetTheScriptGoOn();
    ASSERT_TRUE(RunUntil([] { return Exists("finished.txt"); }, kHangMs));
    EXPECT_TRUE(RunUntil([&] { return !ProcessRunning(child); }, kHangMs));
}

// An interpreter that ends while the update waits for its marker, whatever ends it, can bring
// none: the update ends with the download error, and the next "Mise-à-jour" starts a new one.
TEST(Download, AnInterpreterThatEndsEndsTheUpdate) {
    enum class TEnd { ByTheScript, KilledWhileTheScriptRuns, AtOnce };
    struct TCase {
        const char* name;
        TEnd end;
        TFakeScript script;
        std::string shown;  // a line the console must show
    };
    const std::vector<TCase> cases = {
        {"the script ends the interpreter", TEnd::ByTheScript, TFakeScript().Print("giving up").EndInterpreter(),
         "giving up\n"},
        {"the interpreter is killed", TEnd::KilledWhileTheScriptRuns,
         TFakeScript().Print("download started").AwaitFile("go"), "download started\n"},
        // A program that ends as soon as it starts stands for an interpreter that cannot take
        // the command: the write fails, or the end comes first.
        {"the interpreter ends before it reads the command", TEnd::AtOnce, TFakeScript(), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TUpdateCase update(c.script);
        const std::string formerFile = ReadFile(kalvores::kRateFile);
        if (c.end == TEnd::AtOnce) {
            UpdateEngine().CommandProcess()->SetProgram(QString::fromStdU16String(TestHelper().u16string()));
        }
        Update();
        if (c.end == TEnd::KilledWhileTheScriptRuns) {
            // Killed once the script waits, not while the interpreter starts the waiting program.
            ASSERT_TRUE(RunUntil([&] { return ConsoleShows(c.shown) && Exists("go.waiting"); }, kHangMs));
            KillProcess(UpdateEngine().CommandProcess()->ProcessId());
        }
        ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
        EXPECT_EQ(update.dialogs.messages, std::vector<TMessage>{kDownloadFailed});
        EXPECT_TRUE(ConsoleShows(c.shown)) << ConsoleText();
        ExpectFormerRates(formerFile);
        // A script left behind by its killed interpreter ends too, where it is still there (on
        // Windows the kill can take it along).
        WriteFile("go", "");
        if (c.end == TEnd::AtOnce) continue;

        const std::int64_t ended = UpdateEngine().CommandProcess()->ProcessId();
        TUpdateCase::SetScript(Copied().Print("kalvores.tmp successfully downloaded"));
        Update();
        EXPECT_NE(UpdateEngine().CommandProcess()->ProcessId(), ended);
        ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
        EXPECT_EQ(update.dialogs.messages.size(), 1u);
        EXPECT_EQ(Title(), kNewTitle);
        EXPECT_TRUE(update.dialogs.reports.empty());
    }
}

// The console keeps its last lines, however the output comes.
TEST(Download, TheConsoleKeepsItsLastLines) {
    TTempDir dir;
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    TProgram program;
    std::string text;
    for (int i = 0; i < 6000; ++i) text += "line " + std::to_string(i) + "\n";
    for (const std::size_t piece : {text.size(), std::size_t{4096}}) {
        SCOPED_TRACE(piece);
        fDownload->ClearConsole();
        for (std::size_t at = 0; at < text.size(); at += piece) fDownload->AppendOutput(text.substr(at, piece));
        QTextDocument* document = Console().memoCmd->document();
        EXPECT_EQ(document->blockCount(), kalvores::kConsoleLines);
        EXPECT_EQ(document->firstBlock().text().toStdString(), "line 1001");
        EXPECT_EQ(document->lastBlock().previous().text().toStdString(), "line 5999");
    }
}

// 100 MB of output: the console keeps its last lines, memory stays bounded, and the marker at
// the end of the flood is still found.
TEST(Download, AFloodOfOutput) {
    TUpdateCase update(
        Copied().Flood(100000000, "a line of the flood, written again and again").Print("successfully downloaded"));
    const long rssBefore = ResidentKb();
    RestartPeakResident();
    Update();
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    ExpectNewRates(update);
    EXPECT_LE(Console().memoCmd->blockCount(), kalvores::kConsoleLines);
    EXPECT_TRUE(ConsoleShows("a line of the flood, written again and again\n"));
    ExpectPeakGrowthBelow(rssBefore, 64 * 1024, "the memory grew with the output");
}

// A script that returns to the interpreter without a marker, or that is not there at all, ends
// the update with the download error; the interpreter's report of the end stays out of the
// console, and the next "Mise-à-jour" works.
TEST(Download, AScriptThatEndsWithoutAMarkerEndsTheUpdate) {
    struct TCase {
        const char* name;
        std::optional<TFakeScript> script;  // none: no script in the folder
        std::string shown;                  // a text the console must show
    };
    const std::vector<TCase> cases = {
        {"status 0", TFakeScript().Print("no news"), "no news\n"},
        {"status 1", TFakeScript().Print("no news").Exit(1), "no news\n"},
        // The report comes on the same line as a last line without a line end: cut off there.
        {"a last line without line end", TFakeScript().Write("no news, no line end"), "no news, no line end"},
        {"no output at all", TFakeScript(), ""},
        {"no script", std::nullopt, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TUpdateCase update(c.script.value_or(TFakeScript()));
        const std::string script = DownloadScriptName();
        if (!c.script) std::filesystem::remove(script);
        // A script of that name on the PATH is never run in its place.
        TTempDir onPath;
        const std::u8string helper = TestHelper().u8string();
        WriteFile(script, TFakeScript().MakeEmptyFile("from-the-path").Print("successfully downloaded").Render(
                              script.ends_with(".bat") ? TScriptForm::Batch : TScriptForm::Sh,
                              std::string(helper.begin(), helper.end())));
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QDir::toNativeSeparators(QString::fromStdU16String(onPath.Path().u16string())).toLocal8Bit() +
                            QDir::listSeparator().toLatin1() + path);
        std::filesystem::current_path(update.dir.Path());
        const std::string formerFile = ReadFile(kalvores::kRateFile);
        const std::string fullPath =
            QDir::toNativeSeparators(QDir::current().absoluteFilePath(QString::fromStdString(script))).toStdString();

        Update();
        ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
        qputenv("PATH", path);
        EXPECT_EQ(update.dialogs.messages, std::vector<TMessage>{kDownloadFailed});
        if (c.script) {
            EXPECT_TRUE(ConsoleShows(c.shown)) << ConsoleText();
        } else {
            EXPECT_EQ(ConsoleText(), "Script de téléchargement introuvable: " + fullPath + "\n");
        }
        EXPECT_FALSE(ConsoleShows("kalvores-end-")) << ConsoleText();
        ExpectFormerRates(formerFile);

        // The next update, with a script that succeeds; it runs after anything that the
        // interpreter was given before, so a script run from the PATH would have left its file.
        TUpdateCase::SetScript(Copied().Print("kalvores.tmp successfully downloaded"));
        Update();
        ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
        EXPECT_EQ(update.dialogs.messages.size(), 1u);
        EXPECT_EQ(Title(), kNewTitle);
        EXPECT_TRUE(ConsoleShows("kalvores.tmp successfully downloaded\n"));
        EXPECT_FALSE(Exists("from-the-path"));
        EXPECT_TRUE(update.dialogs.reports.empty());
    }
}

// A success marker that the download tool printed for a failure (a server's reason phrase): the
// scripts remove the former page before they download, so the extraction finds none, says so,
// and the rates stay.
TEST(Download, AForgedSuccessMarkerFindsNoFormerPage) {
    TUpdateCase update(TFakeScript()
                           .Remove("kalvores.tmp")
                           .Print("HTTP request sent, awaiting response... 500 successfully downloaded")
                           .Print("WGET error: the page was not downloaded.")
                           .Exit(1));
    WriteFile(kalvores::kPageFile, ReadFile(Fixture("download/page.html")));
    const std::string formerFile = ReadFile(kalvores::kRateFile);
    Update();
    ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs));
    ASSERT_EQ(update.dialogs.messages.size(), 1u);
    EXPECT_EQ(update.dialogs.messages[0],
              (TMessage{"Erreur mise-à-jour", InOutMessage("Impossible d'ouvrir le fichier", kalvores::kPageFile, ENOENT) + ".",
                        TMsgKind::Error}));
    EXPECT_EQ(ReadFile(kalvores::kRateFile), formerFile);
    EXPECT_EQ(Title(), kFormerTitle);
    EXPECT_EQ(fKalvores->RatesList().size(), 31u);
    EXPECT_TRUE(update.dialogs.reports.empty());
}

}  // namespace
