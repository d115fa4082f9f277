// The few socket calls of the tests' local web server, alike on every system: TCP on the
// loopback only.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace testing_support::sockets {

using TSocket = std::intptr_t;
constexpr TSocket kNoSocket = -1;

// A socket listening on 127.0.0.1, on a free port that `port` receives; kNoSocket on failure.
TSocket Listen(int& port);
// A connection made to `listener` within `waitMs`, or kNoSocket.
TSocket Accept(TSocket listener, int waitMs);
// A connection to 127.0.0.1:`port`, or kNoSocket.
TSocket Connect(int port);
// Whether bytes can be read from `socket` within `waitMs` (its end counts).
bool Readable(TSocket socket, int waitMs);
// Bytes received, 0 at the end, less on an error.
int Receive(TSocket socket, char* buffer, int size);
// Sends all of `bytes`, in pieces as the socket takes them; false when the peer has gone, or
// once `stopping` is set (a client that reads no more never holds the sender for good).
bool SendAll(TSocket socket, const std::string& bytes, const std::atomic<bool>* stopping = nullptr);
void Close(TSocket socket);

}  // namespace testing_support::sockets
