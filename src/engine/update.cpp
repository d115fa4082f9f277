// The rate update's engine (see update.h).
#include "update.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <string_view>

#include "core/ratefile.h"
#include "core/texts.h"

using namespace kalvores;

namespace {

constexpr std::size_t kReadSize = 65535;
// The timer's interval while output comes, and while the interpreter is silent: then it only
// tests the owner's own lines (the console's typing) now and then, and the interpreter's output
// or end wakes it at once (see Wake).
constexpr int kTickMs = 1;
constexpr int kSilentTickMs = 100;

// A text that only this update's interpreter can write: 128 bits from the system's random
// source, in hexadecimal after a fixed word (which holds neither marker).
std::string NewEndLead() {
    static const char* const kDigits = "0123456789abcdef";
    std::string lead = "kalvores-end-";
    for (int i = 0; i < 4; ++i) {
        const quint32 word = QRandomGenerator::system()->generate();
        for (int shift = 28; shift >= 0; shift -= 4) lead.push_back(kDigits[(word >> shift) & 15]);
    }
    return lead;
}

}  // namespace

TUpdateEngine::TUpdateEngine(QObject* parent) : QObject(parent), prCmd(NewCommandProcess()) {
    tiCmd = new QTimer(this);
    tiCmd->setTimerType(Qt::PreciseTimer);
    tiCmd->setInterval(kTickMs);
    connect(tiCmd, &QTimer::timeout, this, &TUpdateEngine::tiCmdTimer);
    prCmd->OnOutput([this] { Wake(); });
    // The script finds the converter beside this program, wherever the PATH points.
    prCmd->SetVariable(QString::fromLatin1(kProgramDirVariable),
                       QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

TUpdateEngine::~TUpdateEngine() = default;

bool TUpdateEngine::Updating() const { return tiCmd->isActive(); }

QString TUpdateEngine::ScriptPath() {
    return QDir::toNativeSeparators(QDir::current().absoluteFilePath(QString::fromLatin1(DownloadScriptName())));
}

void TUpdateEngine::StartDownload() {
    // Never two updates at once on one folder; a second one of this engine has the lock already.
    try {
        if (!m_lock.TryTake(QDir::currentPath())) {
            emit Busy();
            return;
        }
    } catch (const TUpdateLockError& error) {
        emit LockFailed(error.what());
        return;
    }
    TCommandProcess& process = *prCmd;
    // A new interpreter when the former one has ended, whatever ended it.
    if (!process.Running()) {
        m_runs.clear();
        m_scanTail.clear();
        try {
            process.Start();
        } catch (...) {
            ReleaseIfDone();
            throw;
        }
    }
    tiCmd->start(kTickMs);
    process.SetWatching(true);
    // Output still waiting belongs to an earlier update: its marker must not end this one.
    process.DropWaiting([this](std::string_view bytes) { SeeOutput(bytes); });
    m_console.Reset();
    m_decoder.Reset();
    const std::string lead = NewEndLead();
    m_console.SetEndLead(lead);
    emit Started();

    // Only the script in the working folder is run: cmd would look for a missing wget.bat on the
    // PATH next.
    const QString script = ScriptPath();
    if (!QFileInfo(script).isFile()) {
        Stop();
        emit Output(kScriptMissingText + script.toStdString() + "\n");
        Finish(false);
        return;
    }

    // The command, then a line that the interpreter runs once the script has returned to it:
    // it writes the lead and the script's exit status. Every line that holds the lead is cut from
    // the console text at the lead (see TConsoleWatch::SetEndLead), so the report does not show;
    // where cmd echoes the command line itself, that echo has only the word "echo" before the
    // lead. How the two lines reach the interpreter is the platform's (see TCommandProcess::Write).
    QByteArray command = DownloadCommand();
    command += EndReportCommand(lead);
    m_runs.push_back(lead);
    // An interpreter that cannot take the command will never give a marker.
    if (!process.Write(std::string_view(command.constData(), static_cast<std::size_t>(command.size())))) {
        m_runs.pop_back();
        EndWithoutMarker();
    }
}

void TUpdateEngine::EndHelpers() {
    tiCmd->stop();
    prCmd->EndAll();
    m_runs.clear();
    m_scanTail.clear();
    prCmd->SetWatching(false);
    m_lock.Release();
}

void TUpdateEngine::Stop() {
    tiCmd->stop();
    emit Output(m_console.TakeText());  // what was read and not yet shown
}

void TUpdateEngine::EndWithoutMarker() {
    Stop();
    Finish(false);
}

void TUpdateEngine::Finish(bool success) {
    struct THandling {
        bool& flag;
        explicit THandling(bool& f) : flag(f) { flag = true; }
        ~THandling() { flag = false; }
    };
    {
        const THandling handling(m_handling);
        if (success) {
            emit Succeeded(kPageFile);
        } else {
            emit Failed();
        }
    }
    // The owner has handled the end (the extraction has written the rate file): the folder is free
    // once the script's runs have all returned, unless the handler has started the next update.
    ReleaseIfDone();
}

void TUpdateEngine::SeeOutput(std::string_view bytes) {
    if (m_runs.empty() || bytes.empty()) return;
    // The interpreter runs the commands in the order they came: a run's end is the end of every
    // one before it. The leads are all of one length.
    const std::size_t keep = m_runs.front().size() - 1;
    const std::string joint = m_scanTail + std::string(bytes.substr(0, std::min(bytes.size(), keep)));
    for (std::size_t i = m_runs.size(); i > 0; --i) {
        const std::string& lead = m_runs[i - 1];
        if (joint.find(lead) != std::string::npos || bytes.find(lead) != std::string_view::npos) {
            m_runs.erase(m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (bytes.size() >= keep) {
        m_scanTail.assign(bytes.substr(bytes.size() - keep));
    } else {
        m_scanTail.append(bytes);
        if (m_scanTail.size() > keep) m_scanTail.erase(0, m_scanTail.size() - keep);
    }
}

void TUpdateEngine::Wake() {
    if (Updating()) {
        // The timer reads, at its next tick: at once if it was sleeping.
        if (tiCmd->interval() != kTickMs) tiCmd->start(kTickMs);
        return;
    }
    // Between updates the output is nobody's: it is dropped as it comes (so that a chatty child
    // cannot fill the memory), after the ends of runs are looked for in it.
    prCmd->DropWaiting([this](std::string_view bytes) { SeeOutput(bytes); });
    ReleaseIfDone();
}

void TUpdateEngine::ReleaseIfDone() {
    if (Updating() || m_handling || !m_lock.Held()) return;
    if (!m_runs.empty() && prCmd->Running()) {
        prCmd->SetWatching(true);  // the output is watched for the last run's end
        return;
    }
    m_runs.clear();
    m_scanTail.clear();
    prCmd->SetWatching(false);
    m_lock.Release();
    emit Idle();
}

void TUpdateEngine::tiCmdTimer() {
    // No error may pass into Qt's event loop; one here (memory) ends the update as a failure.
    try {
        Tick();
    } catch (const std::exception&) {
        tiCmd->stop();
        Finish(false);
    }
}

void TUpdateEngine::Tick() {
    // What is waiting now is read and its lines tested, in reads of at most kReadSize bytes: no
    // more, so that a child writing without end cannot hold the tick. The console, whose text is
    // the costly part, gets a bounded share per tick; a flood reaches it only in part.
    m_readBuffer.resize(kReadSize);
    // Asked first: an interpreter that has ended may still have output waiting.
    const bool interpreterEnded = !prCmd->Running();
    for (std::size_t left = prCmd->BytesWaiting(); left > 0;) {
        const std::size_t count = prCmd->Read(m_readBuffer.data(), std::min<std::size_t>(left, kReadSize));
        if (count == 0) break;
        left -= std::min(left, count);
        SeeOutput(std::string_view(m_readBuffer.data(), count));
        m_console.Feed(m_decoder.Decode(std::string_view(m_readBuffer.data(), count)));
    }
    const std::string text = m_console.TakeText(kConsoleBytesPerTick);
    if (!text.empty()) emit Output(text);
    // Nothing left to read or show: the timer sleeps until the interpreter writes or ends.
    const bool silent = text.size() < kConsoleBytesPerTick && prCmd->BytesWaiting() == 0;

    // The lines as they were completed, and the owner's own lines (the console's typing). A
    // marker counts before the script's end that came in the same read.
    TMarkers markers = m_console.Markers();
    if (m_extraMarkers) markers.Add(m_extraMarkers());
    if (!markers.finished) {
        // A script that has returned to the interpreter, or an interpreter that has ended with
        // its output all read, can bring no marker any more.
        if (m_console.ScriptEnded() || (interpreterEnded && prCmd->BytesWaiting() == 0)) {
            EndWithoutMarker();
        } else if (silent && tiCmd->interval() != kSilentTickMs) {
            tiCmd->start(kSilentTickMs);
        }
        return;
    }

    Stop();
    Finish(markers.success);
}
