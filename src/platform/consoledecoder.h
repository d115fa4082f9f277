// The decoding of the interpreter's output for the console, per platform
// (consoledecoder_windows.cpp, consoledecoder_posix.cpp).
#pragma once

#include <string>
#include <string_view>

// Turns what the interpreter writes into UTF-8 for the console. On Windows cmd and the programs
// it runs write in the console's code page (the OEM one, 850 for French settings), not UTF-8;
// elsewhere the bytes are UTF-8 already and pass unchanged. ASCII stays ASCII either way, so the
// markers are found in the decoded text as in the bytes.
class TConsoleDecoder final {
public:
    void Reset() { m_lead.clear(); }
    // The decoded text of `bytes`; a double-byte character cut between two reads is completed by
    // the next call. The view stays valid until the next call.
    std::string_view Decode(std::string_view bytes);

private:
    std::string m_lead;  // the first byte of a double-byte character, held for the next read
    std::string m_text;
};
