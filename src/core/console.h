// The watch of the download's output: the console text as a stream of lines and the two markers
// by which the download script tells how it went.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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

    // The text by which the interpreter reports the end of the script, for this update (Reset
    // forgets it). It is made anew for every update and holds no marker, so no output can
    // forge it: only the interpreter's own line after the script holds it. From it to the end of
    // its line the text never reaches the console (the line itself ends there), so the tail of a
    // line that could still become it is held back, by every take.
    void SetEndLead(std::string lead) { m_endLead = std::move(lead); }
    // Whether a completed line has held the end lead, and what followed it on that line (the
    // script's exit status as the interpreter wrote it).
    bool ScriptEnded() const { return m_ended; }
    const std::string& EndReport() const { return m_endReport; }

private:
    void EndLine(bool forced);
    void KeepLastLines();
    // The bytes at the end of the current line that could begin the end lead.
    std::size_t HeldBack() const;

    std::string m_line;           // the current line (after a forced break: from its last bytes on)
    std::size_t m_lineShown = 0;  // bytes of the current line in the console since its last break
    std::size_t m_linePending = 0;  // bytes of the current line still in m_pending, at its end
    bool m_afterCr = false;       // the last byte was a CR: an LF right after it is the same line end
    std::string m_pending;        // console text not yet taken
    bool m_skipped = false;       // the start of m_pending was dropped to keep it bounded
    bool m_consoleAtLineStart = true;  // the taken text so far ends with a line end (or is empty)
    TMarkers m_markers;
    std::string m_endLead;
    bool m_ended = false;
    std::string m_endReport;
};

}  // namespace kalvores
