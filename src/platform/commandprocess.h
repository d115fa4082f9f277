// The command interpreter of the update and the command it is fed: one interface, made per
// platform (commandprocess_windows.cpp, commandprocess_posix.cpp).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The interpreter of the update as a child process: no arguments, pipes of its own on its
// standard streams (standard error joined to standard output, in order), a hidden window, and
// the program's working folder and environment, with the variables of SetVariable more.
//
// Its output is read only when asked: between two reads it waits in the pipe, or in a buffer of
// the size of what came since the last read, so that a child writing without end blocks on a
// full pipe instead of filling the program's memory.
//
// The interpreter is found by its full path, never by a search: /bin/sh, or cmd.exe in the
// system folder. On Windows it inherits the ends of its pipes and no other handle of the program.
//
// The rule when the program ends (or the object goes) during an update, the same on every
// system, unless SetEndsWithProgram says otherwise: the script runs to its end with its output
// discarded, and so does the download tool it
// started; nothing is killed. The program's ends of the pipes are closed: the interpreter reads
// the end of its input once the script is done, and ends. What the script writes after that goes
// nowhere: on Windows the write fails, and on POSIX systems the interpreter starts with SIGPIPE
// ignored (which its children inherit), so that a write to the pipe without reader fails there
// too instead of killing the writer.
class TCommandProcess {
public:
    virtual ~TCommandProcess() = default;

    // Starts the interpreter (again, when the former one has ended); throws std::runtime_error
    // with the system's reason when it cannot.
    virtual void Start() = 0;
    // Whether the started interpreter has not ended; false before the first start.
    virtual bool Running() = 0;
    virtual std::int64_t ProcessId() = 0;
    // Writes `bytes` to its standard input; false when that fails. On POSIX systems all of them
    // at once. On Windows line by line, each line only once the interpreter has read all that
    // came before it (its input pipe is empty), the later ones from a timer of their own: Wine's
    // cmd runs only the first line of what one read from a pipe gives it and loses the rest, so
    // a pipe that holds two lines would lose one. A line that waits is written even after the
    // update has ended (the second of two updates started while the first one's script runs
    // waits for that script's end); it is dropped when the interpreter is started again, and
    // written at once with the others when the object goes. A script that reads its own input
    // would take the lines written while it runs.
    virtual bool Write(std::string_view bytes) = 0;
    // The count of bytes waiting on its standard output, without blocking; 0 when none are or
    // when it cannot be told.
    virtual std::size_t BytesWaiting() = 0;
    // Reads up to `size` bytes of its output; does not block while BytesWaiting() is not 0.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    // Drops the output waiting now; `seen`, if given, is shown each piece of it first.
    virtual void DropWaiting(const std::function<void(std::string_view)>& seen = {}) = 0;
    // `wake` is called from the event loop when output comes or the interpreter ends: on POSIX
    // systems whenever that happens (the program reads the pipe into its own buffer as output
    // comes, so the owner must drop what it does not want then); on Windows, where the output
    // waits in the pipe, only while watching is on, within kWatchMs of its coming.
    virtual void OnOutput(std::function<void()> wake) = 0;
    virtual void SetWatching(bool on) = 0;
    static constexpr int kWatchMs = 30;
    // From the next start on, the interpreter and everything it starts end with the program
    // (or this object), however the program ends, kill included: on Linux the interpreter gets a
    // parent-death signal and a process group of its own, which is sent SIGTERM then; on Windows
    // they are in a job object that ends with its last handle. Off by default: see the rule above.
    virtual void SetEndsWithProgram(bool on) = 0;
    // Ends the interpreter and everything it started (SIGTERM to its group, SIGKILL after a
    // while; the job's end on Windows) and waits for the interpreter's end, a few seconds at most.
    // Only with SetEndsWithProgram.
    virtual void EndAll() = 0;
    // A variable of the interpreter's environment besides the program's own (replacing one of
    // that name), from the next start on.
    virtual void SetVariable(const QString& name, const QString& value) = 0;
    // The program started in place of the interpreter (a test's nonexistent one, or a recorder
    // of its input), with its arguments (no double quotes in them).
    virtual void SetProgram(const QString& program, const QStringList& arguments = {}) = 0;
};

std::unique_ptr<TCommandProcess> NewCommandProcess();

// The bytes written to the interpreter at every update.
QByteArray DownloadCommand();
// The command, written after DownloadCommand(), by which the interpreter reports the script's
// end: a line holding `lead` and the script's exit status.
QByteArray EndReportCommand(const std::string& lead);
// The variable that hands the script the folder of the installed programs (the converter's).
inline constexpr const char* kProgramDirVariable = "KALVORES_PROGRAM_DIR";
// The file name of the download script that the command runs, in the program's working folder.
const char* DownloadScriptName();
