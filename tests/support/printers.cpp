// How a failed comparison shows the tests' values (see printers.h).
#include "printers.h"

#include <charconv>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "core/console.h"
#include "core/devise.h"
#include "core/ecbpage.h"
#include "core/extraction.h"
#include "core/messages.h"
#include "core/numformat.h"
#include "test_support.h"

namespace {

// A text in double quotes; its UTF-8 stays readable, control bytes and quotes are escaped.
void Quoted(std::string_view text, char quote, std::ostream& os) {
    os << quote;
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, compare below 0x20
        // and be escaped; as unsigned char it passes through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        // Only the quote in use gets a backslash: an apostrophe between double quotes stays plain.
        // Backslashes are doubled so that a real backslash followed by n cannot be mistaken for an
        // escaped line feed.
        if (c == quote || c == '\\') {
            os << '\\' << c;
        } else if (c == '\r') {
            os << "\\r";
        } else if (c == '\n') {
            os << "\\n";
        } else if (c == '\t') {
            os << "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Backslash, x, two digits and the terminator take five bytes: 0x1B becomes \x1B.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            os << hex;
        } else {
            os << c;
        }
    }
    os << quote;
}

void Text(std::string_view text, std::ostream& os) { Quoted(text, '"', os); }
// The view covers this one char by address and length, so no terminator is needed and a zero char
// shows as '\x00'.
void Char(char c, std::ostream& os) { Quoted(std::string_view(&c, 1), '\'', os); }

// The shortest text that reads back as the same double.
void Number(double value, std::ostream& os) {
    // Without a precision, to_chars picks the shortest round-trip form, at most 24 characters for
    // a double, so 32 suffice. It writes no terminator: the text ends at result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    os << std::string_view(text, static_cast<std::size_t>(result.ptr - text));
}

}  // namespace

namespace kalvores {

void PrintTo(const TDevise& devise, std::ostream* os) {
    *os << "{Country ";
    Text(devise.Country, *os);
    *os << ", Code ";
    Text(devise.Code, *os);
    *os << ", Name ";
    Text(devise.Name, *os);
    *os << ", Rate ";
    // The stream's own output keeps six digits by default and would show 1.2345678 and 1.2345679
    // alike, leaving a failed comparison unexplained.
    Number(devise.Rate, *os);
    *os << '}';
}

void PrintTo(const TNumberFormat& format, std::ostream* os) {
    *os << "{Decimal ";
    Char(format.Decimal, *os);
    *os << ", Thousands ";
    Char(format.Thousands, *os);
    *os << '}';
}

void PrintTo(const TMarkers& markers, std::ostream* os) {
    *os << "{finished " << (markers.finished ? "true" : "false") << ", success " << (markers.success ? "true" : "false")
        << '}';
}

void PrintTo(const TEcbRate& rate, std::ostream* os) {
    *os << "{Code ";
    Text(rate.Code, *os);
    *os << ", Figure ";
    Text(rate.Figure, *os);
    *os << '}';
}

void PrintTo(TMsgKind kind, std::ostream* os) {
    // Each case returns, so a value outside the named ones reaches the last line and shows as its
    // number. Without a default label, compilers can warn of a kind added later.
    switch (kind) {
        case TMsgKind::Warning: *os << "Warning"; return;
        case TMsgKind::Error: *os << "Error"; return;
        case TMsgKind::Information: *os << "Information"; return;
    }
    *os << "TMsgKind(" << static_cast<int>(kind) << ')';
}

void PrintTo(TExtractOutcome outcome, std::ostream* os) {
    // As for TMsgKind, a value without a case is shown by its number.
    switch (outcome) {
        case TExtractOutcome::Written: *os << "Written"; return;
        case TExtractOutcome::WrittenRowsMissing: *os << "WrittenRowsMissing"; return;
        case TExtractOutcome::WrittenExtraRows: *os << "WrittenExtraRows"; return;
        case TExtractOutcome::RefusedTooFewRows: *os << "RefusedTooFewRows"; return;
        case TExtractOutcome::RateFileUnreadable: *os << "RateFileUnreadable"; return;
        case TExtractOutcome::InOutError: *os << "InOutError"; return;
    }
    *os << "TExtractOutcome(" << static_cast<int>(outcome) << ')';
}

void PrintTo(const TExtractResult& result, std::ostream* os) {
    *os << '{';
    PrintTo(result.outcome, os);
    *os << ' ';
    Text(result.text, *os);
    *os << '}';
}

}  // namespace kalvores

namespace testing_support {

void PrintTo(const TMessage& message, std::ostream* os) {
    *os << '{';
    kalvores::PrintTo(message.kind, os);
    *os << ' ';
    Text(message.caption, *os);
    *os << ": ";
    Text(message.text, *os);
    *os << '}';
}

}  // namespace testing_support
