// An update whose script writes 2,000 lines and then never a marker: the timer ticks on, the
// window goes on answering the user, and Quitter still ends the program cleanly, leaving the
// interpreter to end by itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/update.h"
#include "fake_script.h"
#include "gui/mainwindow.h"
#include "gui/startup.h"
#include "gui/consolewindow.h"
#include "core/ratefile.h"
#include "ui_mainwindow.h"
#include "ui_consolewindow.h"
#include "ui_support.h"

using namespace testing_support;

namespace {



Ui::TfKalvores& Main() { return fKalvores->Form(); }
bool Updating() { return UpdateEngine().CommandTimer()->isActive(); }
std::string Cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

TEST(DownloadLoad, AScriptThatNeverWritesAMarker) {
    TTempDir dir;
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    // The script's input is the interpreter's, which the program closes at its end: until then
    // it waits, silent.
    TFakeScript()
        .PrintNumbered(2000, "line ", " of a download that gives no news")
        .MakeEmptyFile("written")
        .ReadInputLine()
        .MakeEmptyFile("ended")
        .Install();
    TDialogRecorder dialogs;
    std::optional<TProgram> program;
    program.emplace(kalvores::TNumberFormat::French());
    fKalvores->show();
    Main().mFileUpdate->trigger();
    ASSERT_TRUE(RunUntil(
        [] {
            return std::filesystem::exists("written") &&
                   fDownload->ConsoleText().find("line 1999 of") != std::string::npos;
        },
        kHangMs));
    EXPECT_GE(fDownload->Form().memoCmd->blockCount(), 2000);
    const std::int64_t child = UpdateEngine().CommandProcess()->ProcessId();

    // The user works on while the update waits.
    QEventLoop{}.processEvents();
    EXPECT_TRUE(Updating());
    Main().mOptionsSortDevise->trigger();
    EXPECT_EQ(fKalvores->SortKeyText(), "devise");
    EXPECT_EQ(Cell(Main().grKalvores1, 0, 1), "AUD");
    Main().edDepart->setText("100");
    Main().cobArrivee->setCurrentText("USD");
    Main().btCalc->click();
    EXPECT_FALSE(Main().edArrivee->text().isEmpty());
    RunUntil([] { return false; }, 300);
    EXPECT_TRUE(Updating());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.reports.empty());

    // Quitter ends the event loop; the windows go; the interpreter ends once its input closes.
    QTimer::singleShot(0, [] { Main().mFileExit->trigger(); });
    QTimer safetyNet;  // against a hang, not a timing check; it goes with the test
    safetyNet.setSingleShot(true);
    QObject::connect(&safetyNet, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safetyNet.start(kHangMs);
    EXPECT_EQ(QApplication::exec(), 0);
    safetyNet.stop();
    program.reset();
    EXPECT_TRUE(RunUntil([] { return std::filesystem::exists("ended"); }, kHangMs));
    EXPECT_TRUE(RunUntil([&] { return !ProcessRunning(child); }, kHangMs));
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
