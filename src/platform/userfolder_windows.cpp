// The user's rate folder on Windows: the Start menu shortcut's, %APPDATA%\Kalvores.
#include "platform/userfolder.h"

#include <QDir>

#include "core/texts.h"

QString UserFolder() {
    const QString appData = qEnvironmentVariable("APPDATA");
    return appData.isEmpty() ? QString() : QDir(appData).filePath(QStringLiteral("Kalvores"));
}

TInstalledFiles InstalledFiles(const QString& programDir) {
    return {programDir, {QStringLiteral("kalvores.txt"), QStringLiteral("wget.bat")}};
}

const char* UserFolderHelp() {
    return kalvores::kUserFolderHelpWindows;
}
