// The user's rate folder on Windows: the Start menu shortcut's, %APPDATA%\Kalvores.
#include "platform/userfolder.h"

#include <QDir>

QString UserFolder() {
    const QString appData = qEnvironmentVariable("APPDATA");
    return appData.isEmpty() ? QString() : QDir(appData).filePath(QStringLiteral("Kalvores"));
}

TInstalledFiles InstalledFiles(const QString& programDir) {
    return {programDir, {QStringLiteral("kalvores.txt"), QStringLiteral("wget.bat")}};
}

const char* UserFolderHelp() {
    return "  --user-folder  le dossier de l'utilisateur, %APPDATA%\\Kalvores (celui du raccourci du\n"
           "                 menu Démarrer), créé et garni\n";
}
