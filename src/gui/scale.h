// The windows' size on screens of every pixel density: the scale at which a window's frame fits
// the screen's available area, and the absolute layout of a window drawn at that scale.
#pragma once

#include <QFont>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <vector>

class QHeaderView;
class QTableView;
class QWidget;

// Qt draws every window at the screen's scale `system`. The factor, relative to that scale, at
// which a layout of `client` (logical pixels at the design's size) with a frame of `frame` fits
// inside `available`: 1 where it fits as it is; else the largest that fits, but never so small
// that the layout comes out below the design's size (factor times `system` at least 1). Where
// even the design's size does not fit, that size stays: the factor is 1 / `system` (1 on a
// screen at scale 1).
qreal FitFactor(QSize client, QMargins frame, const QRect& available, qreal system);

// The room of a screen on Wayland, in logical pixels, which is what a window may take there.
// `announced` is the screen as the compositor announces it (Qt's screen geometry), `scale` the
// whole scale it asks clients to draw at and `pixels` its output's current mode. Where the
// announced size does not agree with the pixels at that scale (mutter's layout at a whole scale
// announces 1920 x 1080 at scale 2 for an output of 1920 x 1080, where a window is drawn at
// twice its logical size), the screen is the pixels divided by the scale. The room is then the
// size the compositor suggests for a new window's frame (`bounds`) where that is inside the
// screen, the whole screen included, else the size it gives such a window maximised
// (`maximised`) where that is less than the whole screen, at most the screen, else the screen
// less `margin` above and below for the desktop's panels. A size not told is empty.
QRect WaylandRoom(const QRect& announced, int scale, QSize pixels, QSize bounds, QSize maximised, int margin);

// Device pixels. Qt tells every place and length in logical pixels, each rounded to the nearest
// from the platform's device pixels: at 2.5 a border of 1 device pixel reads as 0, and a screen
// of 1366 at 1.25 as 1093 (1092.8). For a frame to lie inside an area to the device pixel, the
// frame is taken at the most and the area at the least device pixels that what Qt tells may
// stand for; a window's own size and place are what Qt makes of them, rounded to the nearest.

// The device pixels that a length Qt tells as `logical` at `dpr` may stand for, at least and at most.
int LeastDevicePixels(int logical, qreal dpr);
int MostDevicePixels(int logical, qreal dpr);
// A window's frame, `frame` as Qt tells it, at its most in device pixels.
QMargins DeviceMargins(QMargins frame, qreal dpr);
// The device pixels of a window of `size` logical pixels: each length rounded to the nearest.
QSize DeviceSize(QSize size, qreal dpr);
// The device pixel at which a corner asked for at logical `point` on `screen` lands (a screen's
// top-left corner is the same in both units).
QPoint DevicePosition(QPoint point, const QRect& screen, qreal dpr);
// The device pixels certainly inside `available`, an area of `screen` (both as Qt tells them).
QRect DeviceArea(const QRect& available, const QRect& screen, qreal dpr);

// `font`, designed at one size, at `factor` times it (pixel or point size, whichever it has).
QFont ScaledFont(QFont font, qreal factor);

// A window's absolute layout as designed, and the same layout drawn at a factor of it: the
// window's size, every designed control's place, every font set on a control, the tables'
// columns, rows and header. The window's size is taken when this is made, before the window is
// ever shown: a platform may cut a window larger than its screen as soon as it creates it
// (Windows does). The rest is captured once, the first time a factor is applied; each later
// factor starts again from the design, so that nothing drifts.
class TLayoutScale final {
public:
    explicit TLayoutScale(QWidget* window);

    // Draws the window at `factor` times its design (1: the design itself).
    void Apply(qreal factor);
    // Draws the controls at `factor` and leaves the window the size it has: the platform gave it
    // that size. Gives the window's size that the factor asks for.
    QSize ApplyInside(qreal factor);
    // The largest factor, from `largest` down to `smallest`, whose layout fits inside `room` (the
    // size the platform gave the window); drawn at it, the window's size left as it is.
    qreal FitInto(QSize room, qreal largest, qreal smallest);
    // The smallest factor at which the smallest text of the design stays readable
    // (kReadablePixels high: 6 points at 96 dots an inch).
    qreal ReadableFactor();
    static constexpr qreal kReadablePixels = 8;
    qreal Factor() const { return m_factor; }
    // The window's size as designed.
    QSize DesignSize() const { return m_size; }

private:
    struct TPlaced {
        QWidget* widget;
        QRect rect;
    };
    struct TFont {
        QWidget* widget;
        QFont font;
    };
    struct TTable {
        QTableView* table;
        std::vector<int> columns;
        int rowSize, rowMinimum, columnMinimum, headerMinimum, headerMaximum;
    };
    void Capture();
    QSize Layout(qreal factor);
    void FitTable(const TTable& table, qreal factor) const;

    QWidget* m_window;
    bool m_captured = false;
    qreal m_factor = 1;
    QSize m_size, m_minimum, m_maximum;
    int m_menuBar = 0;  // the height of a main window's menu bar, inside its size
    std::vector<TPlaced> m_places;
    std::vector<TFont> m_fonts;
    std::vector<TTable> m_tables;
};
