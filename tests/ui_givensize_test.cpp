// A window given another size than it asked for (the platform clamps it to the screen, or
// maximises it, or the user resizes it): its layout fitted to that size, every control inside and
// the text in proportion, at the density that this run has (ctest runs it at several).
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "gui/mainwindow.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "gui/placement.h"
#include "core/ratefile.h"
#include "gui/scale.h"
#include "ui_mainwindow.h"
#include "ui_consolewindow.h"
#include "ui_helpwindow.h"
#include "ui_support.h"

using namespace testing_support;

namespace {

struct TDesigned {
    QWidget* widget;
    QRect rect;  // as designed
    bool text = true;  // shows a text of its own
};

qreal CellHeight(const QWidget* widget) {
    const QFontMetricsF metrics(widget->font());
    return metrics.ascent() + metrics.descent();
}

// How the window gets its new size.
enum class TGiven { Platform, PlatformThenShownAgain, User, Maximised };

struct TCase {
    const char* name;
    TGiven how;
    qreal width, height;  // times the size the window asked for
};

class GivenSize : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
        program = std::make_unique<TProgram>();
    }

    // Shows `window`, gives it each case's size, and checks the layout against the design.
    void Check(QWidget* window, const std::vector<TDesigned>& controls, bool resizable = true) {
        SCOPED_TRACE(window->objectName().toStdString());
        std::vector<qreal> cells;  // the design's own text heights
        for (const TDesigned& c : controls) cells.push_back(CellHeight(c.widget));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kHangMs));
        const qreal screenFactor = LayoutFactor(window);
        const QSize asked = window->size();
        // As shown: the layout at the screen's factor, whole inside the window.
        for (const TDesigned& d : controls) {
            SCOPED_TRACE(d.widget->objectName().toStdString());
            const QRect rect = d.widget->geometry();
            EXPECT_NEAR(rect.left(), d.rect.left() * screenFactor, 1);
            EXPECT_NEAR(rect.bottom() + 1, (d.rect.bottom() + 1) * screenFactor, 1);
            EXPECT_TRUE(window->rect().contains(QRect(d.widget->mapTo(window, QPoint(0, 0)), rect.size())));
        }
        // A Wayland compositor cannot give a window of fixed size another size (the client keeps
        // its size inside its least and largest), so such a window has only the size it asks for.
        const bool platformSizes = resizable || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        if (!platformSizes) std::printf("%s: fixed, no other size on this platform\n", qPrintable(window->objectName()));
        const TCase cases[] = {
            {"clamped a little by the platform", TGiven::Platform, 0.9, 0.9},
            {"clamped in height", TGiven::Platform, 1, 0.75},
            // Fitted again to the same screen (as when the frame's true size comes): a window
            // manager that clamped the window need not tell the size again, so the size that did
            // not fit is not asked for again and the layout stays fitted.
            {"clamped, then hidden and shown again", TGiven::PlatformThenShownAgain, 1, 0.8},
            {"narrowed by the user", TGiven::User, 0.7, 1},
            {"made much smaller by the user", TGiven::User, 0.5, 0.5},
            {"made larger by the user", TGiven::User, 1.2, 1.1},
            {"maximised", TGiven::Maximised, 0, 0},
        };
        for (const TCase& c : cases) {
            // A fixed border: only the platform may give it another size.
            if (!resizable && (!platformSizes || (c.how != TGiven::Platform && c.how != TGiven::PlatformThenShownAgain))) {
                continue;
            }
            SCOPED_TRACE(c.name);
            QSize size(qRound(asked.width() * c.width), qRound(asked.height() * c.height));
            switch (c.how) {
                case TGiven::Platform: window->windowHandle()->resize(size); break;
                case TGiven::PlatformThenShownAgain:
                    window->windowHandle()->resize(size);
                    ASSERT_TRUE(RunUntil([&] { return window->size() == size; }, kHangMs));
                    HideWhenNoFrameIsOut(window);
                    window->show();
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kHangMs));
                    break;
                case TGiven::User: window->resize(size); break;
                case TGiven::Maximised:
                    window->showMaximized();
                    ASSERT_TRUE(RunUntil([&] { return window->isMaximized(); }, kHangMs));
                    // The platform's size comes a moment after the state.
                    RunUntil([&] { return window->size() != asked; }, kHangMs);
                    size = window->size();
                    break;
            }
            ASSERT_TRUE(RunUntil([&] { return window->size() == size; }, kHangMs))
                << window->width() << " x " << window->height();
            QCoreApplication::processEvents();
            const qreal factor = LayoutFactor(window);
            std::printf("%s %s: %d x %d of %d x %d asked, drawn at %.3f (%.3f on the screen)\n",
                        qPrintable(window->objectName()), c.name, size.width(), size.height(), asked.width(),
                        asked.height(), factor, screenFactor);
            EXPECT_LE(factor, screenFactor + 1e-9);
            // Never below the floor where the smallest text is still readable.
            const qreal floor = std::min(screenFactor, kSmallestFactor);
            EXPECT_GE(factor, floor - 0.02);
            // Where the floor holds the layout, a size too small for it cuts the window.
            const bool roomEnough =
                factor > floor + 0.02 || (size.width() >= asked.width() && size.height() >= asked.height());
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const TDesigned& d = controls[i];
                SCOPED_TRACE(d.widget->objectName().toStdString());
                const QRect rect = d.widget->geometry();
                EXPECT_NEAR(rect.left(), d.rect.left() * factor, 1);
                EXPECT_NEAR(rect.top(), d.rect.top() * factor, 1);
                EXPECT_NEAR(rect.right() + 1, (d.rect.right() + 1) * factor, 1);
                EXPECT_NEAR(rect.bottom() + 1, (d.rect.bottom() + 1) * factor, 1);
                if (roomEnough) {
                    const QRect inWindow(d.widget->mapTo(window, QPoint(0, 0)), rect.size());
                    EXPECT_TRUE(window->rect().contains(inWindow))
                        << inWindow.right() + 1 << ", " << inWindow.bottom() + 1 << " in " << window->width() << " x "
                        << window->height();
                }
                // The text in proportion.
                if (d.text) {
                    EXPECT_NEAR(CellHeight(d.widget), cells[i] * factor, 1.5);
                }
            }
            // The size asked for again: the screen's scale again.
            if (c.how == TGiven::Maximised) {
                // A compositor takes a maximised window's size for its own until it has
                // restored it: asking for another before is an error of the protocol.
                window->showNormal();
                RunUntil([&] { return !window->isMaximized() && window->size() != size; }, kHangMs);
            }
            if (resizable) {
                window->resize(asked);
            } else {
                window->windowHandle()->resize(asked);
            }
            ASSERT_TRUE(RunUntil([&] { return window->size() == asked; }, kHangMs));
            QCoreApplication::processEvents();
            EXPECT_NEAR(LayoutFactor(window), screenFactor, 1e-9);
        }
        HideWhenNoFrameIsOut(window);
    }

    // Below the screen's scale, no further than this: the smallest text of the windows is the
    // application's default font, 8 pixels high at this factor.
    qreal kSmallestFactor = 0;
    TTempDir dir;
    TDialogRecorder dialogs;
    std::unique_ptr<TProgram> program;
};

}  // namespace

TEST_F(GivenSize, TheMainWindowIsFittedToTheSizeItIsGiven) {
    Ui::TfKalvores& ui = fKalvores->Form();
    TLayoutScale probe(fKalvores);
    kSmallestFactor = probe.ReadableFactor();
    Check(fKalvores, {{ui.stTitle, {16, 16, 1112, 24}},
                      {ui.grKalvores1, {16, 56, 546, 430}},
                      {ui.grKalvores2, {582, 56, 546, 430}},
                      {ui.Shape1, {582, 512, 546, 147}, false},
                      {ui.cobDepart, {736, 528, 100, 31}},
                      {ui.cobArrivee, {1012, 528, 100, 31}},
                      {ui.edDepart, {736, 568, 100, 31}},
                      {ui.edArrivee, {1012, 568, 100, 31}},
                      {ui.btCalc, {1010, 616, 100, 31}}});
    EXPECT_TRUE(dialogs.reports.empty());
}

TEST_F(GivenSize, TheHelpWindowAndTheConsoleAreFittedToTheSizeTheyAreGiven) {
    Ui::TfHelp& help = fHelp->Form();
    TLayoutScale probe(fHelp);
    kSmallestFactor = probe.ReadableFactor();
    Check(fHelp, {{help.memoHelp, {10, 10, 1014, 433}}, {help.btClose, {930, 456, 94, 31}}});
    Ui::TfDownload& console = fDownload->Form();
    TLayoutScale probeConsole(fDownload);
    kSmallestFactor = probeConsole.ReadableFactor();
    Check(fDownload, {{console.Label1, {10, 10, 300, 24}},
                      {console.memoCmd, {16, 40, 680, 528}},
                      {console.btClose, {602, 584, 94, 31}}},
          false);
}

// The three windows on whatever platform and screen the run has (under weston, see
// tests/CMakeLists.txt): each shows whole in the size it gets, its text in proportion.
TEST(GivenSizeOnThisPlatform, EachWindowShowsWholeInTheSizeItGets) {
    TTempDir dir;
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    TDialogRecorder dialogs;
    TProgram program;
    QScreen* screen = QGuiApplication::primaryScreen();
    std::printf("platform %s, screen %d x %d at %.2f\n", qPrintable(QGuiApplication::platformName()),
                screen->geometry().width(), screen->geometry().height(), screen->devicePixelRatio());
    Ui::TfKalvores& ui = fKalvores->Form();
    Ui::TfDownload& console = fDownload->Form();
    Ui::TfHelp& help = fHelp->Form();
    const std::vector<std::pair<QWidget*, std::vector<QWidget*>>> windows = {
        {fKalvores, {ui.stTitle, ui.grKalvores1, ui.grKalvores2, ui.Shape1, ui.cobDepart, ui.cobArrivee, ui.edDepart,
                     ui.edArrivee, ui.btCalc}},
        {fDownload, {console.Label1, console.memoCmd, console.btClose}},
        {fHelp, {help.memoHelp, help.btClose}}};
    for (const auto& [window, controls] : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        const QFont designFont = controls.front()->font();
        const qreal designCell = CellHeight(controls.front());
        TLayoutScale probe(window);
        const qreal readable = probe.ReadableFactor();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kHangMs));
        const auto whole = [&] {
            for (QWidget* c : controls) {
                if (!window->rect().contains(QRect(c->mapTo(window, QPoint(0, 0)), c->size()))) return false;
            }
            return true;
        };
        // The compositor gives its size a moment after the window is shown.
        const bool shown = RunUntil(whole, kHangMs);
        const qreal factor = LayoutFactor(window);
        std::printf("%s: %d x %d, drawn at %.3f\n", qPrintable(window->objectName()), window->width(),
                    window->height(), factor);
        EXPECT_TRUE(shown) << window->width() << " x " << window->height();
        EXPECT_GE(factor, std::min(readable, 1 / std::max<qreal>(1, screen->devicePixelRatio())) - 0.02);
        EXPECT_NEAR(CellHeight(controls.front()), designCell * factor, 1.5) << designFont.toString().toStdString();
        HideWhenNoFrameIsOut(window);
    }
    EXPECT_TRUE(dialogs.reports.empty());
}
