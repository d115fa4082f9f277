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
// another shown window of the program is the best guess.
QMargins GuessedFrameMargins(const QWidget* window) {
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible()) continue;
        const QMargins margins = FrameMargins(other);
        if (!margins.isNull()) return margins;
    }
    return {};
}

// Watches one window's showing and hiding, and the first move or paint after its frame has come.
class TScreenKeeper final : public QObject {
public:
    TScreenKeeper(QWidget* window, QPoint designed) : QObject(window), m_window(window), m_wanted(designed) {
        window->move(designed);
        window->installEventFilter(this);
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
                Fit();
                break;
            case QEvent::Move:
            case QEvent::Paint:
                // The frame has come: fit again with its true size, from the place wanted.
                if (!m_frameKnown && !FrameMargins(m_window).isNull()) {
                    m_frameKnown = true;
                    Fit();
                }
                break;
            default: break;
        }
        return false;
    }

private:
    void Fit() {
        const QMargins own = FrameMargins(m_window);
        const QMargins margins = own.isNull() ? GuessedFrameMargins(m_window) : own;
        QScreen* screen = QGuiApplication::screenAt(m_wanted);
        if (screen == nullptr) screen = m_window->screen();
        const QPoint place = PlaceInside(m_wanted, m_window->size().grownBy(margins), screen->availableGeometry());
        if (!own.isNull()) {
            if (place != m_window->pos()) m_window->move(place);  // the frame's corner
        } else if (place != m_wanted) {
            // Without a frame yet, a move places the window's inside: leave room for the frame.
            m_window->move(place + QPoint(margins.left(), margins.top()));
        }
    }

    QWidget* m_window;
    QPoint m_wanted;  // the top-left corner of the frame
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
