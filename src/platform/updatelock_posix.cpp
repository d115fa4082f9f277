// The update's folder lock on POSIX systems: flock on kalvores.lock (see updatelock.h).
#include "platform/updatelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/osfile.h"

using kalvores::SystemReason;

bool TUpdateLock::TryTake(const QString& folder) {
    if (Held()) return true;
    const QString path = PathIn(folder);
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC: the interpreter of the update gets no copy of it. O_NOFOLLOW: a link at the
    // name fails with ELOOP instead of leading the open, and O_CREAT, elsewhere. flock, not
    // fcntl: its lock belongs to this open file, so that two objects of one process also keep
    // each other out.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) LinkInTheWay(folder);
        CannotOpen(folder, SystemReason(error));
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
        if (error == EWOULDBLOCK) return false;
        CannotLock(folder, SystemReason(error));
    }
    m_handle = fd;
    return true;
}

void TUpdateLock::Release() {
    if (!Held()) return;
    ::close(static_cast<int>(m_handle));  // closing the only descriptor of the open file releases it
    m_handle = kNone;
}
