// The seeding of a user's rate folder from the installed files, the same on every platform: what
// is missing is copied, a download script that the project shipped and the user never edited is
// replaced by the installed one, the user's own copy stays and a newer one is told once.
#include "platform/userfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include "core/texts.h"

using namespace kalvores;

namespace {

bool ReadAll(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Writes `bytes` to `path` whole or not at all; an existing file keeps its permissions.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The sums of the shipped versions, by file name; none when the list cannot be read.
QHash<QString, QSet<QByteArray>> ShippedSums(const QString& folder) {
    QHash<QString, QSet<QByteArray>> sums;
    QByteArray list;
    if (!ReadAll(QDir(folder).filePath(QString::fromLatin1(kShippedScriptsFile)), list)) return sums;
    for (const QByteArray& line : list.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2 && fields[0].size() == 64) {
            sums[QString::fromUtf8(fields[1])].insert(fields[0].toLower());
        }
    }
    return sums;
}

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

bool SeedUserFolder(const QString& folder, const TInstalledFiles& installed, QStringList& said,
                    std::string& reason) {
    if (!QDir().mkpath(folder)) {
        reason = kCannotMakeFolder + Shown(folder).toStdString() + "\"";
        return false;
    }
    const QString source = QDir::cleanPath(QDir(installed.folder).absolutePath());
    const QHash<QString, QSet<QByteArray>> shipped = ShippedSums(source);
    for (const QString& name : installed.names) {
        const QString from = QDir(source).filePath(name);
        const QString to = QDir(folder).filePath(name);
        if (!QFileInfo(from).isFile()) continue;
        const QFileInfo target(to);
        if (target.isSymLink()) continue;  // the user's arrangement, whatever it points to
        if (!target.exists()) {
            QFile::copy(from, to);
            // A copy of a read-only installed file would stay read-only: the rates are rewritten.
            QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
            continue;
        }
        QByteArray fresh;
        QByteArray current;
        // Only the scripts of the list are ever replaced or told: the rates are the user's.
        if (!shipped.contains(name) || !target.isFile() || !ReadAll(from, fresh) || !ReadAll(to, current) ||
            current == fresh) {
            continue;
        }

        if (shipped.value(name).contains(Sha256(current))) {
            if (WriteAll(to, fresh)) {
                said << QString::fromUtf8(kScriptReplacedText)
                            .arg(name, Shown(from));
            }
            continue;
        }
        // The user's own copy: a newer installed version is said once, the marker holding its sum.
        const QString marker = QDir(folder).filePath(QStringLiteral(".newer-") + name);
        const QByteArray freshSum = Sha256(fresh);
        QByteArray told;
        if (ReadAll(marker, told) && told.trimmed() == freshSum) continue;
        said << QString::fromUtf8(kNewerScriptText)
                    .arg(name, Shown(from), Shown(to));
        if (!QFileInfo(marker).isSymLink()) WriteAll(marker, freshSum + '\n');
    }
    return true;
}
