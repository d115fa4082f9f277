// Tests that run Qt's event loop, with windows or without (QtCore only).
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace testing_support {

// Runs the event loop, as the program does, until `done` holds or `ms` have passed. (QTest's
// waits sleep between their rounds of events, which would slow a child's output.)
template <typename F>
bool RunUntil(F done, int ms) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(2);
    loop.exec();
    return done();
}

}  // namespace testing_support
