// The update's folder lock on Windows: LockFileEx on kalvores.lock (see updatelock.h).
#include "platform/updatelock.h"

#include <windows.h>

#include <cstdint>

#include "platform/osfile.h"

using kalvores::SystemReason;

bool TUpdateLock::TryTake(const QString& folder) {
    if (Held()) return true;
    const QString path = PathIn(folder);
    // Not inheritable (no security attributes): cmd and the download tools get no copy. Shared
    // for reading, writing and deleting, so that the file itself never stands in anyone's way;
    // only the byte range lock counts. FILE_FLAG_OPEN_REPARSE_POINT opens a link (a symbolic
    // link, a junction) itself instead of what it leads to, and a link is then refused.
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) CannotOpen(folder, SystemReason(GetLastError()));
    BY_HANDLE_FILE_INFORMATION about{};
    if (!GetFileInformationByHandle(file, &about)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        CannotOpen(folder, SystemReason(error));
    }
    if ((about.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(file);
        LinkInTheWay(folder);
    }
    OVERLAPPED at{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
        CannotLock(folder, SystemReason(error));
    }
    m_handle = static_cast<long long>(reinterpret_cast<std::intptr_t>(file));
    return true;
}

void TUpdateLock::Release() {
    if (!Held()) return;
    // Closing the handle releases its lock.
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(m_handle)));
    m_handle = kNone;
}
