// The lock that keeps two updates from running at once on one rate folder: the window's
// "Mise-à-jour" and kalvores-update both take it before they start.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

inline constexpr const char* kLockFile = "kalvores.lock";

// The lock of a folder cannot be taken (a read-only folder, no right to make the file, a lock
// file that cannot be opened): what() is a French sentence that names the folder and gives the
// system's reason, for the update's error dialog.
class TUpdateLockError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A lock of the system on the file kalvores.lock beside the rates (flock on POSIX systems,
// LockFileEx on Windows), so that the system releases it when the process ends, however it ends:
// a holder that crashed or was killed leaves no stale lock behind. The file itself stays; its
// presence means nothing. The handle is not inherited by child processes: the interpreter of an
// update, which outlives it, must not keep the folder locked.
class TUpdateLock final {
public:
    TUpdateLock() = default;
    ~TUpdateLock() { Release(); }
    TUpdateLock(const TUpdateLock&) = delete;
    TUpdateLock& operator=(const TUpdateLock&) = delete;

    // Takes the lock of `folder`; false when another holder has it (another process, or another
    // object of this one). Throws TUpdateLockError when the lock file cannot be made, opened or
    // locked. A link at the lock file's name is never followed (it could make the lock file
    // somewhere else): it is such a failure, told as a link in the way.
    bool TryTake(const QString& folder);
    void Release();
    bool Held() const { return m_handle != kNone; }

private:
    static QString PathIn(const QString& folder);  // the lock file's full path
    [[noreturn]] static void CannotOpen(const QString& folder, const std::string& reason);
    [[noreturn]] static void CannotLock(const QString& folder, const std::string& reason);
    [[noreturn]] static void LinkInTheWay(const QString& folder);

    static constexpr long long kNone = -1;
    long long m_handle = kNone;  // a file descriptor, or a HANDLE's value
};
