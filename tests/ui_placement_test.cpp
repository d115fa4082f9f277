// Where the windows stand: the placing rule on a table of screens, and the three real windows
// shown on the screen that this run has (ctest runs it on several, see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "gui/mainwindow.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "gui/placement.h"
#include "core/ratefile.h"
#include "ui_support.h"

using namespace testing_support;

namespace {

// The frames as a window manager draws them (borders of 1, a title bar of 20, 5 below): the
// main window, the console and the help window.
const QSize kMainFrame(1148, 721);
const QSize kConsoleFrame(716, 648);
const QSize kHelpFrame(1036, 522);
const QPoint kMainPlace(59, 9);
const QPoint kConsolePlace(687, 156);
const QPoint kHelpPlace(249, 143);

}  // namespace

TEST(PlaceInside, KeepsTheDesignedPlaceWhereItFitsElseMovesJustEnough) {
    struct Case {
        const char* screen;
        QRect available;
        QPoint main, console, help;
    };
    const std::vector<Case> cases = {
        // Nothing moves on a large screen.
        {"1920 x 1080", {0, 0, 1920, 1080}, kMainPlace, kConsolePlace, kHelpPlace},
        {"1920 x 1080 with a panel of 40 below", {0, 0, 1920, 1040}, kMainPlace, kConsolePlace, kHelpPlace},
        // The console would end 36 pixels right of the screen and 36 below it.
        {"1366 x 768", {0, 0, 1366, 768}, kMainPlace, {650, 120}, kHelpPlace},
        {"1366 x 768 with a panel of 40 below", {0, 0, 1366, 728}, {59, 7}, {650, 80}, kHelpPlace},
        // A panel above pushes the top-left corners down to the area's edge.
        {"1366 x 768 with a panel of 30 above", {0, 30, 1366, 738}, {59, 30}, {650, 120}, kHelpPlace},
        // Wider than the screen: the left edge stays on it.
        {"1024 x 768", {0, 0, 1024, 768}, {0, 9}, {308, 120}, {0, 143}},
        {"1024 x 768 with a panel of 48 on the left", {48, 0, 976, 768}, {48, 9}, {308, 120}, {48, 143}},
        // Even the height does not fit: the top-left corner stays visible.
        {"800 x 600", {0, 0, 800, 600}, {0, 0}, {84, 0}, {0, 78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(PlaceInside(kMainPlace, kMainFrame, c.available), c.main);
        EXPECT_EQ(PlaceInside(kConsolePlace, kConsoleFrame, c.available), c.console);
        EXPECT_EQ(PlaceInside(kHelpPlace, kHelpFrame, c.available), c.help);
    }
}

namespace {

// The frames' top-left corners on the screens that ctest gives this program, the offscreen
// platform drawing a border of 2 all round.
struct TPlaces {
    QPoint main, console, help;
};
const std::map<std::pair<int, int>, TPlaces> kPlacesOnScreen = {
    {{1920, 1080}, {{59, 9}, {687, 156}, {249, 143}}},
    {{1366, 768}, {{59, 9}, {648, 141}, {249, 143}}},
    {{1024, 768}, {{0, 9}, {306, 141}, {0, 143}}},
    {{800, 800}, {{0, 9}, {82, 156}, {0, 143}}},  // the platform's own screen
};

class WindowPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
        program = std::make_unique<TProgram>();
    }

    TTempDir dir;
    TDialogRecorder dialogs;
    std::unique_ptr<TProgram> program;
};

}  // namespace

TEST_F(WindowPlaces, EachWindowLiesInsideTheScreen) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const auto places = kPlacesOnScreen.find({available.width(), available.height()});
    ASSERT_NE(places, kPlacesOnScreen.end()) << "no places for a screen of " << available.width() << " x "
                                             << available.height();
    const std::vector<std::pair<QWidget*, QPoint>> windows = {
        {fKalvores, places->second.main}, {fDownload, places->second.console}, {fHelp, places->second.help}};
    for (const auto& [window, place] : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kHangMs));
        EXPECT_EQ(window->frameGeometry().topLeft(), place);
        // Whatever does not fit lies right of the screen or below it, never left or above.
        const QRect frame = window->frameGeometry();
        EXPECT_GE(frame.left(), available.left());
        EXPECT_GE(frame.top(), available.top());
        if (frame.width() <= available.width()) {
            EXPECT_LE(frame.right(), available.right());
        }
        if (frame.height() <= available.height()) {
            EXPECT_LE(frame.bottom(), available.bottom());
        }
        // Shown again, it keeps its place.
        window->hide();
        window->show();
        EXPECT_EQ(window->frameGeometry().topLeft(), place);
    }
    EXPECT_TRUE(dialogs.reports.empty());
}

TEST_F(WindowPlaces, AWindowMovedOffTheScreenComesBackWhenShownAgain) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    fDownload->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fDownload, kHangMs));
    fDownload->hide();
    fDownload->move(available.right() - 10, available.bottom() - 10);
    fDownload->show();
    const QRect frame = fDownload->frameGeometry();
    EXPECT_GE(frame.left(), available.left());
    EXPECT_GE(frame.top(), available.top());
    EXPECT_LE(frame.right(), std::max(available.right(), available.left() + frame.width() - 1));
    EXPECT_LE(frame.bottom(), std::max(available.bottom(), available.top() + frame.height() - 1));
}
