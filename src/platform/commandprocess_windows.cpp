// The update's interpreter on Windows: cmd.exe of the system folder, fed "wget.bat" CR LF.
#include "platform/commandprocess.h"

#include <windows.h>

#include <QDir>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/osfile.h"

using kalvores::SystemReason;

namespace {

// cmd with pipes of our own. Its output is read only by Read, so that it waits in the pipe (of
// kPipeSize bytes) until then: Qt's pipe reader would read ahead of the program without bound.
class TWindowsCommandProcess final : public TCommandProcess {
public:
    TWindowsCommandProcess() {
        m_pump.setInterval(kPumpMs);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { WritePending(); });
        // An anonymous pipe tells nobody that bytes came: it is looked into while watched.
        m_watch.setInterval(kWatchMs);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            if (m_wake && (BytesWaiting() > 0 || !Running())) m_wake();
        });
    }
    ~TWindowsCommandProcess() override {
        // What still waits is written as it is: the interpreter then reads the end of its input.
        for (const std::string& line : m_pending) {
            DWORD written = 0;
            if (!WriteFile(m_input, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) break;
        }
        EndAll();  // with SetEndsWithProgram only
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
        // No console window of its own; the program's environment (with the variables of
        // SetVariable) and working folder.
        std::vector<wchar_t> environment = Environment();
        // Ending with the program: a job that kills what it holds when its last handle closes (ours,
        // which the system closes however the program ends); the interpreter is put in it before
        // it runs, so that all it starts is in it too.
        HANDLE job = nullptr;
        if (m_endsWithProgram) {
            job = CreateJobObjectW(nullptr, nullptr);
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (job != nullptr &&
                !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
                CloseHandle(std::exchange(job, nullptr));
            }
        }
        BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT |
                                     (job != nullptr ? CREATE_SUSPENDED : 0),
                                 environment.data(), nullptr, &startup.StartupInfo, &started);
        DWORD error = GetLastError();
        if (ok && job != nullptr) {
            if (!AssignProcessToJobObject(job, started.hProcess)) {
                error = GetLastError();
                TerminateProcess(started.hProcess, 1);
                CloseHandle(started.hThread);
                CloseHandle(started.hProcess);
                ok = FALSE;
            } else {
                ResumeThread(started.hThread);
            }
        }
        if (!ok && job != nullptr) CloseHandle(std::exchange(job, nullptr));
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
        m_job = job;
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

    void DropWaiting(const std::function<void(std::string_view)>& seen) override {
        std::vector<char> buffer(kPipeSize);
        for (std::size_t left = BytesWaiting(); left > 0;) {
            const std::size_t got = Read(buffer.data(), std::min(left, buffer.size()));
            if (got == 0) break;
            if (seen) seen(std::string_view(buffer.data(), got));
            left -= std::min(left, got);
        }
    }

    // The output stays in the pipe, whose size bounds it; the child waits while it is full.
    void OnOutput(std::function<void()> wake) override { m_wake = std::move(wake); }
    void SetWatching(bool on) override {
        if (!on) m_watch.stop();
        else if (!m_watch.isActive()) m_watch.start();
    }

    void SetEndsWithProgram(bool on) override { m_endsWithProgram = on; }
    void EndAll() override {
        if (m_job == nullptr) return;
        TerminateJobObject(m_job, 1);
        if (m_process != nullptr) WaitForSingleObject(m_process, kEndMs);
    }

    void SetVariable(const QString& name, const QString& value) override {
        m_variables[name.toUpper().toStdWString()] = name.toStdWString() + L"=" + value.toStdWString();
    }

    void SetProgram(const QString& program, const QStringList& arguments) override {
        m_program = QDir::toNativeSeparators(program).toStdWString();
        m_arguments.clear();
        for (const QString& argument : arguments) m_arguments += L" \"" + argument.toStdWString() + L"\"";
    }

private:
    static constexpr DWORD kPipeSize = 65536;
    static constexpr int kPumpMs = 5;
    static constexpr DWORD kEndMs = 5000;

    // The program's environment block with the variables of SetVariable in place of those of
    // the same name (names compare without case), in the order of their names, as Windows keeps it.
    std::vector<wchar_t> Environment() const {
        std::map<std::wstring, std::wstring> entries;  // by upper-case name
        if (wchar_t* block = GetEnvironmentStringsW()) {
            for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
                const std::wstring text(entry);
                // Names may begin with "=" (the drives' current folders): the name's end is the next one.
                const std::size_t end = text.find(L'=', 1);
                std::wstring name = text.substr(0, end);
                for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
                entries.emplace(std::move(name), text);
            }
            FreeEnvironmentStringsW(block);
        }
        for (const auto& [name, entry] : m_variables) entries[name] = entry;
        std::vector<wchar_t> result;
        for (const auto& [name, entry] : entries) {
            result.insert(result.end(), entry.begin(), entry.end());
            result.push_back(L'\0');
        }
        result.push_back(L'\0');
        if (entries.empty()) result.push_back(L'\0');
        return result;
    }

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
        for (HANDLE* handle : {&m_process, &m_input, &m_inputReader, &m_output, &m_job}) {
            if (*handle != nullptr) CloseHandle(std::exchange(*handle, nullptr));
        }
    }

    std::wstring m_program;  // empty: the system's cmd.exe
    std::wstring m_arguments;  // each after a blank, quoted
    std::map<std::wstring, std::wstring> m_variables;  // "NAME=value" by upper-case name
    HANDLE m_process = nullptr;
    HANDLE m_input = nullptr;   // the program's end of the child's standard input
    HANDLE m_inputReader = nullptr;  // a copy of the child's end of it, only to look into it
    HANDLE m_output = nullptr;  // the program's end of the child's standard output and error
    DWORD m_processId = 0;
    HANDLE m_job = nullptr;  // with m_endsWithProgram: the job that holds the interpreter
    bool m_endsWithProgram = false;
    std::deque<std::string> m_pending;  // lines not yet written, each ended by its LF
    QTimer m_pump;
    QTimer m_watch;  // looks for output or the end while watching is on
    std::function<void()> m_wake;
};

}  // namespace

std::unique_ptr<TCommandProcess> NewCommandProcess() { return std::make_unique<TWindowsCommandProcess>(); }

QByteArray DownloadCommand() { return QByteArrayLiteral("wget.bat\r\n"); }

QByteArray EndReportCommand(const std::string& lead) {
    // "@": cmd does not echo the command line, where its echo is on.
    return "@echo " + QByteArray::fromStdString(lead) + " %ERRORLEVEL%\r\n";
}

const char* DownloadScriptName() { return "wget.bat"; }
