// The watch of the download's output: the console text as a stream of lines and the two markers
// by which the download script tells how it went.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kalvores {

inline constexpr std::string_view kSuccessMarker = "successfully downloaded";
inline constexpr std::string_view kFailureMarker = "WGET error";

// The console keeps this many lines; older ones scroll away.
inline constexpr int kConsoleLines = 5000;
// The most text that one timer tick adds to the console, so that a tick stays short.
inline constexpr std::size_t kConsoleBytesPerTick = 4 * 1024;

struct TMarkers {
    bool finished = false;  // one of the two markers was seen
    bool success = false;   // the success marker was seen; it wins over the failure marker

    void Add(TMarkers other) {
        finished = finished || other.finished;
        success = success || other.success;
    }
    bool operator==(const TMarkers&) const = default;
};

// The marker test of a line, byte for byte, anywhere in it. A text of several lines gives the
// same answer as its lines one by one, since neither marker holds a line end.
TMarkers TestMarkers(std::string_view text);

// Turns the bytes that the interpreter writes, read in pieces of any size, into the text that the
// console appends, and tests every completed line for the markers on the way.
//
// The text continues the console's last line, so that a line cut between two reads shows (and is
// tested) whole. Line ends (LF, CR LF or CR) become LF; zero bytes are dropped; a line longer
// than kMaxLineBytes is broken for the console, yet a marker across the break still counts. The
// text waiting to be taken is bounded by kMaxPendingBytes: in a flood its oldest lines are dropped
// before they reach the console, while the markers are still tested on every line. Memory use
// stays bounded whatever is fed.
class TConsoleWatch {
public:
    static constexpr std::size_t kMaxLineBytes = 16 * 1024;
    static constexpr std::size_t kMaxPendingBytes = 256 * 1024;

    // A new update: the half line, the text not yet taken and the markers are forgotten, and the
    // console is taken to be empty.
    void Reset();

    void Feed(std::string_view bytes);

    // The text to append to the console, oldest first, at most `maxBytes` of it (one more for a
    // line end when older text had to be dropped); empty when there is none. It never ends
    // inside a UTF-8 sequence: the rest of the sequence waits for the next take or read.
    std::string TakeText(std::size_t maxBytes = std::string::npos);

    // The markers of the lines completed since Reset.
    TMarkers Markers() const { return m_markers; }

private:
    void EndLine(bool forced);
    void KeepLastLines();

    std::string m_line;           // the current line (after a forced break: from its last bytes on)
    std::size_t m_lineShown = 0;  // bytes of the current line in the console since its last break
    bool m_afterCr = false;       // the last byte was a CR: an LF right after it is the same line end
    std::string m_pending;        // console text not yet taken
    bool m_skipped = false;       // the start of m_pending was dropped to keep it bounded
    bool m_consoleAtLineStart = true;  // the taken text so far ends with a line end (or is empty)
    TMarkers m_markers;
};

}  // namespace kalvores
