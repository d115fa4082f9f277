// The download output watch: lines across reads, line ends, zero bytes, the markers, bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "printers.h"

using kalvores::TConsoleWatch;
using kalvores::TestMarkers;
using kalvores::TMarkers;

namespace {

// Feeds byte chunks to a TConsoleWatch and compares the text that TakeText hands back, and the
// markers and end report read from the watch, with tables of expected values. A case builds its
// own watch, because text not yet taken, an open line and markers found earlier all carry over
// from one Feed to the next. Takes are made between reads, or held back on purpose, since the
// moment of a take decides what can already be shown. The first TMarkers field is set by either
// marker text and the second by the success text only, so success is {true, true}.
constexpr TMarkers kNone{false, false};
constexpr TMarkers kFailure{true, false};
constexpr TMarkers kSuccess{true, true};

// Makes control and non-ASCII bytes visible in failure messages: byte 0xC3 becomes \xc3. The loop
// variable is unsigned because a negative char shifted right by 4 would index outside the digit
// string.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // The line ends are tested before the range check, which would otherwise print them as
        // \x0a and \x0d.
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 32 || c >= 127) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else out += static_cast<char>(c);
    }
    return out;
}

// Splits at '\n' and drops it. The list starts with one empty line, so back() is valid from the
// first byte and a final '\n' leaves an empty last element: "a\n" gives {"a", ""}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

// Pins an exact, case-sensitive match with a single blank between the words; a doubled blank, a
// tab or a line end there is no match. When both texts occur, success wins whichever comes first.
TEST(TestMarkers, MatchesEitherTextExactlyAnywhere) {
    struct TCase {
        std::string text;
        TMarkers expected;
    };
    const std::vector<TCase> cases = {
        {"", kNone},
        {"WGET error", kFailure},
        {"--12:00-- WGET error: 404 Not Found", kFailure},
        {"xxWGET errorxx", kFailure},
        {"wget error", kNone},
        {"WGET  error", kNone},
        {"WGET\terror", kNone},
        {"kalvores.tmp successfully downloaded", kSuccess},
        {"Successfully downloaded", kNone},
        {"successfully Downloaded", kNone},
        {"successfully  downloaded", kNone},
        {"successfully\ndownloaded", kNone},
        {"WGET error then successfully downloaded", kSuccess},
        {"successfully downloaded\nWGET error", kSuccess},
        {"first\nWGET error\nlast", kFailure},
    };
    for (const TCase& c : cases) EXPECT_EQ(TestMarkers(c.text), c.expected) << Printable(c.text);
}

// Each chunk is fed as one read, then the console text is taken, as a timer tick does.
TEST(TConsoleWatch, TurnsReadsIntoConsoleLines) {
    // reads and takes run in parallel: takes[i] is what one TakeText gives right after reads[i].
    struct TCase {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> takes;  // the text taken after each read
        TMarkers markers;
    };
    using namespace std::string_literals;
    // Inputs holding a zero byte need the s suffix, since a plain literal would end at that byte
    // when turned into a string. A CR is shown as a line end at once, so in "a\r" then "\nb\n" the
    // LF that opens the second read must be swallowed: "a\n", then "b\n". The start of a UTF-8
    // sequence is held back instead: "R\xC3" gives only "R", and the 0xC3 comes with the next
    // take.
    const std::vector<TCase> cases = {
        {"one line", {"abc\n"}, {"abc\n"}, kNone},
        {"a read ending inside a line is continued by the next", {"Resolving ", "host... done\n"},
         {"Resolving ", "host... done\n"}, kNone},
        {"a marker cut between two reads", {"kalvores.tmp success", "fully downloaded\n"},
         {"kalvores.tmp success", "fully downloaded\n"}, kSuccess},
        {"a marker cut in three", {"WG", "ET er", "ror\n"}, {"WG", "ET er", "ror\n"}, kFailure},
        {"a half line is shown; its test waits for its end", {"successfully downloaded"},
         {"successfully downloaded"}, kNone},
        {"CR LF", {"a\r\nb\r\n"}, {"a\nb\n"}, kNone},
        {"CR LF cut between reads", {"a\r", "\nb\n"}, {"a\n", "b\n"}, kNone},
        {"a lone CR ends a line", {"a\rb\n"}, {"a\nb\n"}, kNone},
        {"empty lines", {"\n\r\n\n"}, {"\n\n\n"}, kNone},
        {"a zero byte is dropped, the rest kept", {"abc\0def WGET error\n"s}, {"abcdef WGET error\n"}, kFailure},
        {"a zero byte inside a marker", {"WGET\0 error\n"s}, {"WGET error\n"}, kFailure},
        {"a read of zero bytes only", {"ab", "\0\0"s, "c\n"}, {"ab", "", "c\n"}, kNone},
        {"the success text with a capital", {"Successfully downloaded\n"}, {"Successfully downloaded\n"}, kNone},
        {"both markers: success", {"WGET error\n", "successfully downloaded\n"},
         {"WGET error\n", "successfully downloaded\n"}, kSuccess},
        {"failure only", {"Connecting... failed.\nWGET error\n"}, {"Connecting... failed.\nWGET error\n"}, kFailure},
        {"a UTF-8 sequence cut between reads waits for its end", {"R\xC3", "\xA9sultat\n"}, {"R", "\xC3\xA9sultat\n"},
         kNone},
        {"a three-byte sequence cut twice", {"\xE2", "\x82", "\xAC\n"}, {"", "", "\xE2\x82\xAC\n"}, kNone},
        {"an invalid byte is shown as it is", {"a\xFF"}, {"a\xFF"}, kNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConsoleWatch watch;
        // Stops before takes[i] could be read past its end when a table row is uneven.
        ASSERT_EQ(c.reads.size(), c.takes.size());
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            watch.Feed(c.reads[i]);
            EXPECT_EQ(Printable(watch.TakeText()), Printable(c.takes[i])) << "after read " << i;
        }
        // Checked after the last read only, so a marker found in an early line must still be set
        // here.
        EXPECT_EQ(watch.Markers(), c.markers);
    }
}

TEST(TConsoleWatch, ResetForgetsTheFormerUpdate) {
    TConsoleWatch watch;
    // Leaves three kinds of state behind at once: a marker found, text not taken and an open line.
    // Reset has to clear them all, or "ne\n" would come out joined to "half a li".
    watch.Feed("WGET error\nhalf a li");
    watch.Reset();
    EXPECT_EQ(watch.Markers(), kNone);
    EXPECT_EQ(watch.TakeText(), "");
    watch.Feed("ne\n");
    EXPECT_EQ(watch.TakeText(), "ne\n");
    EXPECT_EQ(watch.Markers(), kNone);
}

// Breaking a long line is a matter of display: the marker must be found even though the shown text
// has a line end in the middle of it.
TEST(TConsoleWatch, BreaksLongLinesYetFindsAMarkerAcrossTheBreak) {
    struct TCase {
        const char* name;
        std::size_t before;  // bytes of 'x' before the marker
    };
    const std::size_t max = TConsoleWatch::kMaxLineBytes;
    // The marker is 23 bytes long. With max - 5 bytes before it, a break at max leaves "succe" on
    // the first line and 18 bytes on the next; with 3 * max - 10, the third break falls after its
    // first 10 bytes.
    const std::vector<TCase> cases = {
        {"marker across the first break", max - 5},
        {"marker right after a break", max},
        {"marker across a later break", 3 * max - 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = std::string(c.before, 'x') + "successfully downloaded\n";
        TConsoleWatch watch;
        std::string text;
        // Reads of an odd size, so that the breaks do not fall at read ends.
        for (std::size_t at = 0; at < input.size(); at += 4001) {
            // substr shortens the last read to what remains, so no separate case is needed for the
            // tail.
            watch.Feed(std::string_view(input).substr(at, 4001));
            text += watch.TakeText();
        }
        EXPECT_EQ(watch.Markers(), kSuccess);
        std::string joined;
        for (const std::string& line : Lines(text)) {
            EXPECT_LE(line.size(), max);
            joined += line;
        }
        // Lines took out the inserted breaks and the final line end, so putting one "\n" back must
        // give the input again: no byte lost or doubled.
        EXPECT_EQ(joined + "\n", input);
    }
}

// The three-byte euro sign starts at the last place of a full line. The line is allowed to run
// over to finish it, so lines[0] is max + 2 bytes long.
TEST(TConsoleWatch, DoesNotBreakALongLineInsideAUtf8Sequence) {
    const std::size_t max = TConsoleWatch::kMaxLineBytes;
    const std::string input = std::string(max - 1, 'x') + "\xE2\x82\xAC" + "end\n";
    // One-byte reads cut the sequence after each of its bytes, while the read of the whole input
    // never cuts it.
    for (std::size_t readSize : {std::size_t{1}, std::size_t{1000}, input.size()}) {
        SCOPED_TRACE(readSize);
        TConsoleWatch watch;
        std::string text;
        for (std::size_t at = 0; at < input.size(); at += readSize) {
            watch.Feed(std::string_view(input).substr(at, readSize));
            text += watch.TakeText();
        }
        const std::vector<std::string> lines = Lines(text);
        // The long line, "end", and the empty element after the final line end.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::string(max - 1, 'x') + "\xE2\x82\xAC");
        EXPECT_EQ(lines[1], "end");
    }
}

// Bounded takes give the text in order, in pieces that never cut a UTF-8 sequence.
TEST(TConsoleWatch, TakesTheTextInBoundedPiecesInOrder) {
    std::string input;
    // Multiples of 7 get no line end and run into the next entry, so pieces meet multi-byte
    // characters at varying offsets and lines of different lengths.
    for (int i = 0; i < 300; ++i) input += "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC" + std::to_string(i) + (i % 7 ? "\n" : "");
    // A UTF-8 sequence has at most 4 bytes, so a limit of 4 still has room for any one of them.
    // The first piece can then hold "ét" at most, 3 bytes, as the next é would make 5.
    for (std::size_t maxBytes : {std::size_t{4}, std::size_t{5}, std::size_t{1000}}) {
        SCOPED_TRACE(maxBytes);
        TConsoleWatch watch;
        watch.Feed(input);
        std::string text;
        // An empty piece ends the loop; if one came too early, the comparison with the input below
        // would fail.
        for (std::string piece = watch.TakeText(maxBytes); !piece.empty(); piece = watch.TakeText(maxBytes)) {
            ASSERT_LE(piece.size(), maxBytes);
            // Continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 is 0x80. A piece starting
            // with one means that the piece before it was cut inside a sequence.
            ASSERT_FALSE((static_cast<unsigned char>(piece.front()) & 0xC0) == 0x80) << Printable(piece);
            text += piece;
        }
        EXPECT_EQ(text, input);
    }
}

// A flood fed without a take in between: only its last lines reach the console, from the start
// of a line, and a marker early in the flood still counts.
TEST(TConsoleWatch, BoundsTheTextOfAFloodAndKeepsItsMarkers) {
    struct TCase {
        const char* name;
        std::string shownBefore;  // text taken before the flood
        std::string expectedStart;
    };
    // With "half" already on the console, the kept lines would be glued to it, so the text starts
    // with a line end of its own.
    const std::vector<TCase> cases = {
        {"console at a line start", "first\n", ""},
        {"console in a half line: that line is ended", "half", "\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConsoleWatch watch;
        watch.Feed(c.shownBefore);
        ASSERT_EQ(watch.TakeText(), c.shownBefore);
        // The marker goes in ahead of the flood, so its text is dropped long before the take.
        watch.Feed("\nWGET error\n");
        std::string chunk;
        // One chunk is 136,890 bytes, so the loop below feeds 74 of them, 10,129,860 bytes, with
        // no take between.
        for (int i = 0; i < 6000; ++i) chunk += "line " + std::to_string(i) + " of the flood\n";
        std::size_t fed = 0;
        while (fed < 10'000'000) {
            watch.Feed(chunk);
            fed += chunk.size();
        }
        watch.Feed("last line\n");
        const std::string text = watch.TakeText();
        // The extra byte is the line end put in front when the console stands in a half line.
        EXPECT_LE(text.size(), TConsoleWatch::kMaxPendingBytes + 1);
        // Guards against a bound that throws away far more than it has to.
        EXPECT_GT(text.size(), TConsoleWatch::kMaxPendingBytes / 2);
        ASSERT_EQ(text.substr(0, c.expectedStart.size()), c.expectedStart);
        // The kept text must begin at the start of a flood line, not somewhere inside one.
        EXPECT_EQ(text.substr(c.expectedStart.size(), 5), "line ");
        EXPECT_EQ(text.substr(text.size() - 10), "last line\n");
        EXPECT_EQ(watch.Markers(), kFailure);
        EXPECT_EQ(watch.TakeText(), "");
    }
}

// The interpreter's report of the script's end: seen only as a whole line part holding the lead,
// never shown, whatever the reads cut; text that only begins like it is shown once it is clear.
TEST(TConsoleWatch, TheEndReportIsSeenAndNeverShown) {
    const std::string lead = "kalvores-end-0123456789abcdef";
    struct TCase {
        const char* name;
        std::vector<std::string> reads;
        std::string shown;    // all the console text, the last take without limit
        bool ended;
        // What follows the lead on its line, leading blank included and line end excluded.
        std::string report;
    };
    // A line holding only the report vanishes with its line end, but text before the lead is kept
    // and its line is ended: "no line end" becomes "no line end\n". An open " kalv" may still
    // become the lead, so even the last take withholds it and shows "look ". Until the report's
    // line is closed, the lead is hidden but the script does not count as ended.
    const std::vector<TCase> cases = {
        {"a line of its own", {"output\n", lead + " 0\n"}, "output\n", true, " 0"},
        {"CR LF, in the same read as the output", {"output\r\n" + lead + " 1\r\n"}, "output\n", true, " 1"},
        {"cut between reads", {"output\nkalv", "ores-end-0123", "456789abcdef 0", "\n"}, "output\n", true, " 0"},
        {"after a last line without line end", {"no line end", lead + " 0\n"}, "no line end\n", true, " 0"},
        {"after an echoed command", {"C:\\dir>echo " + lead + " 0\r\n"}, "C:\\dir>echo \n", true, " 0"},
        {"only the first counts", {lead + " 1\n" + lead + " 0\n"}, "", true, " 1"},
        {"the lead's beginning only", {"kalvores-end-0123 done\n"}, "kalvores-end-0123 done\n", false, ""},
        {"another lead", {"kalvores-end-fedcba9876543210 0\n"}, "kalvores-end-fedcba9876543210 0\n", false, ""},
        {"a line ending like the lead's beginning, left open", {"look", " kalv"}, "look ", false, ""},
        // An update that ends at a marker may take its last text while the report's line is read.
        {"the report's line still open", {"WGET error\r\n", "C:\\dir>" + lead + " 0"}, "WGET error\nC:\\dir>", false,
         ""},
        {"a marker before the report", {"successfully downloaded\n" + lead + " 0\n"}, "successfully downloaded\n",
         true, " 0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConsoleWatch watch;
        // Set before the first Feed, so that the lead is known when the first bytes are looked at.
        watch.SetEndLead(lead);
        std::string shown;
        for (const std::string& read : c.reads) {
            watch.Feed(read);
            // Checked on each take, because a lead shown for a moment could not be called back
            // from the console.
            const std::string text = watch.TakeText(kalvores::kConsoleBytesPerTick);
            EXPECT_EQ(text.find(lead), std::string::npos) << Printable(text);
            shown += text;
        }
        shown += watch.TakeText();
        EXPECT_EQ(Printable(shown), Printable(c.shown));
        EXPECT_EQ(watch.ScriptEnded(), c.ended);
        EXPECT_EQ(watch.EndReport(), c.report);
        // The expected markers are worked out from the expected text, so hiding the report must
        // neither add nor lose one.
        EXPECT_EQ(watch.Markers(), TestMarkers(c.shown));
        watch.Reset();
        EXPECT_FALSE(watch.ScriptEnded());
    }
}

}  // namespace
