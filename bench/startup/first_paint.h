// The probe of the start-up measure: at the first paint of the watched window it prints the
// CLOCK_MONOTONIC time in nanoseconds on standard output and ends the event loop.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <cstdio>
#include <ctime>

class TFirstPaintProbe final : public QObject {
public:
    // Watches `window`, whose first paint ends the measure.
    void Watch(QObject* window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The window's children paint after it and the whole picture then goes to the screen
            // in the same pass; a queued call runs once that pass is over.
            QMetaObject::invokeMethod(
                this,
                [] {
                    timespec now{};
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
