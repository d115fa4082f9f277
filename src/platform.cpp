// The command interpreter per platform: cmd fed "wget.bat" CR LF on Windows, /bin/sh fed
// "sh ./wget.sh" LF elsewhere.
#include "platform.h"

#include <QProcess>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

void ConfigureCommandProcess(QProcess& process) {
#if defined(Q_OS_WIN)
    process.setProgram(QStringLiteral("cmd"));
    // The console window that the system would give the interpreter stays hidden.
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->flags |= CREATE_NO_WINDOW;
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_HIDE;
    });
#else
    process.setProgram(QStringLiteral("/bin/sh"));
#endif
    process.setArguments({});
    // Both streams are read, so that a script writing much to standard error cannot stall on a
    // full pipe; joined, they keep their order in the console.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // No working folder or environment of its own: the child inherits the program's.
    process.setWorkingDirectory(QString());
}

QByteArray DownloadCommand() {
#if defined(Q_OS_WIN)
    return QByteArrayLiteral("wget.bat\r\n");
#else
    return QByteArrayLiteral("sh ./wget.sh\n");
#endif
}

const char* DownloadScriptName() {
#if defined(Q_OS_WIN)
    return "wget.bat";
#else
    return "wget.sh";
#endif
}
