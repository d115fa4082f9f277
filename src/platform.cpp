// The command interpreter per platform: cmd fed "wget.bat" CR LF on Windows, /bin/sh fed
// "sh ./wget.sh" LF elsewhere.
#include "platform.h"

#include <QProcess>

void ConfigureCommandProcess(QProcess& process) {
#if defined(Q_OS_WIN)
    process.setProgram(QStringLiteral("cmd"));
#else
    process.setProgram(QStringLiteral("/bin/sh"));
#endif
    process.setArguments({});
}

QByteArray DownloadCommand() {
#if defined(Q_OS_WIN)
    return QByteArrayLiteral("wget.bat\r\n");
#else
    return QByteArrayLiteral("sh ./wget.sh\n");
#endif
}
