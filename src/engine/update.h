// The rate update as an engine of its own: the command interpreter that runs the download
// script, the timer that reads and watches its output (every millisecond while output comes;
// asleep while the interpreter is silent, woken by its output or its end), the decoding of that output and the console
// watch that finds the markers in it. It needs QtCore only, so that a program without windows can
// run an update; the main window starts it and shows what it tells.
//
// How an update ends: a marker line ("successfully downloaded" wins over "WGET error") in the
// output, or in the extra lines that the owner tests (the console window's typed text); else the
// script's end, which the interpreter reports by a line that holds a token made anew for every
// update (see StartDownload); else the interpreter's own end. Without a success marker every end
// is the download error.
#pragma once

#include <QByteArray>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/console.h"
#include "platform/commandprocess.h"
#include "platform/consoledecoder.h"
#include "platform/updatelock.h"

class QTimer;

class TUpdateEngine final : public QObject {
    Q_OBJECT

public:
    explicit TUpdateEngine(QObject* parent = nullptr);
    ~TUpdateEngine() override;

    // Starts an update: first the folder's lock (see TUpdateLock: Busy, and nothing else, when
    // another update holds it; LockFailed, and nothing else, when it cannot be taken), the interpreter if it is not running (throws std::runtime_error
    // when it cannot start), the timer, then Started, then the command. A second call while an
    // update runs starts it again over the same interpreter. A script missing from the working
    // folder ends the update at once, with a console line that names it.
    //
    // The lock is held until the owner has handled Succeeded or Failed (the extraction included)
    // and the interpreter has run everything the updates gave it: every run of the script that
    // was written to it, a second one queued by a second call included, has returned (its end
    // report has come), or the interpreter has ended. Then Idle.
    void StartDownload();

    // Whether the interpreter, the script and its download end with this engine (and with the
    // program, however it ends), as they must for a program that others start and end; set
    // before the first update. Off by default, the window's rule: a program that ends leaves
    // them to run to their end, their output discarded.
    void SetHelpersEndWithProgram(bool on) { prCmd->SetEndsWithProgram(on); }
    // Ends the interpreter and all it started now (with SetHelpersEndWithProgram): the update
    // running, if any, ends without a signal, and the lock is released.
    void EndHelpers();

    // Whether an update is running (its timer is on).
    bool Updating() const;
    // Whether this engine holds the folder's lock: from the start of an update to the end of the
    // owner's handling of its outcome (the extraction's writes included), and on until the
    // script's last run has returned to the interpreter.
    bool HoldsLock() const { return m_lock.Held(); }

    // The markers of lines that the owner tests besides the output (text typed into its console),
    // asked at every tick.
    void SetExtraMarkers(std::function<kalvores::TMarkers()> markers) { m_extraMarkers = std::move(markers); }

    // For the tests and the benchmarks.
    TCommandProcess* CommandProcess() const { return prCmd.get(); }
    QTimer* CommandTimer() const { return tiCmd; }
    kalvores::TConsoleWatch& ConsoleWatch() { return m_console; }

    // The full path of the script that the update runs.
    static QString ScriptPath();

signals:
    // The update has started: the console is to be emptied (and shown).
    void Started();
    // Text for the console, continuing its last line (UTF-8, lines ended by LF).
    void Output(const std::string& text);
    // The success marker came: the page file to extract, in the working folder.
    void Succeeded(const std::string& pageFile);
    // The download failed: a failure marker, the script's or the interpreter's end without a
    // marker, a missing script, a command that could not be written.
    void Failed();
    // Another update holds the working folder's lock: this one has not started.
    void Busy();
    // The working folder's lock cannot be taken (see TUpdateLockError): `text`, in French, names
    // the folder and the system's reason. The update has not started.
    void LockFailed(const std::string& text);
    // The folder's lock has been released: no run of the script is left.
    void Idle();

private:
    void tiCmdTimer();
    void Tick();
    void EndWithoutMarker();
    void Stop();
    void Finish(bool success);
    // Output that is not the update's, or comes while none runs: the ends of runs are looked for.
    void SeeOutput(std::string_view bytes);
    void Wake();
    void ReleaseIfDone();

    std::unique_ptr<TCommandProcess> prCmd;
    QTimer* tiCmd = nullptr;
    kalvores::TConsoleWatch m_console;
    TConsoleDecoder m_decoder;
    std::vector<char> m_readBuffer;
    std::function<kalvores::TMarkers()> m_extraMarkers;
    TUpdateLock m_lock;
    std::deque<std::string> m_runs;  // the end leads of the runs written and not yet ended, oldest first
    std::string m_scanTail;          // the last bytes seen, for a lead cut between two reads
    bool m_handling = false;         // the owner is handling an outcome
};
