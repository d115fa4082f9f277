#include "sockets.h"

#include <algorithm>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace testing_support::sockets {

namespace {

// Winsock is started once for the process and left running until its end.
void Start() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

SOCKET Raw(TSocket socket) { return static_cast<SOCKET>(socket); }
TSocket Own(SOCKET socket) { return socket == INVALID_SOCKET ? kNoSocket : static_cast<TSocket>(socket); }

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

constexpr int kSendWaitMs = 50;
constexpr std::size_t kSendPiece = 64 * 1024;

bool Wait(TSocket socket, int waitMs) {
    WSAPOLLFD entry{Raw(socket), POLLRDNORM, 0};
    return WSAPoll(&entry, 1, waitMs) > 0;
}

}  // namespace

TSocket Listen(int& port) {
    Start();
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    sockaddr_in address = Loopback(0);
    int size = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        closesocket(s);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return Own(s);
}

TSocket Accept(TSocket listener, int waitMs) {
    if (!Wait(listener, waitMs)) return kNoSocket;
    return Own(accept(Raw(listener), nullptr, nullptr));
}

TSocket Connect(int port) {
    Start();
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    const sockaddr_in address = Loopback(port);
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return kNoSocket;
    }
    return Own(s);
}

bool Readable(TSocket socket, int waitMs) { return Wait(socket, waitMs); }

int Receive(TSocket socket, char* buffer, int size) { return recv(Raw(socket), buffer, size, 0); }

bool SendAll(TSocket socket, const std::string& bytes, const std::atomic<bool>* stopping) {
    // A send that the socket cannot take at once returns: a blocking one waits for a reader that
    // may never come (and under Wine did not fail when the reader went away).
    u_long nonBlocking = 1;
    ioctlsocket(Raw(socket), FIONBIO, &nonBlocking);
    for (std::size_t at = 0; at < bytes.size();) {
        if (stopping && *stopping) return false;
        // Sent only when the socket can take bytes (or has failed, which send then says).
        WSAPOLLFD entry{Raw(socket), POLLWRNORM, 0};
        if (WSAPoll(&entry, 1, kSendWaitMs) <= 0) continue;
        const int piece = static_cast<int>(std::min(bytes.size() - at, kSendPiece));
        const int sent = send(Raw(socket), bytes.data() + at, piece, 0);
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (sent <= 0) return false;
        at += static_cast<std::size_t>(sent);
    }
    return true;
}

void Close(TSocket socket) {
    if (socket != kNoSocket) closesocket(Raw(socket));
}

}  // namespace testing_support::sockets
