// The user's rate folder on POSIX systems: kalvores-launcher's rule (KALVORES_HOME, else the XDG
// data folder's kalvores).
#include "platform/userfolder.h"

#include <QDir>

#include "core/texts.h"

QString UserFolder() {
    const QString home = qEnvironmentVariable("KALVORES_HOME");
    if (!home.isEmpty()) return home;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.startsWith(QLatin1Char('/'))) {  // unset, empty or relative: the XDG default
        const QString user = qEnvironmentVariable("HOME");
        if (user.isEmpty()) return {};
        data = QDir(user).filePath(QStringLiteral(".local/share"));
    }
    return QDir(data).filePath(QStringLiteral("kalvores"));
}

TInstalledFiles InstalledFiles(const QString& programDir) {
    return {QDir(programDir).filePath(QStringLiteral("../share/kalvores")),
            {QStringLiteral("kalvores.txt"), QStringLiteral("wget.sh"), QStringLiteral("wget.bat")}};
}

const char* UserFolderHelp() {
    return kalvores::kUserFolderHelpPosix;
}
