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

using namespace kalvores;

namespace {

constexpr std::size_t kReadSize = 65535;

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
    tiCmd->setInterval(1);
    connect(tiCmd, &QTimer::timeout, this, &TUpdateEngine::tiCmdTimer);
    // Output that comes between updates belongs to the one that has ended; it would be discarded
    // when the next one starts, and is dropped now so that a chatty child cannot fill the memory.
    prCmd->DropUnwanted([this] { return tiCmd->isActive(); });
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
    if (!m_lock.TryTake(QDir::currentPath())) {
        emit Busy();
        return;
    }
    TCommandProcess& process = *prCmd;
    // A new interpreter when the former one has ended, whatever ended it.
    if (!process.Running()) {
        try {
            process.Start();
        } catch (...) {
            if (!Updating()) m_lock.Release();
            throw;
        }
    }
    tiCmd->start();
    // Output still waiting belongs to an earlier update: its marker must not end this one.
    process.DropWaiting();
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
        emit Output("Script de téléchargement introuvable: " + script.toStdString() + "\n");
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
    // An interpreter that cannot take the command will never give a marker.
    if (!process.Write(std::string_view(command.constData(), static_cast<std::size_t>(command.size())))) {
        EndWithoutMarker();
    }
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
    if (success) {
        emit Succeeded(kPageFile);
    } else {
        emit Failed();
    }
    // The owner has handled the end (the extraction has written the rate file): the folder is free,
    // unless the handler has started the next update meanwhile.
    if (!Updating()) m_lock.Release();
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
        m_console.Feed(m_decoder.Decode(std::string_view(m_readBuffer.data(), count)));
    }
    if (std::string text = m_console.TakeText(kConsoleBytesPerTick); !text.empty()) emit Output(text);

    // The lines as they were completed, and the owner's own lines (the console's typing). A
    // marker counts before the script's end that came in the same read.
    TMarkers markers = m_console.Markers();
    if (m_extraMarkers) markers.Add(m_extraMarkers());
    if (!markers.finished) {
        // A script that has returned to the interpreter, or an interpreter that has ended with
        // its output all read, can bring no marker any more.
        if (m_console.ScriptEnded() || (interpreterEnded && prCmd->BytesWaiting() == 0)) EndWithoutMarker();
        return;
    }

    Stop();
    Finish(markers.success);
}
