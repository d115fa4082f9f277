// Requests to end on POSIX systems: SIGTERM and SIGINT through a pipe to the event loop.
#include "platform/stoprequest.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <utility>

namespace {

int g_pipe[2] = {-1, -1};

// All a signal handler may do: one write, which does not block (a full pipe has a request in it).
extern "C" void Requested(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void OnStopRequest(std::function<void(const std::string& name)> stop) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // then the system's default stays
    // Lives as long as the application, which deletes it.
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [stop = std::move(stop)] {
        unsigned char byte = 0;
        while (::read(g_pipe[0], &byte, 1) == 1) stop(byte == SIGINT ? "SIGINT" : "SIGTERM");
    });
    struct sigaction action {};
    action.sa_handler = Requested;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) ::sigaction(signal, &action, nullptr);
}
