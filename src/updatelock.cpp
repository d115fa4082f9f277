// The update's folder lock per platform (see updatelock.h).
#include "updatelock.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <stdexcept>
#include <string>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

QString LockPath(const QString& folder) {
    return QDir::toNativeSeparators(QDir(folder).absoluteFilePath(QString::fromLatin1(kLockFile)));
}

[[noreturn]] void CannotOpen(const QString& path, const std::string& reason) {
    throw std::runtime_error("Impossible d'ouvrir le fichier \"" + path.toStdString() + "\" : " + reason);
}

}  // namespace

#if defined(Q_OS_WIN)

namespace {

std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? QString::fromWCharArray(text, static_cast<qsizetype>(length)).toStdString()
                                    : "error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
    return reason;
}

}  // namespace

bool TUpdateLock::TryTake(const QString& folder) {
    if (Held()) return true;
    const QString path = LockPath(folder);
    // Not inheritable (no security attributes): cmd and the download tools get no copy. Shared
    // for reading, writing and deleting, so that the file itself never stands in anyone's way;
    // only the byte range lock counts.
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) CannotOpen(path, SystemReason(GetLastError()));
    OVERLAPPED at{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
        CannotOpen(path, SystemReason(error));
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

#else

bool TUpdateLock::TryTake(const QString& folder) {
    if (Held()) return true;
    const QString path = LockPath(folder);
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC: the interpreter of the update gets no copy of it. flock, not fcntl: its lock
    // belongs to this open file, so that two objects of one process also keep each other out.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) CannotOpen(path, std::strerror(errno));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
        if (error == EWOULDBLOCK) return false;
        CannotOpen(path, std::strerror(error));
    }
    m_handle = fd;
    return true;
}

void TUpdateLock::Release() {
    if (!Held()) return;
    ::close(static_cast<int>(m_handle));  // closing the only descriptor of the open file releases it
    m_handle = kNone;
}

#endif
