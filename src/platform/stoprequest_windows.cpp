// Requests to end on Windows: the console's control events, handed to the event loop.
#include "platform/stoprequest.h"

#include <windows.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

#include "core/texts.h"

namespace {

std::function<void(const std::string&)>* g_stop = nullptr;

// Called on a thread of its own. Ctrl+C and Ctrl+Break are then the program's to handle; after
// the other events the system ends the process once this returns (or after its own time-out),
// so it waits a little for the program to end by itself.
BOOL WINAPI Requested(DWORD event) {
    const char* name = nullptr;
    switch (event) {
        case CTRL_C_EVENT: name = kalvores::kStopCtrlC; break;
        case CTRL_BREAK_EVENT: name = kalvores::kStopCtrlBreak; break;
        case CTRL_CLOSE_EVENT: name = kalvores::kStopConsoleClosed; break;
        case CTRL_LOGOFF_EVENT: name = kalvores::kStopLogoff; break;
        case CTRL_SHUTDOWN_EVENT: name = kalvores::kStopShutdown; break;
        default: return FALSE;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || g_stop == nullptr) return FALSE;
    const std::string text = name;
    QMetaObject::invokeMethod(application, [text] { (*g_stop)(text); }, Qt::QueuedConnection);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(5000);
    return TRUE;
}

}  // namespace

void OnStopRequest(std::function<void(const std::string& name)> stop) {
    g_stop = new std::function<void(const std::string&)>(std::move(stop));  // lives with the program
    SetConsoleCtrlHandler(Requested, TRUE);
}
