// The probe of the start-up measure: at the first paint of the watched window it prints the
// CLOCK_MONOTONIC time and the processor time the process has used so far (all its threads,
// CLOCK_PROCESS_CPUTIME_ID), both in nanoseconds, on one line of standard output, and ends the
// event loop.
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
                    timespec used{};
                    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
                    std::printf("%lld %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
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
