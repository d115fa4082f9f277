// Every window inside the screen's available area to the device pixel: the fitting and placing
// rules over a grid of screens, densities, panels and window frames, with the rounding that Qt
// and the platform put a window through; then the real windows on a few screens of the offscreen
// platform (ctest gives each its own entry, see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/mainwindow.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "gui/placement.h"
#include "core/ratefile.h"
#include "gui/scale.h"
#include "ui_support.h"

using namespace testing_support;

namespace {

// The platform works in device pixels; Qt tells each place and length divided by the scale and
// rounded to the nearest, a half up.
int Told(int device, qreal scale) { return qRound(device * (1 / scale)); }
QRect Told(const QRect& device, qreal scale) {
    return {Told(device.x(), scale), Told(device.y(), scale), Told(device.width(), scale),
            Told(device.height(), scale)};
}
QMargins Told(const QMargins& device, qreal scale) {
    return {Told(device.left(), scale), Told(device.top(), scale), Told(device.right(), scale),
            Told(device.bottom(), scale)};
}

// Where the platform draws the frame of a window whose frame Qt puts at logical `corner`, its
// inside of logical `size`: each multiplied by the scale and rounded to the nearest; the window
// manager's border, in device pixels, around it.
QRect DrawnFrame(QPoint corner, QSize size, const QMargins& border, qreal scale) {
    return {qRound(corner.x() * scale), qRound(corner.y() * scale),
            qRound(size.width() * scale) + border.left() + border.right(),
            qRound(size.height() * scale) + border.top() + border.bottom()};
}

bool Inside(const QRect& frame, const QRect& area) {
    return frame.left() >= area.left() && frame.top() >= area.top() && frame.right() <= area.right() &&
           frame.bottom() <= area.bottom();
}

struct TWindow {
    QWidget* widget;
    QPoint designed;
};

}  // namespace

TEST(DevicePixels, TheLeastAndMostThatALengthToldByQtStandsFor) {
    // Every length from 0 to 4000 device pixels at every scale: told as Qt tells it, it lies
    // between the least and the most, and each bound is itself told so.
    for (int quarter = 4; quarter <= 12; ++quarter) {
        const qreal scale = quarter / 4.0;
        SCOPED_TRACE(scale);
        for (int device = 0; device <= 4000; ++device) {
            const int told = Told(device, scale);
            ASSERT_LE(LeastDevicePixels(told, scale), device) << device;
            ASSERT_GE(MostDevicePixels(told, scale), device) << device;
            ASSERT_EQ(Told(LeastDevicePixels(told, scale), scale), told) << device;
            ASSERT_EQ(Told(MostDevicePixels(told, scale), scale), told) << device;
        }
    }
    // A border of 1 device pixel at 2.5 reads as 0; 1366 at 1.25 as 1093.
    EXPECT_EQ(DeviceMargins({0, 8, 0, 2}, 2.5), QMargins(1, 21, 1, 6));
    EXPECT_EQ(DeviceArea({0, 0, 1093, 547}, {0, 0, 1093, 614}, 1.25), QRect(0, 0, 1366, 684));
    EXPECT_EQ(DeviceArea({0, 0, 1200, 752}, {0, 0, 1200, 800}, 1), QRect(0, 0, 1200, 752));
}

// The three windows' real layouts drawn at the factor each screen calls for, on a grid of
// screens from 1280 x 800 to 3840 x 2160 at every scale from 1 to 3 by quarters, with a panel of
// 48 logical pixels below or above, and window frames of several window managers: the frame as
// the platform draws it lies inside the available area, to the device pixel, at the largest
// factor that does so.
TEST(DevicePixels, EveryWindowFitsInsideTheAvailableAreaOnEveryScreen) {
    TTempDir dir;
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    TDialogRecorder dialogs;
    TProgram program;
    const std::vector<TWindow> windows = {{fKalvores, {59, 9}}, {fDownload, {687, 156}}, {fHelp, {249, 143}}};
    std::vector<std::unique_ptr<TLayoutScale>> layouts;
    for (const TWindow& w : windows) layouts.push_back(std::make_unique<TLayoutScale>(w.widget));

    const int widths[] = {1280, 1366, 1440, 1536, 1600, 1680, 1920, 2048, 2160, 2256, 2560, 2736, 2880, 3000,
                          3200, 3440, 3840};
    const int heights[] = {800, 864, 900, 1024, 1050, 1080, 1200, 1440, 1504, 1600, 1800, 1824, 2000, 2160};
    struct TBorder {
        const char* name;
        QMargins (*device)(qreal scale);  // the window manager's frame at a scale, in device pixels
    };
    const TBorder borders[] = {
        {"none", [](qreal) { return QMargins(); }},
        {"the offscreen platform's", [](qreal) { return QMargins(2, 2, 2, 2); }},
        {"openbox", [](qreal) { return QMargins(1, 20, 1, 5); }},
        {"drawn at the scale", [](qreal s) { return QMargins(qRound(s), qRound(31 * s), qRound(s), qRound(s)); }},
    };
    int screens = 0, fits = 0;
    for (int width : widths) {
        for (int height : heights) {
            if (height > width * 4 / 5 || height < width * 9 / 21) continue;  // from 5:4 to 21:9
            for (int quarter = 4; quarter <= 12; ++quarter) {
                const qreal scale = quarter / 4.0;
                const QRect deviceScreen(0, 0, width, height);
                const QRect screen = Told(deviceScreen, scale);
                if (screen.width() < 800) continue;  // no desktop draws a screen smaller
                ++screens;
                const int panel = qRound(48 * scale);
                for (bool below : {true, false}) {
                    const QRect deviceArea = deviceScreen.adjusted(0, below ? 0 : panel, 0, below ? -panel : 0);
                    const QRect available = Told(deviceArea, scale);
                    for (const TBorder& b : borders) {
                        const QMargins border = b.device(scale);
                        const QMargins frame = Told(border, scale);
                        for (std::size_t i = 0; i < windows.size(); ++i) {
                            TLayoutScale& layout = *layouts[i];
                            const auto sizeAt = [&](qreal f) {
                                layout.Apply(f);
                                return windows[i].widget->size();
                            };
                            const qreal factor = FitInside(FitFactor(layout.DesignSize(), frame, available, scale),
                                                           sizeAt, frame, available, screen, scale);
                            const QSize size = windows[i].widget->size();
                            const QPoint corner =
                                PlaceInside(windows[i].designed, size, frame, available, screen, scale);
                            const QRect drawn = DrawnFrame(corner, size, border, scale);
                            ++fits;
                            const auto trace = [&] {
                                return windows[i].widget->objectName().toStdString() + " on " +
                                       std::to_string(width) + " x " + std::to_string(height) + " at " +
                                       std::to_string(scale) + (below ? ", panel below" : ", panel above") +
                                       ", frame " + b.name + ": drawn at " + std::to_string(drawn.x()) + ", " +
                                       std::to_string(drawn.y()) + ", " + std::to_string(drawn.width()) + " x " +
                                       std::to_string(drawn.height()) + ", factor " + std::to_string(factor);
                            };
                            const bool designTooLarge = factor * scale <= 1 + 1e-9 && !Inside(drawn, deviceArea);
                            if (designTooLarge) {
                                // Only the design itself may be too large: then its top-left corner
                                // shows, and no scale larger than the design's is used.
                                ASSERT_GE(drawn.left(), deviceArea.left()) << trace();
                                ASSERT_GE(drawn.top(), deviceArea.top()) << trace();
                                ASSERT_NEAR(factor * scale, 1, 1e-9) << trace();
                                continue;
                            }
                            ASSERT_TRUE(Inside(drawn, deviceArea)) << trace();
                            ASSERT_LE(factor, 1) << trace();
                            if (factor < 1) {
                                // The largest that fits: 2 % larger, it would not.
                                const QSize larger = sizeAt(factor * 1.02);
                                const QRect drawnLarger = DrawnFrame({}, larger, border, scale);
                                ASSERT_TRUE(drawnLarger.width() > deviceArea.width() ||
                                            drawnLarger.height() > deviceArea.height())
                                    << trace();
                            }
                        }
                    }
                }
            }
        }
    }
    for (auto& layout : layouts) layout->Apply(1);
    std::printf("%d screens, %d windows fitted\n", screens, fits);
    EXPECT_GT(screens, 100);
}

namespace {

// The device pixels of this run's screen, as ctest gives them (the offscreen platform tells only
// logical ones); the offscreen platform's border of 2 device pixels all round each window.
QSize DeviceScreen() {
    const char* size = std::getenv("KALVORES_DEVICE_SCREEN");
    int width = 0, height = 0;
    if (size == nullptr || std::sscanf(size, "%dx%d", &width, &height) != 2) return {};
    return {width, height};
}
const QMargins kOffscreenBorder(2, 2, 2, 2);

}  // namespace

// The three real windows on this run's screen: each frame, as the platform draws it, inside.
TEST(DevicePixelsOnScreen, EachWindowLiesInsideTheScreenToTheDevicePixel) {
    const QSize device = DeviceScreen();
    if (device.isEmpty()) GTEST_SKIP() << "run by the entries of ctest that give KALVORES_DEVICE_SCREEN";
    TTempDir dir;
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    TDialogRecorder dialogs;
    TProgram program;
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QRect area(QPoint(0, 0), device);
    for (QWidget* window : std::initializer_list<QWidget*>{fKalvores, fDownload, fHelp}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kHangMs));
        // The frame's corner and the inside as the platform has them: what Qt told it, each
        // length multiplied by the scale and rounded to the nearest.
        const QRect client = window->geometry();
        const QRect inside(qRound(client.x() * scale), qRound(client.y() * scale), qRound(client.width() * scale),
                           qRound(client.height() * scale));
        const QRect frame = inside.marginsAdded(kOffscreenBorder);
        std::printf("%s at %.2f: frame %d, %d to %d, %d (device pixels) on %d x %d, factor %.4f\n",
                    qPrintable(window->objectName()), scale, frame.left(), frame.top(), frame.right() + 1,
                    frame.bottom() + 1, device.width(), device.height(), LayoutFactor(window));
        EXPECT_GE(frame.left(), area.left());
        EXPECT_GE(frame.top(), area.top());
        // Only a window too large at the design's own size may go past the right or bottom edge.
        if (frame.width() > area.width() || frame.height() > area.height()) {
            EXPECT_NEAR(LayoutFactor(window) * scale, 1, 1e-9);
            continue;
        }
        EXPECT_TRUE(Inside(frame, area)) << frame.left() << ", " << frame.top() << " to " << frame.right() + 1 << ", "
                                         << frame.bottom() + 1;
    }
    EXPECT_TRUE(dialogs.reports.empty());
}
