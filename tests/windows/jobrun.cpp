// Starts a program for the installer test and follows it, and only it: every process it starts
// runs in a job object of this program's own, so that the test waits for (or ends) exactly the
// processes it started, whatever else runs on the machine.
//
//   jobrun wait PROGRAM [ARGUMENTS...]
//       Runs PROGRAM and waits until it and every process it started have ended (an uninstaller
//       that copies itself away and returns at once is followed to its copy's end). Exits with
//       PROGRAM's status, or 124 when the processes were still running at the deadline (they are
//       ended then).
//   jobrun open FILE
//       Opens FILE as the shell does (a shortcut: its target, in its working folder), waits until
//       the program started waits for input, and prints two lines: "state: running" (or "state:
//       ended, status N" when it ended before) and "folder: " with its current folder. Then ends
//       every process of the job and waits for them. Exits with 0 when it printed, else 1.
//       (Wine's shell gives no handle of the program that a shortcut starts: the program is then
//       the job's process that runs the shortcut's target.)
//
// The job's processes end with this program in any case: none outlives it holding the test's
// pipes.
//
// Every wait ends when its condition holds; its deadline (JOBRUN_DEADLINE_SECONDS, default 300)
// is only against a hang.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

DWORD DeadlineMs() {
    const char* text = std::getenv("JOBRUN_DEADLINE_SECONDS");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return static_cast<DWORD>((seconds > 0 ? seconds : 300) * 1000);
}

void Print(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int Fail(const wchar_t* what) {
    Print(std::wstring(L"jobrun: ") + what + L" failed, error " + std::to_wstring(GetLastError()));
    return 1;
}

// A command line that gives each argument back as it came, by the rules of CommandLineToArgvW.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The processes of the job other than this one.
DWORD OthersInJob(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr)) return 0;
    return info.ActiveProcesses > 0 ? info.ActiveProcesses - 1 : 0;
}

// Waits until no process of the job but this one is left, or the deadline; true when none is.
// The job tells when its count changes through its completion port.
bool WaitForJobEmpty(HANDLE job, HANDLE port, DWORD deadline) {
    const ULONGLONG end = GetTickCount64() + deadline;
    while (OthersInJob(job) > 0) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED data = nullptr;
        // A bounded wait on the port: a message that the port missed only delays the next look.
        const DWORD slice = static_cast<DWORD>(std::min<ULONGLONG>(end - now, 1000));
        GetQueuedCompletionStatus(port, &message, &key, &data, slice);
    }
    return true;
}

// Ends every process of the job but this one, and waits until they have ended. With say, each is
// named first: what was still running at a deadline.
bool EndOthers(HANDLE job, HANDLE port, DWORD deadline, bool say) {
    std::vector<char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 1024 * sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    if (QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buffer.size()), nullptr)) {
        for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
            const DWORD id = static_cast<DWORD>(list->ProcessIdList[i]);
            if (id == GetCurrentProcessId()) continue;
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)) {
                if (say) {
                    wchar_t image[MAX_PATH] = L"";
                    DWORD size = MAX_PATH;
                    QueryFullProcessImageNameW(process, 0, image, &size);
                    Print(L"jobrun: ending process " + std::to_wstring(id) + L" " + image);
                }
                TerminateProcess(process, 1);
                CloseHandle(process);
            }
        }
    }
    return WaitForJobEmpty(job, port, deadline);
}

// The file a shortcut starts (empty when FILE is no shortcut or cannot be read).
std::wstring TargetOf(const wchar_t* file) {
    std::wstring target;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return target;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        wchar_t path[MAX_PATH] = L"";
        if (SUCCEEDED(persist->Load(file, STGM_READ)) && SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        persist->Release();
    }
    link->Release();
    return target;
}

// The process of the job, other than this one, that runs `image` (compared as Windows does,
// without regard to case), once it is there; null at the deadline. Wine's shell gives no process
// handle for a shortcut that it opens, though the program runs, in this job.
HANDLE WaitForProcessOf(HANDLE job, const std::wstring& image, DWORD deadline) {
    const ULONGLONG end = GetTickCount64() + deadline;
    std::vector<char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 1024 * sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    for (;;) {
        if (QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buffer.size()),
                                      nullptr)) {
            for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
                const DWORD id = static_cast<DWORD>(list->ProcessIdList[i]);
                if (id == GetCurrentProcessId()) continue;
                HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
                if (!process) continue;
                wchar_t path[MAX_PATH] = L"";
                DWORD size = MAX_PATH;
                if (QueryFullProcessImageNameW(process, 0, path, &size) && lstrcmpiW(path, image.c_str()) == 0)
                    return process;
                CloseHandle(process);
            }
        }
        if (GetTickCount64() >= end) return nullptr;
        Sleep(50);  // a new process of the job is looked for again; the deadline is only against a hang
    }
}

// The current folder of another process, read from its process parameters.
std::wstring CurrentFolderOf(HANDLE process) {
    PROCESS_BASIC_INFORMATION basic{};
    ULONG size = 0;
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &size) != 0) return {};
    // PEB.ProcessParameters, then RTL_USER_PROCESS_PARAMETERS.CurrentDirectory.DosPath (64-bit
    // layout; the declarations of the SDK leave these fields unnamed).
    void* parameters = nullptr;
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, static_cast<char*>(static_cast<void*>(basic.PebBaseAddress)) + 0x20, &parameters,
                           sizeof parameters, &read))
        return {};
    UNICODE_STRING dosPath{};
    if (!ReadProcessMemory(process, static_cast<char*>(parameters) + 0x38, &dosPath, sizeof dosPath, &read)) return {};
    std::wstring folder(dosPath.Length / sizeof(wchar_t), L'\0');
    if (!folder.empty() &&
        !ReadProcessMemory(process, dosPath.Buffer, folder.data(), dosPath.Length, &read))
        return {};
    return folder;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return Fail(L"CommandLineToArgvW");
    if (argc < 3 || (std::wstring(argv[1]) != L"wait" && std::wstring(argv[1]) != L"open")) {
        Print(L"usage: jobrun wait PROGRAM [ARGUMENTS...] | jobrun open FILE");
        return 2;
    }
    const bool open = std::wstring(argv[1]) == L"open";
    const DWORD deadline = DeadlineMs();

    // Under Wine the first program that asks for the desktop window, or for the service manager,
    // starts the desktop's process, or the services' (each stays as long as the Wine server):
    // asked for here, before the job is made, so that neither is one of the job's processes.
    GetDesktopWindow();
    if (SC_HANDLE services = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) CloseServiceHandle(services);

    // This process goes into the job first, so that whatever it starts, and whatever those
    // start in turn, is in the job too.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return Fail(L"CreateJobObject");
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = job;
    association.CompletionPort = port;
    if (port) SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association, sizeof association);
    if (!AssignProcessToJobObject(job, GetCurrentProcess())) return Fail(L"AssignProcessToJobObject");
    // Whatever way this program ends, nothing it started outlives it: the last handle of the job
    // closes with this process, and the job's processes end then.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    if (!open) {
        std::wstring command;
        for (int i = 2; i < argc; ++i) command += (i > 2 ? L" " : L"") + Quoted(argv[i]);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return Fail(L"CreateProcess");
        CloseHandle(process.hThread);
        WaitForSingleObject(process.hProcess, deadline);
        const bool done = WaitForJobEmpty(job, port, deadline);
        DWORD status = 1;
        GetExitCodeProcess(process.hProcess, &status);
        if (!done) {
            Print(L"jobrun: still running after the deadline, ended");
            EndOthers(job, port, deadline, true);
            return 124;
        }
        return static_cast<int>(status);
    }

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = argv[2];
    info.nShow = SW_SHOWNORMAL;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!ShellExecuteExW(&info)) return Fail(L"ShellExecuteEx");
    if (!info.hProcess) {
        const std::wstring target = TargetOf(argv[2]);
        if (!target.empty()) info.hProcess = WaitForProcessOf(job, target, deadline);
        if (!info.hProcess) {
            Print(L"jobrun: the shell gave no process for " + std::wstring(argv[2]) +
                  (target.empty() ? L"" : L", and none of the job runs " + target));
            EndOthers(job, port, deadline, true);
            return 1;
        }
    }
    WaitForInputIdle(info.hProcess, deadline);
    DWORD status = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &status);
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
        Print(L"state: running");
    else
        Print(L"state: ended, status " + std::to_wstring(status));
    Print(L"folder: " + CurrentFolderOf(info.hProcess));
    // Everything this run started ends with it.
    if (!EndOthers(job, port, deadline, false)) {
        Print(L"jobrun: the processes it started were still running after the deadline");
        return 1;
    }
    return 0;
}
