// kalvores-update's output on Windows. The program is built for the Windows subsystem, so that
// the daily task starts it without a console window: its standard handles are those it was given
// (a pipe or a file when its output is redirected, a console when a console program started it
// with its own), and where it was given none it attaches to the console of the process that
// started it, if any (cmd, PowerShell), and otherwise writes nowhere.
#include "platform/consoleoutput.h"

#include <windows.h>

#include <string>

#include "core/texts.h"
#include "platform/osfile.h"

namespace {

bool Usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The handle of the stream: the standard one, else the parent's console once attached to it.
HANDLE Handle(TOutputStream stream) {
    const DWORD which = stream == TOutputStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    const HANDLE given = GetStdHandle(which);
    if (Usable(given)) return given;
    static const HANDLE console = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}

std::wstring Wide(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (wide <= 0) return {};
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), wide);
    return text;
}

}  // namespace

void WriteOutput(TOutputStream stream, const std::string& utf8) {
    if (utf8.empty()) return;
    const HANDLE handle = Handle(stream);
    if (!Usable(handle)) return;
    // Windows' line ends, as the C library's text mode wrote them.
    std::string lines;
    for (const char c : utf8) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // A console: its Unicode call.
        const std::wstring text = Wide(lines);
        const wchar_t* at = text.data();
        DWORD left = static_cast<DWORD>(text.size());
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, at, left, &written, nullptr) || written == 0) return;
            at += written;
            left -= written;
        }
        return;
    }
    const std::string bytes = kalvores::ConsoleText(lines);
    const char* at = bytes.data();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, at, left, &written, nullptr) || written == 0) return;
        at += written;
        left -= written;
    }
}

const char* ConsoleHelp() {
    return kalvores::kConsoleHelpWindows;
}
