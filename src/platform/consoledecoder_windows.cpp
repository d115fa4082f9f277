// The console's decoding on Windows: the console's code page to UTF-8 (see consoledecoder.h).
#include "platform/consoledecoder.h"

#include <windows.h>

#include <utility>

std::string_view TConsoleDecoder::Decode(std::string_view bytes) {
    const UINT codePage = GetOEMCP();
    if (codePage == CP_UTF8 || bytes.empty()) return bytes;
    std::string input = std::exchange(m_lead, std::string());
    input.append(bytes);
    // A read may end inside a double-byte character: its lead byte waits for the next read.
    std::size_t whole = 0;
    while (whole < input.size()) {
        const std::size_t step = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(input[whole])) ? 2 : 1;
        if (whole + step > input.size()) break;
        whole += step;
    }
    m_lead = input.substr(whole);
    input.resize(whole);
    m_text.clear();
    if (input.empty()) return m_text;
    const int size = static_cast<int>(input.size());
    const int wideLength = MultiByteToWideChar(codePage, 0, input.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, 0, input.data(), size, wide.data(), wideLength);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    m_text.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, m_text.data(), length, nullptr, nullptr);
    return m_text;
}
