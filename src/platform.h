// The command interpreter of the update and the command it is fed, per platform.
#pragma once

#include <QByteArray>

class QProcess;

// Sets up the child process: the interpreter with no arguments, pipes on its standard streams
// (standard error joined to standard output, in order), a hidden window, and the program's
// working folder and environment.
void ConfigureCommandProcess(QProcess& process);

// The bytes written to the interpreter at every update.
QByteArray DownloadCommand();

// The file name of the download script that the command runs, in the program's working folder.
const char* DownloadScriptName();
