// Window tests: the recorded dialogs and a main window built as the program builds it.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "core/numformat.h"
#include "test_support.h"

class QAction;
class QObject;

namespace testing_support {

// The name that a screen reader gets for a widget, or for a menu item or menu title through the
// menu or menu bar that shows it; "(no interface)" when there is none.
std::string AccessibleName(QObject* object);
std::string AccessibleName(QAction* action);

struct TErrorReport {
    std::string title;
    std::string text;
};

// Installs recorders in the dialog seam while it lives; every dialog answers at once.
class TDialogRecorder {
public:
    TDialogRecorder();
    ~TDialogRecorder();

    std::vector<TMessage> messages;
    std::vector<TErrorReport> reports;
    TReportAnswer answer = TReportAnswer::Ok;
    int aborts = 0;

private:
    TDialogs m_saved;
};

// The three windows created in the program's order, in the current folder; deleted at the end.
class TProgram {
public:
    // Runs FormCreate under the error report, as main does; tests may fix the separators that the
    // user's settings would give.
    explicit TProgram(std::optional<kalvores::TNumberFormat> format = std::nullopt);
    ~TProgram();
};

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
