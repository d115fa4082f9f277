#include "local_web.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace testing_support {

namespace {

// Longest single wait on a socket before m_stopping is looked at again.
constexpr int kPollMs = 50;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The request's head, up to its empty line; empty if the client goes away first.
std::string ReadHead(sockets::TSocket client, const std::atomic<bool>& stopping) {
    std::string head;
    char buffer[4096];
    // The size is tested before each read, so the head can pass 65536 by less than one buffer;
    // bytes after the empty line that came in the same read stay in it.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (stopping) return {};
        if (!sockets::Readable(client, kPollMs)) continue;
        const int got = sockets::Receive(client, buffer, sizeof buffer);
        if (got <= 0) return {};
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

TWebRequest Parse(const std::string& head) {
    TWebRequest request;
    const std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t space = line.find(' ');
    request.method = line.substr(0, space);
    if (space != std::string::npos) request.target = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
    for (std::size_t at = lineEnd + 2; at < head.size();) {
        std::size_t end = head.find("\r\n", at);
        // A line end right at the start of a line is the empty line that closes the headers.
        if (end == std::string::npos || end == at) break;
        const std::string header = head.substr(at, end - at);
        const std::size_t colon = header.find(':');
        if (colon != std::string::npos && Lower(header.substr(0, colon)) == "user-agent") {
            request.agent = header.substr(header.find_first_not_of(' ', colon + 1));
        }
        at = end + 2;
    }
    return request;
}

// Content-Length counts the body's bytes, 13 for "no such page\n"; the close header matches
// Handle, which serves one request per connection.
std::string Response(int status, const std::string& reason, const std::string& body, const std::string& location = "") {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + (location.empty() ? std::string() : "\r\nLocation: " + location) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

TLocalWeb::TLocalWeb() {
    m_listener = sockets::Listen(m_port);
    if (Listening()) m_acceptor = std::thread([this] { AcceptLoop(); });
}

TLocalWeb::~TLocalWeb() {
    // The order matters: the acceptor is joined first because it adds to m_workers, and the
    // listener is closed last because the acceptor polls it.
    m_stopping = true;
    m_changed.notify_all();
    if (m_acceptor.joinable()) m_acceptor.join();
    for (std::thread& worker : m_workers) worker.join();
    sockets::Close(m_listener);
}

std::string TLocalWeb::Url(const std::string& path) const { return "http://" + HostAndPort() + path; }
std::string TLocalWeb::HostAndPort() const { return "127.0.0.1:" + std::to_string(m_port); }

void TLocalWeb::Serve(const std::string& path, const std::string& body, int status) {
    std::lock_guard lock(m_mutex);
    // Replaces any earlier answer for the path. The empty reason lets Handle choose "OK" for 200
    // and "Error" for any other status.
    m_answers[path] = {status, body, "", ""};
}

void TLocalWeb::ServeForged(const std::string& path, int status, const std::string& reason, const std::string& location) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = {status, "", reason, location};
}

void TLocalWeb::Hold(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_held.insert(path);
}

void TLocalWeb::Release(const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        m_held.erase(path);
    }
    m_changed.notify_all();
}

void TLocalWeb::ForwardTo(int port) { m_forwardPort = port; }

std::vector<TWebRequest> TLocalWeb::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool TLocalWeb::AwaitRequest(const std::string& target, int waitMs) const {
    std::unique_lock lock(m_mutex);
    // The condition is tested before waiting, so a request that came earlier counts too; false
    // means the time ran out.
    return m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
        return std::any_of(m_requests.begin(), m_requests.end(), [&](const TWebRequest& r) { return r.target == target; });
    });
}

void TLocalWeb::AcceptLoop() {
    while (!m_stopping) {
        const sockets::TSocket client = sockets::Accept(m_listener, kPollMs);
        if (client == sockets::kNoSocket) continue;
        // The socket is captured by value, as each worker owns and closes its own.
        m_workers.emplace_back([this, client] {
            Handle(client);
            sockets::Close(client);
        });
    }
}

void TLocalWeb::Handle(sockets::TSocket client) {
    const std::string head = ReadHead(client, m_stopping);
    if (head.empty()) return;
    const TWebRequest request = Parse(head);
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    // Told before any answer is sent, so a test can await a request whose answer is still held.
    m_changed.notify_all();
    if (m_forwardPort != 0) {
        // No tunnel is offered when forwarding: CONNECT gets 403, and other methods go on as GET.
        sockets::SendAll(client, request.method == "CONNECT" ? Response(403, "Forbidden", "") : Forward(request),
                         &m_stopping);
        return;
    }
    std::string answer;
    {
        // The answer is built whole under the lock, so a later Serve doesn't alter one that is
        // already trickling out.
        std::lock_guard lock(m_mutex);
        const auto found = m_answers.find(request.target);
        if (found == m_answers.end()) {
            answer = Response(404, "Not Found", "no such page\n");
        } else {
            const TAnswer& given = found->second;
            const std::string reason = !given.reason.empty() ? given.reason : given.status == 200 ? "OK" : "Error";
            answer = Response(given.status, reason, given.body, given.location);
        }
    }
    // A held answer trickles, a byte every half second, its last byte kept back until it is let
    // go: the download program sees a slow server, never a stalled one, however long the test
    // takes meanwhile.
    std::size_t sent = 0;
    std::unique_lock lock(m_mutex);
    while (!m_stopping && m_held.count(request.target) != 0) {
        if (sent + 1 < answer.size()) {
            // Sending without the lock keeps a slow client from blocking Release and the other
            // workers.
            lock.unlock();
            if (!sockets::SendAll(client, answer.substr(sent, 1), &m_stopping)) return;
            ++sent;
            lock.lock();
        }
        // Any notification ends this wait early, which only brings the next byte sooner; the loop
        // tests the hold again each time.
        m_changed.wait_for(lock, std::chrono::milliseconds(500));
    }
    lock.unlock();
    sockets::SendAll(client, answer.substr(sent), &m_stopping);
}

// The request to the test's server, by the path of its absolute address, with its user agent;
// that server's whole answer goes back as it came.
std::string TLocalWeb::Forward(const TWebRequest& request) {
    std::string path = request.target;
    if (const std::size_t scheme = path.find("://"); scheme != std::string::npos) {
        const std::size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    const sockets::TSocket origin = sockets::Connect(m_forwardPort);
    if (origin == sockets::kNoSocket) return Response(502, "Bad Gateway", "");
    std::string out = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!request.agent.empty()) out += "User-Agent: " + request.agent + "\r\n";
    sockets::SendAll(origin, out + "\r\n", &m_stopping);
    std::string answer;
    char buffer[4096];
    // The answer isn't parsed: its end is the origin closing the connection, which is why the
    // request asks for that.
    while (!m_stopping) {
        if (!sockets::Readable(origin, kPollMs)) continue;
        const int got = sockets::Receive(origin, buffer, sizeof buffer);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    sockets::Close(origin);
    return answer;
}

}  // namespace testing_support
