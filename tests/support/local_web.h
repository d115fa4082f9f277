// A small web server on the loopback, in threads of the test, for the shipped download scripts
// and real download programs: it answers the paths it is given, can hold an answer back until
// the test lets it go, and records every request it gets. Made a proxy, it forwards every
// request in absolute form to a server of the test, whatever host the address names (so the
// bank's address can name a host that only the proxy knows), and records it; a CONNECT, for an
// https address, is recorded and refused.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sockets.h"

namespace testing_support {

struct TWebRequest {
    std::string method;  // GET, CONNECT
    std::string target;  // as the request line gives it: a path, an absolute address, host:port
    std::string agent;   // its User-Agent, empty without one
};

class TLocalWeb {
public:
    TLocalWeb();
    ~TLocalWeb();
    TLocalWeb(const TLocalWeb&) = delete;
    TLocalWeb& operator=(const TLocalWeb&) = delete;

    bool Listening() const { return m_listener != sockets::kNoSocket; }
    int Port() const { return m_port; }
    // http://127.0.0.1:<port><path>
    std::string Url(const std::string& path) const;
    // "127.0.0.1:<port>", as proxy settings give it.
    std::string HostAndPort() const;

    // `path` answers `body` with `status`; paths not given answer 404.
    void Serve(const std::string& path, const std::string& body, int status = 200);
    // `path` answers `status` with the status text `reason` and, when not empty, a redirect to
    // `location`, both sent as they are: a server that writes what it likes there.
    void ServeForged(const std::string& path, int status, const std::string& reason, const std::string& location = "");
    // Answers of `path` are held back until Release(path): they come a byte every half second
    // meanwhile, their last byte only once let go.
    void Hold(const std::string& path);
    void Release(const std::string& path);
    // A proxy to the server at 127.0.0.1:`port`.
    void ForwardTo(int port);

    std::vector<TWebRequest> Requests() const;
    // Whether a request of `target` came, waiting for it up to `waitMs`.
    bool AwaitRequest(const std::string& target, int waitMs) const;

private:
    struct TAnswer {
        int status;
        std::string body;
        std::string reason;    // empty: "OK" or "Error"
        std::string location;  // empty: no redirect
    };
    void AcceptLoop();
    void Handle(sockets::TSocket client);
    std::string Forward(const TWebRequest& request);

    sockets::TSocket m_listener = sockets::kNoSocket;
    int m_port = 0;
    std::atomic<int> m_forwardPort{0};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, TAnswer> m_answers;
    std::set<std::string> m_held;
    std::vector<TWebRequest> m_requests;
    std::vector<std::thread> m_workers;  // one per connection, joined at the end
    std::thread m_acceptor;
};

}  // namespace testing_support
