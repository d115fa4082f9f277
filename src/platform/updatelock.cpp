// The update's folder lock: what is the same on every platform (see updatelock.h).
#include "platform/updatelock.h"

#include <QDir>
#include <stdexcept>

QString TUpdateLock::PathIn(const QString& folder) {
    return QDir::toNativeSeparators(QDir(folder).absoluteFilePath(QString::fromLatin1(kLockFile)));
}

void TUpdateLock::CannotOpen(const QString& path, const std::string& reason) {
    throw std::runtime_error("Impossible d'ouvrir le fichier \"" + path.toStdString() + "\" : " + reason);
}

void TUpdateLock::LinkInTheWay(const QString& path) {
    CannotOpen(path, "c'est un lien, et la mise-à-jour ne suit aucun lien");
}
