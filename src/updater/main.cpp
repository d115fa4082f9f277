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
#include "core/osfile.h"
#include "core/ratefile.h"
#include "update.h"
#include "platform/updatelock.h"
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
    kUsage = 64,
};

constexpr const char* kDownloadFailedText = "Pas possible de télécharger les kalvores actuelles!";

const char* const kHelp =
    "Usage : kalvores-update [--user-folder]\n"
    "\n"
    "Met à jour les kalvores (les cours de change) comme Fichier > « Mise-à-jour » de Kalvores,\n"
    "sans fenêtre : lance le script de téléchargement du dossier des cours (wget.sh, ou wget.bat\n"
    "sous Windows), affiche ce qu'il dit, puis écrit le nouveau kalvores.txt (l'ancien est gardé\n"
    "dans kalvores.bak) et finit par une ligne qui dit le résultat.\n"
    "\n"
    "Le dossier des cours est le dossier courant, sauf avec :\n"
    "  --user-folder  le dossier de l'utilisateur, celui de kalvores-launcher (sous Windows,\n"
    "                 %APPDATA%\\Kalvores, celui du raccourci du menu Démarrer), créé et garni\n"
    "                 au besoin des fichiers installés, sans jamais en remplacer un.\n"
    "  --help         affiche cette aide.\n"
    "\n"
    "Codes de sortie :\n"
    "  0   nouvelles kalvores écrites ;\n"
    "  1   écrites, avec un avertissement (des lignes manquent ou sont en trop) ;\n"
    "  2   téléchargement impossible, kalvores inchangées ;\n"
    "  3   page refusée (trop peu de lignes), anciennes kalvores gardées ;\n"
    "  4   dossier ou fichiers inutilisables (dossier inaccessible, erreur de lecture ou d'écriture) ;\n"
    "  5   une autre mise-à-jour est déjà en cours dans ce dossier ;\n"
    "  64  mauvais usage (option inconnue).\n";

// Standard output, in the console's code page on Windows.
class TPrinter {
public:
    // Text as the engine gives it: UTF-8, lines ended by LF, a line possibly continued later.
    void Text(const std::string& text) {
        if (text.empty()) return;
        const std::string shown = ConsoleText(text);
        std::fwrite(shown.data(), 1, shown.size(), stdout);
        std::fflush(stdout);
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

QString Environment(const char* name) { return qEnvironmentVariable(name); }

// Makes the user's folder if needed and copies into it the installed files that it lacks, never
// replacing one; then the converter beside this program is found on the PATH, as the launcher
// does. False, with the reason, when the folder cannot be made.
bool PrepareUserFolder(const QString& folder, std::string& reason) {
    if (!QDir().mkpath(folder)) {
        reason = "Impossible de créer le dossier \"" + QDir::toNativeSeparators(folder).toStdString() + "\"";
        return false;
    }
    const QString here = QCoreApplication::applicationDirPath();
    const TInstalledFiles installed = InstalledFiles(here);
    for (const QString& name : installed.names) {
        const QString from = QDir(installed.folder).filePath(name);
        const QString to = QDir(folder).filePath(name);
        const QFileInfo target(to);
        if (QFileInfo(from).isFile() && !target.exists() && !target.isSymLink()) {
            QFile::copy(from, to);
            // A copy of a read-only installed file would stay read-only: the rates are rewritten.
            QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
        }
    }
    const QString path = Environment("PATH");
    const QByteArray separator(1, QDir::listSeparator().toLatin1());
    qputenv("PATH", QDir::toNativeSeparators(here).toLocal8Bit() + (path.isEmpty() ? QByteArray() : separator + path.toLocal8Bit()));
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
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            printer.Text(kHelp);
            return kWritten;
        }
        if (argument == "--user-folder") {
            userFolder = true;
            continue;
        }
        const std::string usage = "kalvores-update : option inconnue « " + argument +
                                  " » (kalvores-update --help dit les options).\n";
        const std::string shown = ConsoleText(usage);
        std::fwrite(shown.data(), 1, shown.size(), stderr);
        return kUsage;
    }

    if (userFolder) {
        const QString folder = UserFolder();
        std::string reason;
        if (folder.isEmpty()) {
            printer.Line(std::string(kUpdateErrorCaption) + " : Aucun dossier de l'utilisateur (HOME n'est pas défini).");
            return kFolderUnusable;
        }
        if (!PrepareUserFolder(folder, reason) || !QDir::setCurrent(folder)) {
            if (reason.empty()) {
                reason = "Impossible d'entrer dans le dossier \"" + QDir::toNativeSeparators(folder).toStdString() + "\"";
            }
            printer.Line(std::string(kUpdateErrorCaption) + " : " + AsSentence(reason));
            return kFolderUnusable;
        }
    }

    // The reload reads the rate file by the user's separators, as the window does.
    const QLocale locale = QLocale::system();
    const TNumberFormat format =
        FormatFromSettings(locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString());

    TConsoleHost host(printer);
    TUpdateEngine engine;
    std::string ratesDate;
    TKalvores rates;
    bool done = false;
    auto finish = [&](int status) {
        host.Raise(status);
        done = true;
        QCoreApplication::exit(0);
    };
    QObject::connect(&engine, &TUpdateEngine::Output, [&](const std::string& text) { printer.Text(text); });
    QObject::connect(&engine, &TUpdateEngine::Busy, [&] {
        printer.Line(std::string(kUpdateErrorCaption) + " : " + kUpdateBusyText);
        finish(kUpdateRunning);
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
            case kWritten: printer.Line("Mise-à-jour réussie : " + written); break;
            case kWrittenWarned: printer.Line("Mise-à-jour faite avec un avertissement : " + written); break;
            case kPageRefused: printer.Line("Mise-à-jour refusée : les kalvores précédentes restent dans " + RateFilePath() + "."); break;
            default: printer.Line("Mise-à-jour interrompue : le dossier ou ses fichiers ne sont pas utilisables."); break;
        }
        finish(kWritten);
    });
    QTimer::singleShot(0, &engine, [&] {
        try {
            engine.StartDownload();
        } catch (const std::exception& error) {
            // The lock file or the interpreter: nothing was downloaded.
            printer.Line(std::string(kUpdateErrorCaption) + " : " + AsSentence(error.what()));
            finish(kFolderUnusable);
        }
    });
    if (!done) app.exec();
    return host.status;
}
