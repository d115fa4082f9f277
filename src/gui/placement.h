// Where the windows stand on the screen: their designed place where it fits in the screen's
// available area (without panels), else moved just enough; their scale there (see scale.h);
// showing a window in front; and what a screen reader takes a window for.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <functional>

class QWidget;

// The top-left corner for a window frame of `frameSize` meant to stand at `designed`: `designed`
// itself where the frame fits inside `available`; else moved up and left just enough to fit; and
// where even that cannot fit it (a frame larger than the area), its top-left corner inside the area.
QPoint PlaceInside(QPoint designed, QSize frameSize, const QRect& available);

// The same rule to the device pixel (see DeviceArea in scale.h): the top-left corner, in logical
// pixels, for the frame of a window of `size` with a frame of `frame` (both as Qt tells them)
// on `screen` at `dpr`, such that the frame as the platform draws it lies inside `available`.
QPoint PlaceInside(QPoint designed, QSize size, QMargins frame, const QRect& available, const QRect& screen, qreal dpr);
// Whether there is such a place at all.
bool FitsInside(QSize size, QMargins frame, const QRect& available, const QRect& screen, qreal dpr);

// The factor at which a window's frame fits its screen's available area to the device pixel:
// `guess` (FitFactor's) where it does, else smaller until it does, down to the design's size
// (1 / `dpr`). `sizeAt` draws the window's layout at a factor and gives the window's size: parts
// that do not scale with the layout (a menu bar's margins) and the rounding to device pixels
// may leave it a little larger than the factor says. Ends with the layout drawn at the factor.
qreal FitInside(qreal guess, const std::function<QSize(qreal)>& sizeAt, QMargins frame, const QRect& available,
                const QRect& screen, qreal dpr);

// Puts `window` at its designed place (the top-left corner of its frame), and from then on keeps
// it inside the available area of its screen each time it is shown, once more when the window
// manager has told the size of its frame, and when it has gone to another screen. Each time, the
// window is first drawn at the largest scale at which its frame fits there (FitFactor); then
// `onScaled`, when given, is called each time the window has been laid out again at its scale
// (changed or not), after its controls have taken the design's fonts at that scale.
void KeepInsideScreen(QWidget* window, QPoint designed, std::function<void()> onScaled = {});

// The factor at which `window`'s layout is drawn, relative to the design at Qt's scale (1 until
// it has been shown on a screen too small for that).
qreal LayoutFactor(const QWidget* window);

// Shows `window`, restored if it was minimised, and brings it to the front.
void ShowInFront(QWidget* window);

// Makes a screen reader take `window`, a plain widget shown as a window of its own, for a window:
// Qt gives such a widget the role of a client area, which a reader does not take for a window (on
// Linux it then hears of no activation). Called in the window's constructor, before its controls.
void KnownAsWindowToScreenReaders(const QWidget* window);
