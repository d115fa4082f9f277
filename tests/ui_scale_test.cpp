// The windows' scale: the fitting rule on a table of screens, and the three real windows shown
// on the screen and at the scale that this run has (ctest runs it on several, see
// tests/CMakeLists.txt), with a panel below taken off the screen's available area.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <QImage>
#include <cmath>
#include <utility>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "gui/mainwindow.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "gui/placement.h"
#include "gui/ratetable.h"
#include "platform/dpiawareness.h"
#include "core/ratefile.h"
#include "gui/scale.h"
#include "ui_mainwindow.h"
#include "ui_consolewindow.h"
#include "ui_helpwindow.h"
#include "ui_support.h"

using namespace testing_support;

TEST(FitFactor, TheSystemsScaleWhereTheFrameFitsElseTheLargestThatFitsNeverBelowTheDesign) {
    // The main window's layout with a frame as a window manager draws it, in logical pixels.
    const QSize client(1146, 696);
    const QMargins frame(1, 20, 1, 5);
    struct Case {
        const char* screen;
        QRect available;  // logical pixels
        qreal system;
        qreal factor;
    };
    const std::vector<Case> cases = {
        {"1920 x 1080 at 1", {0, 0, 1920, 1032}, 1, 1},
        {"1920 x 1080 at 1.25", {0, 0, 1536, 816}, 1.25, 1},
        // The height binds: 672 less the frame's 25 for 696.
        {"1920 x 1080 at 1.5", {0, 0, 1280, 672}, 1.5, 647.0 / 696},
        {"1920 x 1080 at 2", {0, 0, 960, 492}, 2, 467.0 / 696},
        {"3840 x 2160 at 3", {0, 0, 1280, 672}, 3, 647.0 / 696},
        // A screen in portrait: the width binds.
        {"1200 x 1920 at 1.5", {0, 0, 800, 1232}, 1.5, 798.0 / 1146},
        {"1080 x 1920 at 1.5", {0, 0, 720, 1232}, 1.5, 1 / 1.5},
        // Never below the design's size: at 2 a factor of 0.5 is that size, at 1 the factor is 1.
        {"1024 x 600 at 2", {0, 0, 512, 300}, 2, 0.5},
        {"1366 x 768 at 1 with a tall panel", {0, 0, 1366, 720}, 1, 1},
        {"800 x 600 at 1", {0, 0, 800, 600}, 1, 1},
        // A scale below 1 leaves the design as it is.
        {"800 x 600 at 0.8", {0, 0, 1000, 750}, 0.8, 1},
        // A panel on the left takes width only.
        {"1366 x 768 at 1.25, panel of 48 left", {48, 0, 1044, 614}, 1.25, 589.0 / 696},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_NEAR(FitFactor(client, frame, c.available, c.system), c.factor, 1e-9);
    }
}

TEST(WaylandRoom, TheScreenAsItsPixelsAtTheScaleThenWhatTheCompositorTellsBeforeTheMargin) {
    struct Case {
        const char* compositor;
        QRect announced;  // Qt's screen
        int scale;
        QSize pixels, bounds, maximised;
        QRect room;
    };
    const QSize none;
    const std::vector<Case> cases = {
        // The announced size agrees with the pixels.
        {"at 1", {0, 0, 1920, 1080}, 1, {1920, 1080}, none, none, {0, 48, 1920, 984}},
        {"weston at 2", {0, 0, 960, 540}, 2, {1920, 1080}, none, none, {0, 48, 960, 444}},
        // Scaled framebuffers: 150 % and 125 % announced at their logical size, Qt at scale 2.
        {"mutter at 150 %", {0, 0, 1280, 720}, 2, {1920, 1080}, none, none, {0, 48, 1280, 624}},
        {"KWin at 125 %", {0, 0, 1536, 864}, 2, {1920, 1080}, none, none, {0, 48, 1536, 768}},
        // Mutter's layout at a whole scale announces the pixels as the logical size.
        {"mutter at 200 %, 1920 x 1080", {0, 0, 1920, 1080}, 2, {1920, 1080}, none, none, {0, 48, 960, 444}},
        {"mutter at 200 %, 1920 x 1200", {0, 0, 1920, 1200}, 2, {1920, 1200}, none, none, {0, 48, 960, 504}},
        {"mutter at 300 %, 3840 x 2160", {0, 0, 3840, 2160}, 3, {3840, 2160}, none, none, {0, 48, 1280, 624}},
        {"a second screen at 200 %, right of the first", {1920, 0, 1920, 1080}, 2, {1920, 1080}, none, none,
         {1920, 48, 960, 444}},
        {"a screen in portrait at 200 %", {0, 0, 1080, 1920}, 2, {1080, 1920}, none, none, {0, 48, 540, 864}},
        // No output's pixels known: the screen as announced.
        {"no mode told", {0, 0, 1920, 1080}, 2, none, none, none, {0, 48, 1920, 984}},
        // The bounds first, the whole screen included; then a maximised size, but not one of the
        // whole screen.
        {"bounds", {0, 0, 1920, 1080}, 2, {1920, 1080}, {960, 513}, {960, 540}, {0, 0, 960, 513}},
        {"bounds larger than the screen", {0, 0, 960, 540}, 2, {1920, 1080}, {1000, 600}, none, {0, 48, 960, 444}},
        {"maximised", {0, 0, 1280, 720}, 2, {1920, 1080}, none, {1280, 688}, {0, 0, 1280, 688}},
        {"maximised to the whole screen", {0, 0, 960, 540}, 2, {1920, 1080}, none, {960, 540}, {0, 48, 960, 444}},
        // What each compositor tells, 1920 x 1080 pixels. KWin 5.27 without a panel: bounds only
        // for a window not asked for maximised, less its own frame where it draws it, the whole
        // screen where it does not.
        {"KWin at 2, its frame", {0, 0, 960, 540}, 2, {1920, 1080}, {960, 503}, {960, 503}, {0, 0, 960, 503}},
        {"KWin at 2, no frame of its own", {0, 0, 960, 540}, 2, {1920, 1080}, {960, 540}, {960, 540},
         {0, 0, 960, 540}},
        {"KWin at 1, its frame", {0, 0, 1920, 1080}, 1, {1920, 1080}, {1920, 1043}, {1920, 1043},
         {0, 0, 1920, 1043}},
        // weston 10: no bounds (xdg-shell 3); maximised less its panel, the whole screen before
        // its panel is up.
        {"weston at 2", {0, 0, 960, 540}, 2, {1920, 1080}, none, {960, 508}, {0, 0, 960, 508}},
        {"weston at 1", {0, 0, 1920, 1080}, 1, {1920, 1080}, none, {1920, 1048}, {0, 0, 1920, 1048}},
        {"weston before its panel", {0, 0, 960, 540}, 2, {1920, 1080}, none, {960, 540}, {0, 48, 960, 444}},
        // mutter 43 with its top bar: at 100 % and 150 % (logical layout) bounds as maximised; at
        // 200 % (its layout at a whole scale) bounds in device pixels for a window on no screen
        // yet.
        {"mutter at 100 %", {0, 0, 1920, 1080}, 1, {1920, 1080}, {1920, 1048}, {1920, 1048}, {0, 0, 1920, 1048}},
        {"mutter at 150 %", {0, 0, 1280, 720}, 2, {1920, 1080}, {1280, 688}, {1280, 688}, {0, 0, 1280, 688}},
        {"mutter at 200 %", {0, 0, 1920, 1080}, 2, {1920, 1080}, {1920, 1016}, {960, 508}, {0, 0, 960, 508}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compositor);
        EXPECT_EQ(WaylandRoom(c.announced, c.scale, c.pixels, c.bounds, c.maximised, 48), c.room);
    }
}

TEST(ScaledFont, PixelAndPointSizesTimesTheFactor) {
    QFont pixels;
    pixels.setPixelSize(17);
    EXPECT_EQ(ScaledFont(pixels, 0.8).pixelSize(), 14);  // 13.6
    EXPECT_EQ(ScaledFont(pixels, 1).pixelSize(), 17);
    EXPECT_EQ(ScaledFont(pixels, 0.01).pixelSize(), 1);
    QFont points;
    points.setPointSizeF(9);
    EXPECT_DOUBLE_EQ(ScaledFont(points, 0.75).pointSizeF(), 6.75);
}

TEST(LayoutScale, TheDesignIsTheSizeTheWindowWasMadeAtEvenWhereThePlatformCutItSince) {
    QWidget window;
    window.resize(1146, 696);
    auto* button = new QPushButton(QStringLiteral("Calculer"), &window);
    button->setObjectName(QStringLiteral("btCalculer"));
    button->setGeometry(1000, 640, 120, 40);
    TLayoutScale scale(&window);
    // Windows cuts a window larger than its screen as soon as it makes it, before it is shown.
    window.resize(1088, 595);
    EXPECT_EQ(scale.DesignSize(), QSize(1146, 696));
    scale.Apply(0.5);
    EXPECT_EQ(window.size(), QSize(573, 348));
    EXPECT_EQ(button->geometry(), QRect(500, 320, 60, 20));
    scale.Apply(1);
    EXPECT_EQ(window.size(), QSize(1146, 696));
    EXPECT_EQ(button->geometry(), QRect(1000, 640, 120, 40));
}

namespace {

// What each window's scale must be on the screens that ctest gives this program: the screen's
// size in device pixels (the panel of 48 logical pixels already off), the system's scale, and the
// scale at which the main window, the console and the help window are drawn. The offscreen
// platform draws a border of 2 all round each window.
struct TScales {
    qreal main, console, help;
};
const std::map<std::tuple<int, int, int>, TScales> kScalesOnScreen = {
    // key: width, height, scale in hundredths
    {{800, 800, 100}, {1, 1, 1}},  // the platform's own screen: even there, nothing shrinks
    {{1366, 720, 100}, {1, 1, 1}},
    {{1920, 1020, 125}, {1.25, 1.25, 1.25}},
    // 672 logical pixels of height, less the border's 4, for 696 and the console's 623.
    {{1920, 1008, 150}, {1.5 * 668 / 696, 1.5, 1.5}},
    {{1920, 996, 175}, {1.75 * 565 / 696, 1.75 * 565 / 623, 1.75}},
    {{1920, 984, 200}, {2.0 * 488 / 696, 2.0 * 488 / 623, 2.0 * 956 / 1034}},
    {{2560, 1504, 200}, {2, 2, 2}},
    {{3840, 2016, 300}, {3.0 * 668 / 696, 3, 3}},
};

struct TDesigned {
    QWidget* widget;
    QRect rect;
    int cellHeight;        // 0: the default font
    bool fitted = false;  // a caption fitted to its room: smaller where the system's face is wider
};

qreal CellHeight(const QWidget* widget) {
    const QFontMetricsF metrics(widget->font());
    return metrics.ascent() + metrics.descent();
}

class ScreenScale : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
        program = std::make_unique<TProgram>();
    }

    // Shows `window` and checks its frame, its scale and its controls against the design.
    void Check(QWidget* window, qreal expected, QSize design, const std::vector<TDesigned>& controls) {
        SCOPED_TRACE(window->objectName().toStdString());
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        const qreal system = screen->devicePixelRatio();
        std::vector<qreal> designCells;  // before the window is first shown, the design's own
        for (const TDesigned& c : controls) designCells.push_back(CellHeight(c.widget));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kHangMs));

        // The whole frame inside the available area; only a window already too large at the
        // design's size may go past its right or bottom edge, its title bar still inside.
        const QRect frame = window->frameGeometry();
        const qreal factor = LayoutFactor(window);
        if (frame.width() <= available.width() && frame.height() <= available.height()) {
            EXPECT_TRUE(available.contains(frame)) << frame.width() << " x " << frame.height() << " at "
                                                   << frame.x() << ", " << frame.y();
        } else {
            EXPECT_DOUBLE_EQ(factor * system, std::max<qreal>(1, system));
        }
        EXPECT_GE(frame.top(), available.top());
        EXPECT_GE(frame.left(), available.left());

        // The scale used: within a hundredth of the largest that fits.
        EXPECT_NEAR(factor * system, expected, 0.01);
        EXPECT_NEAR(window->width(), design.width() * factor, 1);
        if (qobject_cast<QMainWindow*>(window) == nullptr) {
            EXPECT_NEAR(window->height(), design.height() * factor, 1);
        }
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const TDesigned& c = controls[i];
            SCOPED_TRACE(c.widget->objectName().toStdString());
            const QRect rect = c.widget->geometry();
            EXPECT_NEAR(rect.left(), c.rect.left() * factor, 1);
            EXPECT_NEAR(rect.top(), c.rect.top() * factor, 1);
            EXPECT_NEAR(rect.right() + 1, (c.rect.right() + 1) * factor, 1);
            EXPECT_NEAR(rect.bottom() + 1, (c.rect.bottom() + 1) * factor, 1);
            // Inside the window's client area: nothing cut.
            const QRect inWindow(c.widget->mapTo(window, QPoint(0, 0)), rect.size());
            EXPECT_TRUE(window->rect().contains(inWindow));
            // The text in proportion, the design's own heights within a pixel of theirs.
            if (c.cellHeight > 0) {
                if (c.fitted) {
                    EXPECT_LE(designCells[i], c.cellHeight + 1);
                } else {
                    EXPECT_NEAR(designCells[i], c.cellHeight, 1);
                }
                EXPECT_NEAR(CellHeight(c.widget), designCells[i] * factor, 1);
            }
        }
        // Only where Qt's scale is kept are the designed values exact.
        if (factor == 1) {
            EXPECT_EQ(window->size(), design);
            for (const TDesigned& c : controls) EXPECT_EQ(c.widget->geometry(), c.rect);
        }
    }

    TTempDir dir;
    TDialogRecorder dialogs;
    std::unique_ptr<TProgram> program;
};

const TScales* ScalesOfThisScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal system = screen->devicePixelRatio();
    const QSize device = screen->geometry().size() * system;
    const auto found = kScalesOnScreen.find(
        {static_cast<int>(std::lround(device.width())), static_cast<int>(std::lround(device.height())),
         static_cast<int>(std::lround(system * 100))});
    return found == kScalesOnScreen.end() ? nullptr : &found->second;
}

}  // namespace

TEST_F(ScreenScale, TheMainWindowFitsWithItsControlsInProportion) {
    const TScales* scales = ScalesOfThisScreen();
    ASSERT_NE(scales, nullptr) << "no scales for this screen";
    Ui::TfKalvores& ui = fKalvores->Form();
    Check(fKalvores, scales->main, {1146, 696},
          {{ui.stTitle, {16, 16, 1112, 24}, 18},
           {ui.grKalvores1, {16, 56, 546, 430}, 15},
           {ui.grKalvores2, {582, 56, 546, 430}, 15},
           {ui.Shape1, {582, 512, 546, 147}, 0},
           {ui.Label3, {600, 532, 140, 24}, 17, true},
           {ui.Label6, {884, 572, 140, 24}, 17, true},
           {ui.cobDepart, {736, 528, 100, 31}, 17},
           {ui.cobArrivee, {1012, 528, 100, 31}, 17},
           {ui.edDepart, {736, 568, 100, 31}, 17},
           {ui.edArrivee, {1012, 568, 100, 31}, 17},
           {ui.btCalc, {1010, 616, 100, 31}, 0}});
    const qreal factor = LayoutFactor(fKalvores);
    // The tables show their 16 rows and 4 columns whole, without a scroll bar.
    for (QTableWidget* grid : {ui.grKalvores1, ui.grKalvores2}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
        const int widths[] = {170, 58, 204, 110};
        int total = 0;
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(grid->columnWidth(c), widths[c] * factor, 2);
            total += grid->columnWidth(c);
        }
        EXPECT_LE(total, grid->viewport()->width());
        EXPECT_LE(grid->rowViewportPosition(15) + grid->rowHeight(15), grid->viewport()->height());
        EXPECT_NEAR(grid->rowHeight(0), 25 * factor, 1);
        EXPECT_NEAR(grid->horizontalHeader()->height(), 26 * factor, 2);
        // The longest rate still fits its column, and each name its own, with the style's margins
        // about the text (the longest: "Nouveau sheqel israëlien").
        const QFontMetrics metrics(grid->font());
        EXPECT_LT(metrics.horizontalAdvance(QString(12, QChar('0'))), grid->columnWidth(3));
        const int textMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem* name = grid->item(row, 2);
            if (name == nullptr) continue;
            EXPECT_LE(metrics.horizontalAdvance(name->text()) + textMargins, grid->columnWidth(2))
                << name->text().toStdString() << " at " << factor;
        }
    }
    // The converter lies inside the window, below the menu bar.
    EXPECT_GE(ui.Shape1->mapTo(fKalvores, QPoint(0, 0)).y(), ui.mMenu->geometry().bottom());
    EXPECT_TRUE(dialogs.reports.empty());
}

TEST_F(ScreenScale, TheConsoleAndTheHelpWindowFitWithTheirControlsInProportion) {
    const TScales* scales = ScalesOfThisScreen();
    ASSERT_NE(scales, nullptr) << "no scales for this screen";
    Ui::TfDownload& console = fDownload->Form();
    Check(fDownload, scales->console, {714, 623},
          {{console.Label1, {10, 10, 300, 24}, 17},
           {console.memoCmd, {16, 40, 680, 528}, 15},
           {console.btClose, {602, 584, 94, 31}, 0}});
    // The console's border stays fixed at its new size.
    EXPECT_EQ(fDownload->minimumSize(), fDownload->maximumSize());
    Ui::TfHelp& help = fHelp->Form();
    Check(fHelp, scales->help, {1034, 497},
          {{help.memoHelp, {10, 10, 1014, 433}, 15}, {help.btClose, {930, 456, 94, 31}, 0}});
}

// A long result on a screen where the main window is drawn smaller than Qt's scale: fitted to the
// box at its new size, marked as cut past the smallest size.
TEST_F(ScreenScale, TheResultIsFittedToTheBoxAtItsScale) {
    fKalvores->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fKalvores, kHangMs));
    const qreal factor = LayoutFactor(fKalvores);
    Ui::TfKalvores& ui = fKalvores->Form();
    fKalvores->SetNumberFormat(kalvores::TNumberFormat::French());
    ui.mOptionsSelLimit->trigger();
    ui.cobDepart->setCurrentText("EUR");
    ui.cobArrivee->setCurrentText("EUR");
    ui.edDepart->setText("1321300000");
    ui.btCalc->click();
    QLineEdit* box = ui.edArrivee;
    ASSERT_EQ(box->text().toStdString(), "1 321 300 000,00");
    EXPECT_NEAR(box->geometry().width(), 100 * factor, 1);
    // Smaller than the amount box's font, which is the same as designed, and whole in the box.
    EXPECT_LT(box->font().pixelSize(), ui.edDepart->font().pixelSize());
    EXPECT_LE(QFontMetricsF(box->font()).horizontalAdvance(box->text()), box->contentsRect().width());
}

// The tables' grid lines are all equally thick at every scale, fractional ones too: each the
// same whole number of device pixels.
TEST_F(ScreenScale, TheTablesGridLinesAreAllEquallyThick) {
    fKalvores->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fKalvores, kHangMs));
    for (QTableWidget* grid : {fKalvores->Form().grKalvores1, fKalvores->Form().grKalvores2}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        auto* table = static_cast<TRateTable*>(grid);
        const QImage image = table->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // Down the code column, right of its codes: the cells' background and the lines only.
        const int x = static_cast<int>(std::lround((table->columnViewportPosition(1) + table->columnWidth(1) - 6) * ratio));
        const QRgb background = image.pixel(x, static_cast<int>(std::lround(3 * ratio)));
        std::vector<int> lines;
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                ++run;
            } else if (run > 0) {
                lines.push_back(std::exchange(run, 0));
            }
        }
        if (run > 0) lines.push_back(run);
        EXPECT_GE(lines.size(), 15U);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], table->GridLineDevicePixels()) << "line " << i << " at scale " << ratio;
        }
    }
}

// Two screens side by side, the second at twice the first's density: a window moved there is
// drawn again at the scale that fits, and stays inside it.
TEST_F(ScreenScale, AWindowMovedToADenserScreenIsDrawnAgainToFitIt) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2) << "run by the two-screen entry of ctest";
    QScreen* dense = screens[1];
    ASSERT_GT(dense->devicePixelRatio(), screens[0]->devicePixelRatio());
    fKalvores->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fKalvores, kHangMs));
    EXPECT_EQ(LayoutFactor(fKalvores), 1);

    fKalvores->move(dense->availableGeometry().topLeft() + QPoint(20, 20));
    ASSERT_TRUE(RunUntil([&] { return fKalvores->screen() == dense; }, kHangMs));
    const QRect available = dense->availableGeometry();
    // The window is fitted once the platform is done with the change of screen, and the
    // platform carries out the new size and place a moment after they were asked for.
    RunUntil([&] { return LayoutFactor(fKalvores) < 1 && available.contains(fKalvores->frameGeometry()); }, kHangMs);
    const QRect frame = fKalvores->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << frame.width() << " x " << frame.height() << " at " << frame.x() << ", "
                                           << frame.y();
    EXPECT_LT(LayoutFactor(fKalvores), 1);
    EXPECT_GE(LayoutFactor(fKalvores) * dense->devicePixelRatio(), 1);
}

// The same rule on whatever screen the run has, at the system's own density: under Wine with the
// Windows platform and the DPI set in Wine's registry, or on the screen of a desktop.
TEST(SystemScreen, EachWindowFitsTheAvailableAreaAtTheLargestScaleThatFits) {
    TTempDir dir;
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    TDialogRecorder dialogs;
    TProgram program;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const qreal system = screen->devicePixelRatio();
    std::printf("screen %d x %d, available %d x %d at %d, %d (logical pixels), scale %.3g, platform %s\n",
                screen->geometry().width(), screen->geometry().height(), available.width(), available.height(),
                available.x(), available.y(), system, qPrintable(QGuiApplication::platformName()));
    for (QWidget* window : std::initializer_list<QWidget*>{fKalvores, fDownload, fHelp}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const QSize design = window->size();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kHangMs));
        // The frame comes from the platform once the window is on the screen: fitted again then.
        ASSERT_TRUE(RunUntil([&] { return window->frameGeometry().size() != window->size(); }, kHangMs));
        // A window manager grants a new size a moment after it was asked for.
        const auto settled = [&] {
            const qreal f = LayoutFactor(window);
            return std::abs(window->width() - design.width() * f) <= 2 &&
                   (available.contains(window->frameGeometry()) || f * system <= 1);
        };
        RunUntil(settled, kHangMs);
        const QRect frame = window->frameGeometry();
        const qreal factor = LayoutFactor(window);
        std::printf("%s: frame %d x %d at %d, %d; drawn at %.3f of the design, scale %.3f\n",
                    qPrintable(window->objectName()), frame.width(), frame.height(), frame.x(), frame.y(), factor,
                    factor * system);
        EXPECT_GE(factor * system, std::min<qreal>(1, system) - 1e-9);
        EXPECT_LE(factor, 1);
        EXPECT_GE(frame.top(), available.top());
        EXPECT_GE(frame.left(), available.left());
        if (factor * system > 1 + 1e-9) {
            EXPECT_TRUE(available.contains(frame))
                << frame.width() << " x " << frame.height() << " at " << frame.x() << ", " << frame.y();
        }
        if (factor < 1) {
            // The largest that fits: 2 % larger, it would not.
            EXPECT_TRUE(frame.width() * 1.02 > available.width() || frame.height() * 1.02 > available.height());
        }
        // Within the pixel that a window manager may take off at the screen's edge, where device
        // pixels and logical ones do not round alike.
        EXPECT_NEAR(window->width(), design.width() * factor, 2);
        window->hide();
    }
    EXPECT_TRUE(dialogs.reports.empty());
}

// Only Windows asks a program to declare how it is drawn at each screen's density; elsewhere Qt
// scales each screen itself and the test could not fail, so it is not registered there.
#if defined(Q_OS_WIN)
TEST(SystemScreen, TheProgramIsDrawnAtEachScreensOwnDensity) {
    // Windows' offscreen platform of the tests declares nothing; the Windows platform does.
    if (!PerMonitorDpiAware() && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "no awareness declared by the offscreen platform";
    }
    EXPECT_TRUE(PerMonitorDpiAware());
}
#endif
