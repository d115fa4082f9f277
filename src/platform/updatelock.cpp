// The update's folder lock: what is the same on every platform (see updatelock.h).
#include "platform/updatelock.h"

#include <QDir>
#include <stdexcept>

QString TUpdateLock::PathIn(const QString& folder) {
    return QDir::toNativeSeparators(QDir(folder).absoluteFilePath(QString::fromLatin1(kLockFile)));
}

namespace {

std::string Native(const QString& folder) { return QDir::toNativeSeparators(QDir(folder).absolutePath()).toStdString(); }

}  // namespace

void TUpdateLock::CannotOpen(const QString& folder, const std::string& reason) {
    throw TUpdateLockError("Pas de mise-à-jour possible dans le dossier \"" + Native(folder) + "\" : son fichier " +
                           kLockFile + " ne peut être ni créé ni ouvert (" + reason + ").");
}

void TUpdateLock::CannotLock(const QString& folder, const std::string& reason) {
    throw TUpdateLockError("Pas de mise-à-jour possible dans le dossier \"" + Native(folder) + "\" : son fichier " +
                           kLockFile + " ne peut pas être verrouillé (" + reason + ").");
}

void TUpdateLock::LinkInTheWay(const QString& folder) {
    // The file in the way is named by its full path, as the text files' errors name theirs.
    throw TUpdateLockError("Impossible d'ouvrir le fichier \"" + PathIn(folder).toStdString() +
                           "\" : c'est un lien, et la mise-à-jour ne suit aucun lien.");
}
