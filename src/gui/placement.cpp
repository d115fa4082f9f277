// The windows' places on the screen (see placement.h).
#include "placement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QMargins>
#include <QResizeEvent>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/compositor.h"
#include "scale.h"

QPoint PlaceInside(QPoint designed, QSize frameSize, const QRect& available) {
    // Up and left just enough for the right and bottom edges, then never past the left and top.
    const int x = std::max(available.left(), std::min(designed.x(), available.right() + 1 - frameSize.width()));
    const int y = std::max(available.top(), std::min(designed.y(), available.bottom() + 1 - frameSize.height()));
    return {x, y};
}

namespace {

// What the placement decides, for looking at it on a desktop: QT_LOGGING_RULES="kalvores.placement=true".
Q_LOGGING_CATEGORY(lcPlacement, "kalvores.placement", QtWarningMsg)

// One axis of the placing rule in device pixels: the logical place nearest `designed`, not past
// it, whose device pixel `device(place)` starts a run of `length` inside [`first`, `end`); where
// none does, the first place inside the area.
template <typename F>
int PlaceOnAxis(int designed, int length, int first, int end, qreal dpr, const F& device) {
    // The first logical place whose device pixel is inside the area.
    int least = designed - static_cast<int>(std::ceil((device(designed) - first) / dpr)) - 1;
    while (device(least) < first) ++least;
    while (device(least - 1) >= first) --least;
    int place = designed;
    if (device(place) + length > end) {
        place -= static_cast<int>(std::floor((device(place) + length - end) / dpr));
        while (device(place) + length > end) --place;
    }
    return std::max(least, place);
}

}  // namespace

QPoint PlaceInside(QPoint designed, QSize size, QMargins frame, const QRect& available, const QRect& screen,
                   qreal dpr) {
    const QRect area = DeviceArea(available, screen, dpr);
    const QMargins border = DeviceMargins(frame, dpr);
    const QSize device = DeviceSize(size, dpr);
    const int x = PlaceOnAxis(designed.x(), border.left() + device.width() + border.right(), area.left(),
                              area.left() + area.width(), dpr,
                              [&](int v) { return DevicePosition({v, screen.top()}, screen, dpr).x(); });
    const int y = PlaceOnAxis(designed.y(), border.top() + device.height() + border.bottom(), area.top(),
                              area.top() + area.height(), dpr,
                              [&](int v) { return DevicePosition({screen.left(), v}, screen, dpr).y(); });
    return {x, y};
}

bool FitsInside(QSize size, QMargins frame, const QRect& available, const QRect& screen, qreal dpr) {
    const QRect area = DeviceArea(available, screen, dpr);
    const QMargins border = DeviceMargins(frame, dpr);
    const QPoint corner = DevicePosition(PlaceInside(available.topLeft(), size, frame, available, screen, dpr),
                                         screen, dpr);
    const QSize device = DeviceSize(size, dpr).grownBy(border);
    return corner.x() >= area.left() && corner.y() >= area.top() &&
           corner.x() + device.width() <= area.left() + area.width() &&
           corner.y() + device.height() <= area.top() + area.height();
}

qreal FitInside(qreal guess, const std::function<QSize(qreal)>& sizeAt, QMargins frame, const QRect& available,
                const QRect& screen, qreal dpr) {
    const qreal smallest = dpr > 1 ? 1 / dpr : 1;
    const QRect area = DeviceArea(available, screen, dpr);
    const QMargins border = DeviceMargins(frame, dpr);
    // A corner rounded to a device pixel may cost up to a device pixel less than one logical one.
    const int slack = static_cast<int>(std::ceil(dpr)) - 1;
    qreal factor = guess;
    for (int round = 0; round < 8; ++round) {
        const QSize size = sizeAt(factor);
        if (factor <= smallest || FitsInside(size, frame, available, screen, dpr)) return factor;
        const QSize device = DeviceSize(size, dpr);
        const qreal over =
            std::min(qreal(area.width() - border.left() - border.right() - slack) / device.width(),
                     qreal(area.height() - border.top() - border.bottom() - slack) / device.height());
        factor = std::max(smallest, factor * std::min(over, qreal(0.999)));
    }
    sizeAt(factor);
    return factor;
}

namespace {

QMargins FrameMargins(const QWidget* window) {
    // The platform's own view where the window is on the screen: the widget's may lag behind.
    QMargins margins;
    if (const QWindow* handle = window->windowHandle(); handle != nullptr && handle->isVisible()) {
        margins = handle->frameMargins();
    } else {
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        margins = QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    }
    // While the window manager puts its frame on, the platform may tell a frame that does not
    // hold the window: not known yet.
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return {};
    return margins;
}

// A window's frame is known once the window manager has put it on; till then, the frame of
// another shown window of the program is the best guess.
QMargins GuessedFrameMargins(const QWidget* window) {
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible()) continue;
        const QMargins margins = FrameMargins(other);
        if (!margins.isNull()) return margins;
    }
    return {};
}

// Before any window of the program has a frame, the style's title bar and frame stand for it:
// a guess on the large side, so that the window is not drawn too large at first.
QMargins DefaultFrameMargins(const QWidget* window) {
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return {border, border + window->style()->pixelMetric(QStyle::PM_TitleBarHeight), border, border};
}

constexpr const char* kFactorProperty = "kalvoresLayoutFactor";

// Wayland tells a client no available area (it is the whole screen) and lets it place no window:
// the room asked for is what the compositor tells of the room it gives a window (see
// WaylandRoom; without the frame where the compositor draws it), else the screen less a margin
// for the desktop's panels above and below (GNOME's top bar, weston's panel, a KDE panel or a
// dock); what the compositor then gives is fitted as it comes.
constexpr int kPanelMargin = 48;

// What the compositor told, asked again when Qt's view of the screen changes (its size, its
// scale, a panel).
struct TToldRoom {
    QString screen;
    QRect geometry, available;
    qreal dpr = 0;
    TCompositorRoom room;
};

const TCompositorRoom& CompositorRoom(const QScreen* screen) {
    static TToldRoom told;
    if (told.dpr == 0 || told.screen != screen->name() || told.geometry != screen->geometry() ||
        told.available != screen->availableGeometry() || told.dpr != screen->devicePixelRatio()) {
        told = {screen->name(), screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio(),
                AskCompositor()};
        qCDebug(lcPlacement) << "compositor: bounds" << told.room.boundsWidth << told.room.boundsHeight << "maximised"
                             << told.room.maximisedWidth << told.room.maximisedHeight << "draws frames"
                             << told.room.drawsFrames;
    }
    return told.room;
}

// Whether the room is the compositor's to tell: on Wayland, where Qt's available area is the
// whole screen.
bool AskedOfCompositor(const QScreen* screen) {
    return screen->availableGeometry() == screen->geometry() &&
           QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The compositor draws the windows' frames itself: Qt knows nothing of them, and the room told
// is already without them.
bool FramedByCompositor(const QScreen* screen) {
    return AskedOfCompositor(screen) && CompositorRoom(screen).drawsFrames;
}

QRect Room(const QScreen* screen) {
    const QRect available = screen->availableGeometry();
    if (!AskedOfCompositor(screen)) return available;
    const TCompositorRoom& told = CompositorRoom(screen);
    // The screen's output: by its name, else the only one, else the one at the screen's place.
    const TCompositorOutput* output = nullptr;
    for (const TCompositorOutput& o : told.outputs) {
        if (!o.name.empty() && QString::fromStdString(o.name) == screen->name()) output = &o;
    }
    if (output == nullptr && told.outputs.size() == 1) output = &told.outputs.front();
    for (const TCompositorOutput& o : told.outputs) {
        if (output == nullptr && QPoint(o.x, o.y) == screen->geometry().topLeft()) output = &o;
    }
    const QSize pixels = output != nullptr ? QSize(output->width, output->height) : QSize();
    const int scale = output != nullptr ? output->scale : qRound(screen->devicePixelRatio());
    const QRect room = WaylandRoom(available, scale, pixels, QSize(told.boundsWidth, told.boundsHeight),
                                   QSize(told.maximisedWidth, told.maximisedHeight), kPanelMargin);
    qCDebug(lcPlacement) << "screen" << screen->name() << available << "at" << screen->devicePixelRatio() << "output"
                         << pixels << "scale" << scale << "room" << room;
    return room;
}

// Watches one window's showing and hiding, the first move or paint after its frame has come, and
// its going to another screen.
class TScreenKeeper final : public QObject {
public:
    TScreenKeeper(QWidget* window, QPoint designed, std::function<void()> onScaled)
        : QObject(window), m_window(window), m_wanted(designed), m_scale(window), m_onScaled(std::move(onScaled)) {
        window->move(designed);
        window->installEventFilter(this);
        // A frame may come without any event of the window (no move, no paint): looked for a
        // while after each showing.
        m_frameWait.setInterval(kFrameWaitMs);
        connect(&m_frameWait, &QTimer::timeout, this, [this] {
            FrameCame();
            if (++m_frameTries >= kFrameTries || !m_window->isVisible()) m_frameWait.stop();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) return false;
        switch (event->type()) {
            case QEvent::Hide:
                // Shown again, the window is meant for the place it had, perhaps the user's.
                if (!FrameMargins(m_window).isNull()) m_wanted = m_window->pos();
                break;
            case QEvent::Show:
                m_frameKnown = !FrameMargins(m_window).isNull();
                WatchScreen();
                Rescale();
                Fit();
                if (!m_frameKnown) {
                    m_frameTries = 0;
                    m_frameWait.start();
                }
                break;
            case QEvent::Resize:
                qCDebug(lcPlacement) << m_window->objectName() << "resized to" << static_cast<QResizeEvent*>(event)->size()
                                     << "rescaling" << m_rescaling << "visible" << m_window->isVisible();
                // Another size than the one asked for: the platform clamped or maximised the
                // window, or the user resized it.
                if (!m_rescaling && m_window->isVisible()) Given(static_cast<QResizeEvent*>(event)->size());
                if (!SharpAtItsScreen()) QTimer::singleShot(0, this, &TScreenKeeper::MadeAgainAtItsScreen);
                break;
            case QEvent::Move:
            case QEvent::Paint:
            case QEvent::WindowActivate:
                FrameCame();
                if (!SharpAtItsScreen()) QTimer::singleShot(0, this, &TScreenKeeper::MadeAgainAtItsScreen);
                break;
            default: break;
        }
        return false;
    }

private:
    // Whether the window is drawn at its screen's scale. Qt's Wayland platform (6.4) takes a
    // window's scale from its screen when it makes the window and when the window goes to
    // another screen, not when the screen's own scale changes: the window is then still drawn at
    // the scale it had, and the compositor enlarges that picture, blurred.
    bool SharpAtItsScreen() const {
        const QWindow* handle = m_window->windowHandle();
        if (handle == nullptr || !handle->isVisible() || handle->screen() == nullptr ||
            !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            return true;
        }
        const qreal screen = handle->screen()->devicePixelRatio();
        return std::abs(handle->devicePixelRatio() - screen) < 1e-6 || std::abs(screen - m_madeAgainAt) < 1e-6;
    }

    // The platform's window made again, which takes the screen's scale; shown where it was (a
    // Wayland compositor places it itself). Once for each scale, should the platform keep
    // another one even so.
    void MadeAgainAtItsScreen() {
        if (SharpAtItsScreen()) return;
        QWindow* handle = m_window->windowHandle();
        m_madeAgainAt = handle->screen()->devicePixelRatio();
        qCDebug(lcPlacement) << m_window->objectName() << "drawn at" << handle->devicePixelRatio() << "on a screen at"
                             << m_madeAgainAt << ": made again";
        const bool active = m_window->isActiveWindow();
        m_window->hide();
        handle->destroy();
        m_window->show();
        if (active) m_window->activateWindow();
    }

    // The frame has come: fit again with its true size, from the place wanted.
    void FrameCame() {
        if (m_frameKnown || FrameMargins(m_window).isNull()) return;
        m_frameKnown = true;
        m_frameWait.stop();
        Rescale();
        Fit();
    }

    QMargins Margins() const {
        const QMargins own = FrameMargins(m_window);
        if (!own.isNull()) return own;
        if (FramedByCompositor(Screen())) return {};
        const QMargins guessed = GuessedFrameMargins(m_window);
        return guessed.isNull() ? DefaultFrameMargins(m_window) : guessed;
    }

    // The layout fitted to the size the window was given: smaller than the screen's scale where
    // the size is smaller than asked for, down to the floor where the smallest text stays
    // readable (or the screen's scale if that is below it); back to the screen's scale where the
    // size holds it again.
    void Given(QSize size) {
        if (m_screenFactor == 0) return;  // not fitted to a screen yet
        // Kept while it is smaller than asked for (see Rescale).
        m_given = size.width() < m_asked.width() || size.height() < m_asked.height() ? size : QSize();
        const qreal current = m_scale.Factor();
        if (std::abs(current - m_screenFactor) < 1e-6 && size.width() >= m_asked.width() &&
            size.height() >= m_asked.height()) {
            return;
        }
        const qreal floor = std::min(m_screenFactor, m_scale.ReadableFactor());
        m_scale.FitInto(size, m_screenFactor, floor);
        qCDebug(lcPlacement) << m_window->objectName() << "given" << size << "fitted at" << m_scale.Factor();
        m_window->setProperty(kFactorProperty, m_scale.Factor());
        // Laid out again, whether or not at another factor: the fonts are the design's again.
        if (m_onScaled) m_onScaled();
    }

    QScreen* Screen() const {
        QScreen* screen = QGuiApplication::screenAt(m_wanted);
        return screen != nullptr ? screen : m_window->screen();
    }

    void WatchScreen() {
        QWindow* handle = m_window->windowHandle();
        if (handle == nullptr || handle == m_watched) return;
        m_watched = handle;
        // Both queued: the platform is still at the change that brought them, which would undo
        // a size or place given while it is.
        connect(
            handle, &QWindow::screenChanged, this,
            [this](QScreen* screen) {
                // Moved by the user or by the system to a screen of another size or density:
                // drawn at the scale that fits there, and moved only if it would not fit where
                // it is.
                WatchArea(screen);
                Refit(screen);
            },
            Qt::QueuedConnection);
        WatchArea(handle->screen());
    }

    // A panel that comes or goes, or a screen that changes its size, changes the area.
    void WatchArea(QScreen* screen) {
        disconnect(m_area);
        if (!QGuiApplication::screens().contains(screen)) return;
        m_area = connect(
            screen, &QScreen::availableGeometryChanged, this, [this, screen] { Refit(screen); }, Qt::QueuedConnection);
    }

    void Refit(QScreen* screen) {
        if (!m_window->isVisible() || !QGuiApplication::screens().contains(screen)) return;
        m_given = QSize();  // another screen or area: what the platform gave before holds no more
        m_wanted = m_window->frameGeometry().topLeft();
        Rescale(screen);
        Fit(screen);
    }

    // The largest scale up to the screen's own at which the whole frame fits its available area,
    // to the device pixel.
    void Rescale(QScreen* screen = nullptr) {
        if (screen == nullptr) screen = Screen();
        const QRect available = Room(screen);
        const qreal system = screen->devicePixelRatio();
        const QMargins margins = Margins();
        const qreal guess = FitFactor(m_scale.DesignSize(), margins, available, system);
        if (m_given.isValid() && std::abs(guess - m_screenGuess) < 1e-6) {
            // The platform gave a smaller size than asked for at this same scale, and a window
            // manager that clamped the window once need not tell it again: the size that did not
            // fit is not asked for again, and the layout stays fitted into the size given.
            qCDebug(lcPlacement) << m_window->objectName() << "keeps the size given" << m_given;
            return;
        }
        // A maximised or full-screen window keeps the size the platform gave it (a Wayland
        // compositor takes another size then for an error of the protocol): its layout is
        // fitted into it.
        const bool given = (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
        QSize wanted;
        m_rescaling = true;
        FitInside(
            guess,
            [this, given, &wanted](qreal factor) {
                if (given) {
                    wanted = m_scale.ApplyInside(factor);
                } else {
                    if (std::abs(factor - m_scale.Factor()) > 1e-6) m_scale.Apply(factor);
                    wanted = m_window->size();
                }
                return wanted;
            },
            margins, available, screen->geometry(), system);
        m_rescaling = false;
        m_screenFactor = m_scale.Factor();
        m_asked = wanted;
        m_screenGuess = guess;
        qCDebug(lcPlacement) << m_window->objectName() << "available" << available << "margins" << margins
                             << "system scale" << system << "factor" << m_scale.Factor() << "asked" << wanted;
        if (given) Given(m_window->size());
        m_window->setProperty(kFactorProperty, m_scale.Factor());
        if (m_onScaled) m_onScaled();
    }

    void Fit(QScreen* screen = nullptr) {
        const QMargins own = FrameMargins(m_window);
        const QMargins margins = Margins();
        if (screen == nullptr) screen = Screen();
        const QPoint place = PlaceInside(m_wanted, m_window->size(), margins, Room(screen),
                                         screen->geometry(), screen->devicePixelRatio());
        if (QWindow* handle = m_window->windowHandle(); !own.isNull() && handle != nullptr && handle->isVisible()) {
            // On the screen, the frame's corner as the platform knows the frame now: the widget's
            // may lag behind.
            if (place != handle->framePosition()) handle->setFramePosition(place);
        } else if (!own.isNull()) {
            if (place != m_window->pos()) m_window->move(place);  // the frame's corner
        } else if (place != m_wanted) {
            // Without a frame yet, a move places the window's inside: leave room for the frame.
            m_window->move(place + QPoint(margins.left(), margins.top()));
        }
    }

    QWidget* m_window;
    QPoint m_wanted;  // the top-left corner of the frame
    bool m_rescaling = false;
    qreal m_screenFactor = 0;  // the factor that fits the screen, 0 before the first showing
    QSize m_asked;             // the size asked for at that factor
    QSize m_given;             // the platform's last size smaller than asked for, if any
    qreal m_screenGuess = 0;   // the first guess of the factor for the screen, at the last fit
    bool m_frameKnown = false;
    qreal m_madeAgainAt = 0;  // the screen's scale at which the platform's window was last made again
    TLayoutScale m_scale;
    std::function<void()> m_onScaled;
    QWindow* m_watched = nullptr;
    QMetaObject::Connection m_area;
    static constexpr int kFrameWaitMs = 50;
    static constexpr int kFrameTries = 60;
    QTimer m_frameWait;
    int m_frameTries = 0;
};

}  // namespace

void KeepInsideScreen(QWidget* window, QPoint designed, std::function<void()> onScaled) {
    new TScreenKeeper(window, designed, std::move(onScaled));
}

qreal LayoutFactor(const QWidget* window) {
    const QVariant factor = window->property(kFactorProperty);
    return factor.isValid() ? factor.toReal() : 1;
}

void ShowInFront(QWidget* window) {
    // A window manager may offer minimise even where the title bar asks for no button.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

// The classes of the windows made known so; never freed, as Qt keeps the factory to its end.
QStringList& WindowClasses() {
    static auto* classes = new QStringList;
    return *classes;
}

QAccessibleInterface* WindowInterface(const QString& className, QObject* object) {
    if (!object->isWidgetType() || !WindowClasses().contains(className)) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void KnownAsWindowToScreenReaders(const QWidget* window) {
    static const bool installed = (QAccessible::installFactory(&WindowInterface), true);
    (void)installed;
    const QString className = QString::fromLatin1(window->metaObject()->className());
    if (!WindowClasses().contains(className)) WindowClasses().append(className);
}
