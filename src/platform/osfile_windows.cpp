// The operating system's file calls (see osfile.h) on Windows.
#include "platform/osfile.h"
#include "platform/osfile_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace kalvores {

// Carries out the file calls through Win32 and the C runtime, with UTF-8 names made wide by
// PathOf. Opening, syncing and creating report failure as errno values, for which ErrnoOf
// translates Win32 codes, while MoveReplacing returns a text made by SystemReason. Both errno and
// the last Win32 error can be overwritten by a later call, so they are read before any clean-up.
std::string SystemReason(unsigned long code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast and the
    // LocalFree below. Inserts are ignored because no arguments are given for placeholders such as
    // %1. On failure the length is 0 and `text` stays null, which LocalFree accepts.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0) {
        // The first call measures, the second fills. The length is passed explicitly, so no
        // terminating null is counted.
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), bytes, nullptr, nullptr);
    }
    LocalFree(text);
    // The system's texts end with a full stop and a line end; the caller adds its own.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                               reason.back() == '.')) {
        reason.pop_back();
    }
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

std::FILE* OpenFile(const std::string& fileName, const char* mode) {
    // Widened character by character, which is right for ASCII modes such as "rb".
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(PathOf(fileName).c_str(), wideMode.c_str());
}

int SyncFile(std::FILE* file) {
    // _commit is FlushFileBuffers on the stream's handle.
    return _commit(_fileno(file)) == 0 ? 0 : (errno != 0 ? errno : EIO);
}

namespace {

// The errno value that the text-file layer reports for a failed creation.
int ErrnoOf(DWORD error) {
    // The first group keeps the promise of EEXIST for a taken name. Codes not listed become EIO,
    // so a failure never yields 0.
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EIO;
    }
}

}  // namespace

// Ownership passes from the handle to the descriptor to the stream. A failure on the way closes
// whichever owns the file at that point and deletes the new, still empty file, so that the name is
// free again.
std::FILE* CreateNewFile(const std::string& fileName) {
    // CREATE_NEW fails on any name that is there, a link (even one to nothing) included. Shared
    // as _wfopen shares a file; no security attributes, so not inherited.
    const HANDLE handle = CreateFileW(PathOf(fileName).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        // Saved first, as the clean-up calls may change errno.
        const int error = errno != 0 ? errno : EMFILE;
        CloseHandle(handle);
        DeleteFileW(PathOf(fileName).c_str());
        errno = error;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno != 0 ? errno : ENOMEM;
        // Closes the handle too, which the descriptor has owned since _open_osfhandle.
        _close(fd);
        DeleteFileW(PathOf(fileName).c_str());
        errno = error;
    }
    return file;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

std::string MoveReplacing(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
    // which would not be one step.
    if (MoveFileExW(PathOf(from).c_str(), PathOf(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    return SystemReason(GetLastError());
}

std::string ConsoleText(const std::string& utf8) {
    UINT codePage = GetConsoleOutputCP();
    // GetConsoleOutputCP gives 0 where the process has no console.
    if (codePage == 0) codePage = GetOEMCP();
    if (codePage == CP_UTF8 || utf8.empty()) return utf8;
    const int size = static_cast<int>(utf8.size());
    // Goes through UTF-16, as Windows has no direct conversion: in code page 850 the two bytes C3
    // A9 of "é" become one wide character, then the single byte 82. If either step yields nothing,
    // the text is returned as it came.
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (wide <= 0) return utf8;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), wide);
    const int length = WideCharToMultiByte(codePage, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return utf8;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), wide, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

}  // namespace kalvores
