#include "sockets.h"

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support::sockets {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

constexpr int kSendWaitMs = 50;
constexpr std::size_t kSendPiece = 64 * 1024;

// A timeout (0) and a failed poll (-1) both count as not ready. A hang-up or socket error counts
// as ready, and the following accept or recv reports it.
bool Wait(TSocket socket, int waitMs) {
    pollfd entry{static_cast<int>(socket), POLLIN, 0};
    return poll(&entry, 1, waitMs) > 0;
}

}  // namespace

TSocket Listen(int& port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return kNoSocket;
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    // Port 0 lets the system choose a free port; getsockname then overwrites address with the real
    // one. The caller's port changes only on success.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(s);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return s;
}

TSocket Accept(TSocket listener, int waitMs) {
    // Waiting first bounds the call: accept on this blocking listener could otherwise wait without
    // limit.
    if (!Wait(listener, waitMs)) return kNoSocket;
    const int s = accept(static_cast<int>(listener), nullptr, nullptr);
    return s < 0 ? kNoSocket : s;
}

TSocket Connect(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return kNoSocket;
    const sockaddr_in address = Loopback(port);
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return kNoSocket;
    }
    return s;
}

bool Readable(TSocket socket, int waitMs) { return Wait(socket, waitMs); }

int Receive(TSocket socket, char* buffer, int size) {
    return static_cast<int>(recv(static_cast<int>(socket), buffer, static_cast<std::size_t>(size), 0));
}

bool SendAll(TSocket socket, const std::string& bytes, const std::atomic<bool>* stopping) {
    for (std::size_t at = 0; at < bytes.size();) {
        if (stopping && *stopping) return false;
        // Sent only when the socket can take bytes (or has failed, which send then says).
        pollfd entry{static_cast<int>(socket), POLLOUT, 0};
        if (poll(&entry, 1, kSendWaitMs) <= 0) continue;
        const std::size_t piece = std::min(bytes.size() - at, kSendPiece);
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that would end the
        // process; MSG_DONTWAIT keeps a full socket from blocking, so stopping is looked at again.
        const ssize_t sent = send(static_cast<int>(socket), bytes.data() + at, piece, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (sent <= 0) return false;
        // A send may take less than the piece, so only the accepted count advances. Taken whole,
        // 150000 bytes go as 65536, 65536 and 18928.
        at += static_cast<std::size_t>(sent);
    }
    return true;
}

void Close(TSocket socket) {
    if (socket != kNoSocket) close(static_cast<int>(socket));
}

}  // namespace testing_support::sockets
