// Window tests: the recorded dialogs and a main window built as the program builds it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/numformat.h"
#include "gui/dialogs.h"
#include "event_loop.h"
#include "test_support.h"

class QAction;
class QObject;
class QWidget;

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
    std::vector<QWidget*> parents;  // of each message; none: the active window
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

// Hides `window` as hide() does; on Wayland only once no frame of it is waiting for the
// compositor's word that it was shown. Qt 6.4's Wayland client (Debian 12) lets a window's hide
// destroy the frame's callback while its event thread, which got that word a moment before, is
// destroying it too: the client then aborts in libwayland ("wl_proxy_unref: Assertion
// `proxy->refcount > 0' failed"), at random, the more so on a loaded machine.
void HideWhenNoFrameIsOut(QWidget* window);

}  // namespace testing_support
