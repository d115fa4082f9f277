// The update's folder lock: what is the same on every platform (see updatelock.h).
#include "platform/updatelock.h"

#include <QDir>
#include <stdexcept>

#include "core/texts.h"

using namespace kalvores;

QString TUpdateLock::PathIn(const QString& folder) {
    return QDir::toNativeSeparators(QDir(folder).absoluteFilePath(QString::fromLatin1(kLockFile)));
}

namespace {

std::string Native(const QString& folder) { return QDir::toNativeSeparators(QDir(folder).absolutePath()).toStdString(); }

}  // namespace

void TUpdateLock::CannotOpen(const QString& folder, const std::string& reason) {
    throw TUpdateLockError(kNoUpdateInFolder + Native(folder) + kLockFileLead + kLockFile + kLockCannotOpen + reason +
                           ").");
}

void TUpdateLock::CannotLock(const QString& folder, const std::string& reason) {
    throw TUpdateLockError(kNoUpdateInFolder + Native(folder) + kLockFileLead + kLockFile + kLockCannotLock + reason +
                           ").");
}

void TUpdateLock::LinkInTheWay(const QString& folder) {
    // The file in the way is named by its full path, as the text files' errors name theirs.
    throw TUpdateLockError(std::string(kCannotOpenFile) + " \"" + PathIn(folder).toStdString() + kLockIsLink);
}
