// The command interpreter per platform: cmd fed "wget.bat" CR LF on Windows, /bin/sh fed
// "sh ./wget.sh" LF elsewhere.
#include "platform.h"

#include <QProcess>
#include <utility>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

void ConfigureCommandProcess(QProcess& process) {
#if defined(Q_OS_WIN)
    process.setProgram(QStringLiteral("cmd"));
    // The console window that the system would give the interpreter stays hidden.
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->flags |= CREATE_NO_WINDOW;
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_HIDE;
    });
#else
    process.setProgram(QStringLiteral("/bin/sh"));
#endif
    process.setArguments({});
    // Both streams are read, so that a script writing much to standard error cannot stall on a
    // full pipe; joined, they keep their order in the console.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // No working folder or environment of its own: the child inherits the program's.
    process.setWorkingDirectory(QString());
}

QByteArray DownloadCommand() {
#if defined(Q_OS_WIN)
    return QByteArrayLiteral("wget.bat\r\n");
#else
    return QByteArrayLiteral("sh ./wget.sh\n");
#endif
}

#if defined(Q_OS_WIN)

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

#else

std::string_view TConsoleDecoder::Decode(std::string_view bytes) { return bytes; }

#endif
const char* DownloadScriptName() {
#if defined(Q_OS_WIN)
    return "wget.bat";
#else
    return "wget.sh";
#endif
}

#if defined(Q_OS_WIN)

bool PerMonitorDpiAware() {
    // Looked up, not linked: the calls came with Windows 10 (version 1607).
    using TGetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using TGetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return false;
    const auto getContext =
        reinterpret_cast<TGetContext>(reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto getAwareness = reinterpret_cast<TGetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (getContext == nullptr || getAwareness == nullptr) return false;
    return getAwareness(getContext()) == DPI_AWARENESS_PER_MONITOR_AWARE;
}

#else

bool PerMonitorDpiAware() { return true; }

#endif
