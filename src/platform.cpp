// The command interpreter per platform: cmd fed "wget.bat" CR LF on Windows, /bin/sh fed
// "sh ./wget.sh" LF elsewhere.
#include "platform.h"

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#include <signal.h>
#endif

#if defined(Q_OS_WIN)

namespace {

std::string Utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The system's reason for an error, in the user's language.
std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? Utf8(text, static_cast<int>(length)) : "error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
    return reason;
}

// cmd with pipes of our own. Its output is read only by Read, so that it waits in the pipe (of
// kPipeSize bytes) until then: Qt's pipe reader would read ahead of the program without bound.
class TWindowsCommandProcess final : public TCommandProcess {
public:
    TWindowsCommandProcess() {
        m_pump.setInterval(kPumpMs);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { WritePending(); });
    }
    ~TWindowsCommandProcess() override {
        // What still waits is written as it is: the interpreter then reads the end of its input.
        for (const std::string& line : m_pending) {
            DWORD written = 0;
            if (!WriteFile(m_input, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) break;
        }
        Close();
    }

    void Start() override {
        Close();
        // Inheritable, yet only these two are handed to the child: the attribute list below.
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childInput = nullptr, input = nullptr, output = nullptr, childOutput = nullptr;
        if (!CreatePipe(&childInput, &input, &inherited, 0)) throw std::runtime_error(SystemReason(GetLastError()));
        if (!CreatePipe(&output, &childOutput, &inherited, kPipeSize)) {
            const DWORD error = GetLastError();
            CloseHandle(childInput);
            CloseHandle(input);
            throw std::runtime_error(SystemReason(error));
        }
        SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);

        // cmd.exe of the system folder by its full path: a bare "cmd" would be looked for in the
        // program's folder and the current one (the rate folder) first.
        std::wstring program = m_program;
        if (program.empty()) {
            wchar_t system[MAX_PATH];
            const UINT length = GetSystemDirectoryW(system, MAX_PATH);
            if (length == 0 || length >= MAX_PATH) {
                const DWORD error = GetLastError();
                for (HANDLE h : {childInput, input, output, childOutput}) CloseHandle(h);
                throw std::runtime_error(SystemReason(error));
            }
            program = std::wstring(system, length) + L"\\cmd.exe";
        }

        // Only the child's ends of the pipes are inherited, not every inheritable handle that the
        // program (or a library in it) holds at this moment.
        HANDLE handles[] = {childInput, childOutput};
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> attributes(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
            !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles, nullptr,
                                       nullptr)) {
            const DWORD error = GetLastError();
            for (HANDLE h : {childInput, input, output, childOutput}) CloseHandle(h);
            throw std::runtime_error(SystemReason(error));
        }

        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = SW_HIDE;
        startup.StartupInfo.hStdInput = childInput;
        startup.StartupInfo.hStdOutput = childOutput;
        startup.StartupInfo.hStdError = childOutput;  // joined, in order
        startup.lpAttributeList = list;
        PROCESS_INFORMATION started{};
        std::wstring commandLine = L"\"" + program + L"\"" + m_arguments;
        // No console window of its own; the program's environment and working folder.
        const BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                       CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                       &startup.StartupInfo, &started);
        const DWORD error = GetLastError();
        DeleteProcThreadAttributeList(list);
        // The child's end of its input is kept, not inheritable, to tell when the pipe is empty.
        HANDLE inputReader = nullptr;
        if (ok && !DuplicateHandle(GetCurrentProcess(), childInput, GetCurrentProcess(), &inputReader, 0, FALSE,
                                   DUPLICATE_SAME_ACCESS)) {
            inputReader = nullptr;
        }
        CloseHandle(childInput);
        CloseHandle(childOutput);
        if (!ok) {
            CloseHandle(input);
            CloseHandle(output);
            throw std::runtime_error(SystemReason(error));
        }
        CloseHandle(started.hThread);
        m_process = started.hProcess;
        m_processId = started.dwProcessId;
        m_input = input;
        m_inputReader = inputReader;
        m_output = output;
    }

    bool Running() override { return m_process != nullptr && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }
    std::int64_t ProcessId() override { return m_processId; }

    bool Write(std::string_view bytes) override {
        if (m_input == nullptr) return false;
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
            m_pending.emplace_back(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
        return WritePending();
    }

    std::size_t BytesWaiting() override {
        DWORD waiting = 0;
        if (m_output == nullptr || !PeekNamedPipe(m_output, nullptr, 0, nullptr, &waiting, nullptr)) return 0;
        return waiting;
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        // ReadFile on a pipe waits for bytes: it is only asked for what is there.
        const DWORD wanted = static_cast<DWORD>(std::min(size, BytesWaiting()));
        DWORD got = 0;
        if (wanted == 0 || !ReadFile(m_output, buffer, wanted, &got, nullptr)) return 0;
        return got;
    }

    void DropWaiting() override {
        std::vector<char> buffer(kPipeSize);
        for (std::size_t left = BytesWaiting(); left > 0;) {
            const std::size_t got = Read(buffer.data(), std::min(left, buffer.size()));
            if (got == 0) break;
            left -= std::min(left, got);
        }
    }

    // The output stays in the pipe, whose size bounds it; the child waits while it is full.
    void DropUnwanted(std::function<bool()>) override {}

    void SetProgram(const QString& program, const QStringList& arguments) override {
        m_program = QDir::toNativeSeparators(program).toStdWString();
        m_arguments.clear();
        for (const QString& argument : arguments) m_arguments += L" \"" + argument.toStdWString() + L"\"";
    }

private:
    static constexpr DWORD kPipeSize = 65536;
    static constexpr int kPumpMs = 5;

    // Whether the interpreter has read all that was written to it; true where that cannot be
    // told (the lines then go one per pump tick).
    bool InputRead() {
        DWORD waiting = 0;
        return m_inputReader == nullptr || !PeekNamedPipe(m_inputReader, nullptr, 0, nullptr, &waiting, nullptr) ||
               waiting == 0;
    }

    // Writes the first waiting line if the interpreter has read the former ones; the pump runs
    // while lines wait. False when a write fails (the waiting lines are dropped then).
    bool WritePending() {
        if (!m_pending.empty() && InputRead()) {
            const std::string& line = m_pending.front();
            DWORD written = 0;
            const bool ok = WriteFile(m_input, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                            written == line.size();
            if (!ok) {
                m_pending.clear();
                m_pump.stop();
                return false;
            }
            m_pending.pop_front();
        }
        if (m_pending.empty()) m_pump.stop();
        else if (!m_pump.isActive()) m_pump.start();
        return true;
    }

    void Close() {
        m_pending.clear();
        m_pump.stop();
        for (HANDLE* handle : {&m_process, &m_input, &m_inputReader, &m_output}) {
            if (*handle != nullptr) CloseHandle(std::exchange(*handle, nullptr));
        }
    }

    std::wstring m_program;  // empty: the system's cmd.exe
    std::wstring m_arguments;  // each after a blank, quoted
    HANDLE m_process = nullptr;
    HANDLE m_input = nullptr;   // the program's end of the child's standard input
    HANDLE m_inputReader = nullptr;  // a copy of the child's end of it, only to look into it
    HANDLE m_output = nullptr;  // the program's end of the child's standard output and error
    DWORD m_processId = 0;
    std::deque<std::string> m_pending;  // lines not yet written, each ended by its LF
    QTimer m_pump;
};

}  // namespace

std::unique_ptr<TCommandProcess> NewCommandProcess() { return std::make_unique<TWindowsCommandProcess>(); }

#else

namespace {

// Interpreters that were still running when their window went. Destroying a running QProcess
// would kill its child and wait for it, so these are only deleted once their child has ended;
// the list itself is never freed, so that they stay reachable until the program's end.
std::vector<QProcess*>& ReleasedProcesses() {
    static auto* processes = new std::vector<QProcess*>;
    return *processes;
}

// /bin/sh through QProcess, which reads the pipe into a buffer of its own as output comes: what
// is not wanted is dropped from it at once, and the rest is read at every timer tick.
class TQtCommandProcess final : public TCommandProcess {
public:
    TQtCommandProcess() {
        m_process->setProgram(QStringLiteral("/bin/sh"));
        m_process->setArguments({});
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // No working folder or environment of its own: the child inherits the program's.
        m_process->setWorkingDirectory(QString());
        // See TCommandProcess: a script whose reader has gone runs on with its output discarded.
        m_process->setChildProcessModifier([] { ::signal(SIGPIPE, SIG_IGN); });
        QObject::connect(m_process, &QProcess::readyRead, m_process, [this] {
            if (m_wanted && !m_wanted()) m_process->readAll();
        });
    }

    ~TQtCommandProcess() override {
        QProcess* process = m_process;
        if (process->state() == QProcess::NotRunning) {
            delete process;
            return;
        }
        // The interpreter is left alone. Its input is closed, as it is when the program ends, so
        // that it ends by itself once the script is done; what it still writes is dropped.
        process->disconnect();
        process->closeWriteChannel();
        ReleasedProcesses().push_back(process);
        QObject::connect(process, &QProcess::readyRead, process, [process] { process->readAll(); });
        QObject::connect(process, &QProcess::finished, process, [process] {
            std::vector<QProcess*>& released = ReleasedProcesses();
            released.erase(std::remove(released.begin(), released.end(), process), released.end());
            process->deleteLater();
        });
    }

    void Start() override {
        m_process->start();
        if (!m_process->waitForStarted()) throw std::runtime_error(m_process->errorString().toStdString());
    }
    bool Running() override { return m_process->state() != QProcess::NotRunning; }
    std::int64_t ProcessId() override { return m_process->processId(); }
    bool Write(std::string_view bytes) override {
        const auto size = static_cast<qint64>(bytes.size());
        return m_process->write(bytes.data(), size) == size;
    }
    std::size_t BytesWaiting() override { return static_cast<std::size_t>(std::max<qint64>(0, m_process->bytesAvailable())); }
    std::size_t Read(char* buffer, std::size_t size) override {
        return static_cast<std::size_t>(std::max<qint64>(0, m_process->read(buffer, static_cast<qint64>(size))));
    }
    void DropWaiting() override { m_process->readAll(); }
    void DropUnwanted(std::function<bool()> wanted) override { m_wanted = std::move(wanted); }
    void SetProgram(const QString& program, const QStringList& arguments) override {
        m_process->setProgram(program);
        m_process->setArguments(arguments);
    }

private:
    QProcess* m_process = new QProcess;
    std::function<bool()> m_wanted;
};

}  // namespace

std::unique_ptr<TCommandProcess> NewCommandProcess() { return std::make_unique<TQtCommandProcess>(); }

#endif

QByteArray DownloadCommand() {
#if defined(Q_OS_WIN)
    return QByteArrayLiteral("wget.bat\r\n");
#else
    return QByteArrayLiteral("sh ./wget.sh\n");
#endif
}

QByteArray EndReportCommand(const std::string& lead) {
    const QByteArray text = QByteArray::fromStdString(lead);
#if defined(Q_OS_WIN)
    // "@": cmd does not echo the command line, where its echo is on.
    return "@echo " + text + " %ERRORLEVEL%\r\n";
#else
    return "echo " + text + " $?\n";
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

void TFontSetup::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

#if defined(Q_OS_WIN)

TFontSetup::TFontSetup() = default;

#else

TFontSetup::TFontSetup() {
    // fontconfig comes loaded with Qt's libraries where Qt uses it: looked up there, not linked.
    // Its first call reads the configuration and the font caches, once per process, and may come
    // from any thread; Qt's own first call then finds it done.
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return;
    using TInit = int (*)();
    const auto init = reinterpret_cast<TInit>(dlsym(library, "FcInit"));
    if (init == nullptr) {
        dlclose(library);
        return;
    }
    m_thread = std::thread([init, library] {
        init();
        dlclose(library);
    });
}

#endif
