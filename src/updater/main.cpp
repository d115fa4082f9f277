// kalvores-update: one rate update without the window, as Fichier > "Mise-à-jour" runs it (the
// same engine, script, markers, extraction and files), for schedules and scripts. It prints the
// script's lines and one French line with the verdict, and tells the verdict by its exit status.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "core/extraction.h"
#include "platform/osfile.h"
#include "core/ratefile.h"
#include "core/texts.h"
#include "engine/systemformat.h"
#include "engine/update.h"
#include "platform/commandprocess.h"
#include "platform/consoleoutput.h"
#include "platform/updatelock.h"
#include "platform/stoprequest.h"
#include "platform/userfolder.h"

using namespace kalvores;

namespace {

// The exit statuses; a larger one wins where an update meets more than one outcome.
enum TStatus : int {
    kWritten = 0,        // the new rates are written
    kWrittenWarned = 1,  // written, with rows missing or more rows than expected
    kDownloadFailed = 2, // the script found no page; the rates are unchanged
    kPageRefused = 3,    // the page has too few rows; the former rates are kept
    kFolderUnusable = 4, // the folder cannot be entered, or its files cannot be read or written
    kUpdateRunning = 5,  // another update runs in this folder
    kStopped = 6,        // told to end (SIGTERM, SIGINT, Ctrl+C): the script ended, no file changed
    kUsage = 64,
};

// How long the script may go on after its marker before it is ended with the program.
constexpr int kLingerMs = 60 * 1000;

// The help, with the platform's script, folder and console.
std::string Help() {
    return std::string(kUpdaterHelpUsage) + DownloadScriptName() + kUpdaterHelpFolder + UserFolderHelp() +
           kUpdaterHelpRest + ConsoleHelp();
}

// Standard output (platform/consoleoutput.h says how it is written on each platform).
class TPrinter {
public:
    // Text as the engine gives it: UTF-8, lines ended by LF, a line possibly continued later.
    void Text(const std::string& text) {
        if (text.empty()) return;
        WriteOutput(TOutputStream::Output, text);
        m_lineOpen = text.back() != '\n';
    }
    // A line of its own, after whatever line the script left open.
    void Line(const std::string& line) {
        if (m_lineOpen) Text("\n");
        Text(line + "\n");
    }

private:
    bool m_lineOpen = false;
};

// The extraction's host without a window: each dialog is a line. The extraction's outcome is
// the verdict.
class TConsoleHost final : public IExtractHost {
public:
    explicit TConsoleHost(TPrinter& printer) : m_printer(printer) {}

    void ShowMessage(const std::string& caption, const std::string& text, TMsgKind) override {
        m_printer.Line(caption + " : " + text);
    }
    void ClickSortDefault() override {}
    void ShowRates(const TKalvores&, const std::string&) override {}

    void Judge(TExtractOutcome outcome) {
        switch (outcome) {
            case TExtractOutcome::Written: Raise(kWritten); return;
            case TExtractOutcome::WrittenRowsMissing:
            case TExtractOutcome::WrittenExtraRows: Raise(kWrittenWarned); return;
            case TExtractOutcome::RefusedTooFewRows: Raise(kPageRefused); return;
            case TExtractOutcome::RateFileUnreadable:
            case TExtractOutcome::InOutError: break;
        }
        Raise(kFolderUnusable);  // the extraction's input/output errors, the reload's
    }
    void Raise(int status) { this->status = std::max(this->status, status); }
    int status = kWritten;

private:
    TPrinter& m_printer;
};

// Makes the user's folder if needed and brings the installed files into it (platform/userfolder.h
// says the rule), showing what that says. False, with the reason, when the folder cannot be made.
// (The script finds the converter beside this program by the folder that the engine hands it,
// not by the PATH.)
bool PrepareUserFolder(const QString& folder, TPrinter& printer, std::string& reason) {
    const QString here = QCoreApplication::applicationDirPath();
    QStringList said;
    if (!SeedUserFolder(folder, InstalledFiles(here), said, reason)) return false;
    for (const QString& line : said) printer.Line(line.toStdString());
    return true;
}

std::string RateFilePath() {
    return QDir::toNativeSeparators(QDir::current().absoluteFilePath(QString::fromLatin1(kRateFile))).toStdString();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TPrinter printer;

    bool userFolder = false;
    bool seedOnly = false;
    bool scheduled = false;  // a warning is not a failure to the scheduler
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h" || argument == "/?") {
            printer.Text(Help());
            return kWritten;
        }
        if (argument == "--scheduled") {
            scheduled = true;
            continue;
        }
        if (argument == "--user-folder") {
            userFolder = true;
            continue;
        }
        if (argument == "--seed-user-folder") {
            userFolder = seedOnly = true;
            continue;
        }
        const std::string usage = "kalvores-update : option inconnue « " + argument +
                                  " » (kalvores-update --help dit les options).\n";
        WriteOutput(TOutputStream::Error, usage);
        return kUsage;
    }

    if (userFolder) {
        const QString folder = UserFolder();
        std::string reason;
        if (folder.isEmpty()) {
            printer.Line(std::string(kUpdateErrorCaption) + " : " + kNoUserFolderText);
            return kFolderUnusable;
        }
        if (!PrepareUserFolder(folder, printer, reason) || !QDir::setCurrent(folder)) {
            if (reason.empty()) {
                reason = kCannotEnterFolder + QDir::toNativeSeparators(folder).toStdString() + "\"";
            }
            printer.Line(std::string(kUpdateErrorCaption) + " : " + AsSentence(reason));
            return kFolderUnusable;
        }
        if (seedOnly) return kWritten;
    }

    // The reload reads the rate file by the user's separators, as the window does.
    const TNumberFormat format = SystemNumberFormat();

    TConsoleHost host(printer);
    TUpdateEngine engine;
    // Nobody is left to read the script's output once this program has ended, however it ends.
    engine.SetHelpersEndWithProgram(true);
    std::string ratesDate;
    TKalvores rates;
    bool done = false;
    auto finish = [&](int status) {
        host.Raise(status);
        done = true;
        // The folder is the update's until its script has returned to the interpreter (what it
        // does after its marker included): the program ends when the engine lets the lock go.
        if (!engine.HoldsLock()) {
            QCoreApplication::exit(0);
        } else {
            // A script that lingers after its marker is ended with the program.
            QTimer::singleShot(kLingerMs, &engine, [] { QCoreApplication::exit(0); });
        }
    };
    QObject::connect(&engine, &TUpdateEngine::Idle, [&] {
        if (done) QCoreApplication::exit(0);
    });
    QObject::connect(&engine, &TUpdateEngine::Output, [&](const std::string& text) { printer.Text(text); });
    QObject::connect(&engine, &TUpdateEngine::Busy, [&] {
        printer.Line(std::string(kUpdateErrorCaption) + " : " + kUpdateBusyText);
        finish(kUpdateRunning);
    });
    QObject::connect(&engine, &TUpdateEngine::LockFailed, [&](const std::string& text) {
        printer.Line(std::string(kUpdateErrorCaption) + " : " + text);
        finish(kFolderUnusable);
    });
    QObject::connect(&engine, &TUpdateEngine::Failed, [&] {
        printer.Line(std::string(kUpdateErrorCaption) + " : " + kDownloadFailedText);
        finish(kDownloadFailed);
    });
    QObject::connect(&engine, &TUpdateEngine::Succeeded, [&](const std::string&) {
        host.Judge(ExtractRates(ratesDate, rates, format, host).outcome);
        const std::string written = std::to_string(rates.size()) + " kalvores du " + ratesDate + " écrites dans " +
                                    RateFilePath() + ".";
        switch (host.status) {
            case kWritten: printer.Line(kUpdateDoneText + written); break;
            case kWrittenWarned: printer.Line(kUpdateWarnedText + written); break;
            case kPageRefused: printer.Line(kUpdateRefusedText + RateFilePath() + "."); break;
            default: printer.Line(kUpdateInterruptedText); break;
        }
        finish(kWritten);
    });
    // Told to end: the script and its download end, and the files stay as they are. Once the
    // outcome is known (the rates written), only the script that lingers is ended.
    bool stopping = false;
    OnStopRequest([&](const std::string& name) {
        if (stopping) return;
        stopping = true;
        engine.EndHelpers();
        if (!done) {
            printer.Line(kStoppedLead + name + kStoppedRest);
            host.status = kStopped;
            done = true;
        }
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, &engine, [&] {
        try {
            engine.StartDownload();
        } catch (const std::exception& error) {
            // The interpreter: nothing was downloaded.
            printer.Line(std::string(kUpdateErrorCaption) + " : " + AsSentence(error.what()));
            finish(kFolderUnusable);
        }
    });
    if (!done) app.exec();
    return scheduled && host.status == kWrittenWarned ? kWritten : host.status;
}
