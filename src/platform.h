// The command interpreter of the update and the command it is fed, per platform.
#pragma once

#include <QByteArray>

class QProcess;

// Sets up the child process: the interpreter, its pipes, a hidden window, no arguments, the
// program's working folder and environment.
void ConfigureCommandProcess(QProcess& process);

// The bytes written to the interpreter at every update.
QByteArray DownloadCommand();
