// The windows' places on the screen (see placement.h).
#include "placement.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint PlaceInside(QPoint designed, QSize frameSize, const QRect& available) {
    // Up and left just enough for the right and bottom edges, then never past the left and top.
    const int x = std::max(available.left(), std::min(designed.x(), available.right() + 1 - frameSize.width()));
    const int y = std::max(available.top(), std::min(designed.y(), available.bottom() + 1 - frameSize.height()));
    return {x, y};
}

namespace {

QMargins FrameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// A window's frame is known once the window manager has put it on; till then, the frame of
// another window of the program is the best guess.
QMargins LikelyFrameMargins(const QWidget* window) {
    const QMargins own = FrameMargins(window);
    if (!own.isNull()) return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible()) continue;
        const QMargins margins = FrameMargins(other);
        if (!margins.isNull()) return margins;
    }
    return {};
}

// Watches one window's showing and the move that comes with its frame.
class TScreenKeeper final : public QObject {
public:
    TScreenKeeper(QWidget* window, QPoint designed) : QObject(window), m_window(window), m_wanted(designed) {
        window->move(designed);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) return false;
        if (event->type() == QEvent::Show) {
            // The designed place at the first showing; later the place the window had when hidden.
            if (m_shown) m_wanted = m_window->pos();
            m_shown = true;
            m_frameKnown = !FrameMargins(m_window).isNull();
            Fit();
        } else if (event->type() == QEvent::Move && !m_frameKnown && !FrameMargins(m_window).isNull()) {
            // The frame has come: fit again from the place wanted, not from a guess's result.
            m_frameKnown = true;
            Fit();
        }
        return false;
    }

private:
    void Fit() {
        const QSize frameSize = m_window->size().grownBy(LikelyFrameMargins(m_window));
        QScreen* screen = QGuiApplication::screenAt(m_wanted);
        if (screen == nullptr) screen = m_window->screen();
        const QPoint place = PlaceInside(m_wanted, frameSize, screen->availableGeometry());
        if (place != m_window->pos()) m_window->move(place);
    }

    QWidget* m_window;
    QPoint m_wanted;
    bool m_shown = false;
    bool m_frameKnown = false;
};

}  // namespace

void KeepInsideScreen(QWidget* window, QPoint designed) { new TScreenKeeper(window, designed); }

void ShowInFront(QWidget* window) {
    // A window manager may offer minimise even where the title bar asks for no button.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
