// The download's output as a stream of console lines, and the marker test.
#include "core/console.h"

#include <algorithm>

namespace kalvores {

namespace {

// Bytes of a line kept across a forced break, so that a marker cut by it is still found.
constexpr std::size_t kMarkerCarry = std::max(kSuccessMarker.size(), kFailureMarker.size()) - 1;
// A line may run this many bytes past kMaxLineBytes so as not to break inside a UTF-8 sequence.
constexpr std::size_t kSequenceSlack = 3;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The count of bytes at the end of `s` that begin a UTF-8 sequence still missing its last bytes.
std::size_t UnfinishedSequence(std::string_view s) {
    for (std::size_t k = 1; k <= std::min<std::size_t>(3, s.size()); ++k) {
        const auto c = static_cast<unsigned char>(s[s.size() - k]);
        if ((c & 0xC0) == 0x80) continue;
        const std::size_t length = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > k ? k : 0;
    }
    return 0;
}

}  // namespace

TMarkers TestMarkers(std::string_view text) {
    TMarkers markers;
    markers.success = text.find(kSuccessMarker) != std::string_view::npos;
    markers.finished = markers.success || text.find(kFailureMarker) != std::string_view::npos;
    return markers;
}

void TConsoleWatch::Reset() { *this = TConsoleWatch(); }

void TConsoleWatch::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        // The plain text up to the next line end or zero byte.
        std::size_t plain = 0;
        while (plain < bytes.size() && bytes[plain] != '\n' && bytes[plain] != '\r' && bytes[plain] != '\0') ++plain;
        if (plain > 0) m_afterCr = false;
        std::string_view text = bytes.substr(0, plain);
        while (!text.empty()) {
            std::size_t take = 0;
            if (m_lineShown < kMaxLineBytes) {
                take = std::min(text.size(), kMaxLineBytes - m_lineShown);
            } else {
                while (take < text.size() && m_lineShown + take < kMaxLineBytes + kSequenceSlack &&
                       IsContinuation(text[take])) {
                    ++take;
                }
                if (take == 0) {
                    EndLine(true);
                    continue;
                }
            }
            m_line.append(text.substr(0, take));
            m_pending.append(text.substr(0, take));
            m_lineShown += take;
            m_linePending += take;
            text.remove_prefix(take);
        }
        bytes.remove_prefix(plain);
        if (bytes.empty()) break;

        const char c = bytes.front();
        bytes.remove_prefix(1);
        if (c == '\r') {
            EndLine(false);
            m_afterCr = true;
        } else if (c == '\n') {
            if (!m_afterCr) EndLine(false);
            m_afterCr = false;
        }
        // A zero byte is dropped; it does not end the line.
    }
}

void TConsoleWatch::EndLine(bool forced) {
    const std::size_t lead = forced || m_endLead.empty() ? std::string::npos : m_line.find(m_endLead);
    if (lead != std::string::npos) {
        // The interpreter's report of the script's end: the text before it, if any, is the
        // script's last line, which the console gets; the report itself is cut off.
        if (!m_ended) m_endReport = m_line.substr(lead + m_endLead.size());
        m_ended = true;
        const std::size_t cut = std::min(m_line.size() - lead, m_linePending);
        m_pending.resize(m_pending.size() - cut);
        m_linePending -= cut;
        m_line.resize(lead);
        m_lineShown -= std::min(m_lineShown, cut);
        if (m_lineShown == 0 && m_line.empty()) {
            m_linePending = 0;
            return;  // a line of its own: nothing of it reaches the console
        }
    }
    m_markers.Add(TestMarkers(m_line));
    m_linePending = 0;
    if (forced) {
        m_line.erase(0, m_line.size() - std::min(m_line.size(), kMarkerCarry));
    } else {
        m_line.clear();
    }
    m_lineShown = 0;
    m_pending.push_back('\n');
    // Trimmed in steps of kMaxPendingBytes, so that a flood is not copied over and over.
    if (m_pending.size() > 2 * kMaxPendingBytes) KeepLastLines();
}

void TConsoleWatch::KeepLastLines() {
    if (m_pending.size() <= kMaxPendingBytes) return;
    // From the start of a line; every line is shorter than kMaxPendingBytes, so one begins there.
    const std::size_t lineEnd = m_pending.find('\n', m_pending.size() - kMaxPendingBytes - 1);
    if (lineEnd == std::string::npos) return;
    m_pending.erase(0, lineEnd + 1);
    m_skipped = true;
}

std::size_t TConsoleWatch::HeldBack() const {
    if (m_endLead.empty() || m_linePending == 0) return 0;
    const std::string_view line = m_line;
    std::size_t held = 0;
    if (const std::size_t lead = line.find(m_endLead); lead != std::string_view::npos) {
        held = line.size() - lead;
    } else {
        for (std::size_t k = std::min(m_endLead.size() - 1, line.size()); k > 0; --k) {
            if (line.ends_with(std::string_view(m_endLead).substr(0, k))) {
                held = k;
                break;
            }
        }
    }
    return std::min(held, m_linePending);
}

std::string TConsoleWatch::TakeText(std::size_t maxBytes) {
    KeepLastLines();
    std::string text;
    // The dropped text held the rest of the console's last line: end that line first.
    if (m_skipped && !m_consoleAtLineStart) text.push_back('\n');
    m_skipped = false;
    // The tail that is, or may still become, the interpreter's report is held back even by the
    // last take of an update: an update that ends at a marker may end while the report's line is
    // half read, and what is held is dropped with the rest at the next Reset.
    std::size_t ready = m_pending.size() - std::max(UnfinishedSequence(m_pending), HeldBack());
    if (ready > maxBytes) {
        ready = maxBytes;
        while (ready > 0 && IsContinuation(m_pending[ready])) --ready;
    }
    text.append(m_pending, 0, ready);
    const std::size_t beforeLine = m_pending.size() - m_linePending;
    if (ready > beforeLine) m_linePending -= ready - beforeLine;
    m_pending.erase(0, ready);
    if (!text.empty()) m_consoleAtLineStart = text.back() == '\n';
    return text;
}

}  // namespace kalvores
