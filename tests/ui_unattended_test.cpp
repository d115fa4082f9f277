// kalvores-update, the update without the window, run as its own process against fake download
// scripts in a temporary rate folder: its exit statuses, its lines and the files it leaves; the
// user's folder; the folder lock between it, the window's update and a holder that is killed;
// and an open window that shows the rates it wrote.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/update.h"
#include "extraction_support.h"
#include "fake_script.h"
#include "gui/mainwindow.h"
#include "gui/startup.h"
#include "platform/commandprocess.h"
#include "core/ratefile.h"
#include "ui_mainwindow.h"
#include "ui_support.h"
#include "platform/updatelock.h"
#include "updater_process.h"

using namespace testing_support;
using kalvores::TMsgKind;

namespace {

namespace fs = std::filesystem;

const std::string kNewTitle = "Cours de change Euro (EUR) - Banque de France (12.03.2019)";
const std::string kSuccess = "kalvores.tmp successfully downloaded.";
const std::string kBusyLine = "Erreur mise-à-jour : Une mise-à-jour est déjà en cours dans ce dossier.";
const std::string kFailedLine = "Erreur mise-à-jour : Pas possible de télécharger les kalvores actuelles!";

Ui::TfKalvores& Main() { return fKalvores->Form(); }
bool Exists(const fs::path& name) { return fs::exists(name); }

// A rate folder: the sample rates, the pages for the fake scripts to copy, and `script`.
void MakeFolder(const std::optional<TFakeScript>& script) {
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    WriteFile("page.src", ReadFile(Fixture("download/page.html")));
    for (const char* rows : {"rows-15", "rows-20", "rows-40"}) {
        WriteFile(std::string(rows) + ".src", Page(std::string(rows) + ".html"));
    }
    if (script) script->Install();
}

}  // namespace

// Every outcome has its status, its last line and its files.
TEST(Unattended, EachOutcomeHasItsStatusLineAndFiles) {
    enum class TFiles { New, Former, Restored, Rows20, Rows31 };
    struct TCase {
        const char* name;
        std::optional<TFakeScript> script;
        int status;
        std::vector<std::string> said;       // texts of the script's lines, in order (cmd puts its prompt before)
        std::vector<std::string> lastLines;  // the lines of the program that end the output, in order
        TFiles files;
    };
    const std::string sampleRates = ReadFile(DistFile("kalvores.txt"));
    const std::vector<TCase> cases = {
        {"new rates", TFakeScript().Print("from the script").Copy("page.src", "kalvores.tmp").Print(kSuccess), 0,
         {"from the script", kSuccess}, {"Mise-à-jour réussie : 31 kalvores du 12.03.2019 écrites dans "},
         TFiles::New},
        {"rows missing", TFakeScript().Copy("rows-20.src", "kalvores.tmp").Print(kSuccess), 1,
         {kSuccess}, {"Problème mise-à-jour : Le fichier téléchargé ne contient pas toutes les kalvores!",
          "Mise-à-jour faite avec un avertissement : 20 kalvores du "},
         TFiles::Rows20},
        {"rows beyond 31", TFakeScript().Copy("rows-40.src", "kalvores.tmp").Print(kSuccess), 1,
         {kSuccess}, {"Problème mise-à-jour : Le fichier téléchargé contient des kalvores supplémentaires!",
          "Mise-à-jour faite avec un avertissement : 31 kalvores du "},
         TFiles::Rows31},
        {"failure marker", TFakeScript().Copy("page.src", "kalvores.tmp").Print("WGET error: no page"), 2,
         {"WGET error: no page"}, {kFailedLine}, TFiles::Former},
        {"no marker, the script's end", TFakeScript().Print("sh: wget: not found").Exit(1), 2,
         {"sh: wget: not found"}, {kFailedLine}, TFiles::Former},
        {"no script", std::nullopt, 2, {"Script de téléchargement introuvable: "}, {kFailedLine}, TFiles::Former},
        {"page refused", TFakeScript().Copy("rows-15.src", "kalvores.tmp").Print(kSuccess), 3,
         {kSuccess}, {"Erreur mise-à-jour : Le fichier téléchargé ne contient pas les données prévues!",
          "Mise-à-jour refusée : les kalvores précédentes restent dans "},
         TFiles::Restored},
        {"success marker without a page", TFakeScript().Print(kSuccess), 4, {kSuccess},
         {"Erreur mise-à-jour : Impossible d'ouvrir le fichier", "Mise-à-jour interrompue : le dossier ou ses fichiers ne sont pas utilisables."}, TFiles::Restored},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        MakeFolder(c.script);
        TUpdater update;
        EXPECT_EQ(update.Status(), c.status) << update.Output();
        std::vector<std::string> lines = update.Lines();
        if (!lines.empty() && lines.back().empty()) lines.pop_back();
        ASSERT_GE(lines.size(), c.lastLines.size()) << update.Output();
        // The script's lines come first, in order.
        std::size_t at = 0;
        for (const std::string& said : c.said) {
            const std::string expected = ConsoleCodePage(said);
            while (at < lines.size() && lines[at].find(expected) == std::string::npos) ++at;
            EXPECT_LT(at, lines.size() - c.lastLines.size()) << said << "\n" << update.Output();
            ++at;
        }
        for (std::size_t i = 0; i < c.lastLines.size(); ++i) {
            const std::string& line = lines[lines.size() - c.lastLines.size() + i];
            const std::string expected = ConsoleCodePage(c.lastLines[i]);
            EXPECT_EQ(line.substr(0, expected.size()), expected) << update.Output();
        }
        EXPECT_EQ(update.Errors(), "");
        switch (c.files) {
            case TFiles::New: {
                const std::string rates = ReadFile(kalvores::kRateFile);
                EXPECT_NE(rates.find("12.03.2019\r\n\r\nUSD Dollar des Etats-Unis     1,1442\r\n"), std::string::npos);
                EXPECT_EQ(ReadFile(kalvores::kBackupFile), LineByLineCopy(sampleRates));
                EXPECT_NE(lines.back().find(QDir::toNativeSeparators(QDir::current().absoluteFilePath("kalvores.txt")).toStdString()),
                          std::string::npos);
                break;
            }
            case TFiles::Former:
                EXPECT_EQ(ReadFile(kalvores::kRateFile), sampleRates);
                EXPECT_FALSE(Exists(kalvores::kBackupFile));
                break;
            case TFiles::Restored:
                EXPECT_EQ(ReadFile(kalvores::kRateFile), LineByLineCopy(sampleRates));
                EXPECT_EQ(ReadFile(kalvores::kBackupFile), LineByLineCopy(sampleRates));
                break;
            case TFiles::Rows20:
            case TFiles::Rows31: {
                // The date line, the empty line and a line per row written.
                const std::string rates = ReadFile(kalvores::kRateFile);
                EXPECT_EQ(std::count(rates.begin(), rates.end(), '\n'), c.files == TFiles::Rows20 ? 22 : 33);
                EXPECT_EQ(LineByLineCopy(rates), rates);
                EXPECT_EQ(ReadFile(kalvores::kBackupFile), LineByLineCopy(sampleRates));
                break;
            }
        }
    }
}

TEST(Unattended, UsageAndHelp) {
    TTempDir dir;
    MakeFolder(TFakeScript().Print(kSuccess));
    {
        TUpdater update({"--folder"});
        EXPECT_EQ(update.Status(), 64);
        EXPECT_NE(update.Errors().find("--folder"), std::string::npos);
        EXPECT_EQ(update.Output(), "");
    }
    TUpdater help({"--help"});
    EXPECT_EQ(help.Status(), 0);
    for (const char* said : {"--user-folder", "  5   une autre mise-à-jour est déjà en cours dans ce dossier", "  64  "}) {
        EXPECT_TRUE(help.Shows(said)) << said << "\n" << help.Output();
    }
    // Nothing was run.
    EXPECT_FALSE(Exists(kalvores::kBackupFile));

    // Windows' own way of asking shows the same; the help names this platform's script and
    // folder only.
    TUpdater asked({"/?"});
    EXPECT_EQ(asked.Status(), 0);
    EXPECT_EQ(asked.Output(), help.Output());
    for (const char* said : {"--scheduled", "--seed-user-folder", DownloadScriptName()}) {
        EXPECT_TRUE(help.Shows(said)) << said << "\n" << help.Output();
    }
#if defined(Q_OS_WIN)
    const std::vector<std::string> shown = {"%APPDATA%\\Kalvores", "start /wait"};
    const std::vector<std::string> absent = {"kalvores-launcher", "wget.sh", "XDG_DATA_HOME"};
#else
    const std::vector<std::string> shown = {"kalvores-launcher", "XDG_DATA_HOME"};
    const std::vector<std::string> absent = {"APPDATA", "wget.bat", "start /wait"};
#endif
    for (const std::string& said : shown) EXPECT_TRUE(help.Shows(said)) << said << "\n" << help.Output();
    for (const std::string& said : absent) EXPECT_FALSE(help.Shows(said)) << said << "\n" << help.Output();
}

// --scheduled: rates written with a warning end with 0, the line still saying the warning; the
// other outcomes keep their statuses.
TEST(Unattended, UnderASchedule) {
    struct TCase {
        const char* name;
        TFakeScript script;
        int status;
        std::string line;  // a line of the output
    };
    const std::vector<TCase> cases = {
        {"rows missing", TFakeScript().Copy("rows-20.src", "kalvores.tmp").Print(kSuccess), 0,
         "Mise-à-jour faite avec un avertissement : 20 kalvores du "},
        {"new rates", TFakeScript().Copy("page.src", "kalvores.tmp").Print(kSuccess), 0,
         "Mise-à-jour réussie : 31 kalvores du 12.03.2019"},
        {"failure marker", TFakeScript().Print("WGET error: no page"), 2, kFailedLine},
        {"page refused", TFakeScript().Copy("rows-15.src", "kalvores.tmp").Print(kSuccess), 3,
         "Mise-à-jour refusée : les kalvores précédentes restent dans "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        MakeFolder(c.script);
        TUpdater update({"--scheduled"});
        EXPECT_EQ(update.Status(), c.status) << update.Output();
        EXPECT_TRUE(update.Shows(c.line)) << update.Output();
    }
}

// --user-folder: the folder by the launcher's rule, made and left to the update; a folder that
// cannot be made is the status of an unusable folder.
TEST(Unattended, TheUserFolder) {
    TTempDir dir;
    const QString top = QString::fromStdString(dir.Path().string());
    WriteFile("a-file", "");
#if defined(Q_OS_WIN)
    struct TCase {
        std::map<QString, QString> environment;
        QString folder;
    };
    const std::vector<TCase> cases = {
        {{{"APPDATA", top + "/roaming"}}, top + "/roaming/Kalvores"},
    };
    const std::map<QString, QString> unusable = {{"APPDATA", top + "/a-file"}};
#else
    struct TCase {
        std::map<QString, QString> environment;
        QString folder;
    };
    const std::vector<TCase> cases = {
        {{{"KALVORES_HOME", top + "/own"}, {"XDG_DATA_HOME", top + "/data"}}, top + "/own"},
        {{{"KALVORES_HOME", ""}, {"XDG_DATA_HOME", top + "/data"}, {"HOME", top + "/home"}}, top + "/data/kalvores"},
        {{{"KALVORES_HOME", ""}, {"XDG_DATA_HOME", "data"}, {"HOME", top + "/home"}},
         top + "/home/.local/share/kalvores"},
    };
    const std::map<QString, QString> unusable = {{"KALVORES_HOME", top + "/a-file/below"}};
#endif
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // The built program has no installed files beside it: the folder is made empty, and the
        // update ends there for want of a script.
        TUpdater update({"--user-folder"}, c.environment);
        EXPECT_EQ(update.Status(), 2) << update.Output();
        EXPECT_TRUE(QFileInfo(c.folder).isDir());
        EXPECT_TRUE(update.Shows(QDir::toNativeSeparators(c.folder + "/" + DownloadScriptName()).toStdString()))
            << update.Output();
    }
    TUpdater update({"--user-folder"}, unusable);
    EXPECT_EQ(update.Status(), 4) << update.Output();
    EXPECT_TRUE(update.Shows("Erreur mise-à-jour : Impossible de créer le dossier")) << update.Output();
}

#if !defined(Q_OS_WIN)
// Installed, the program seeds the user's folder from share/kalvores beside its bin, never
// replacing a file there, and its download script finds the programs beside it by the folder it
// is handed, with a PATH that does not lead there (a schedule's bare one).
TEST(Unattended, TheUserFolderIsSeededFromTheInstalledFiles) {
    TTempDir dir;
    fs::create_directories("prefix/bin");
    fs::create_directories("prefix/share/kalvores");
    fs::copy_file(fs::path(KALVORES_UPDATE), "prefix/bin/kalvores-update");
    WriteFile("prefix/bin/kalvores-ecb", "#!/bin/sh\necho the converter beside the program\n");
    fs::permissions("prefix/bin/kalvores-ecb", fs::perms::owner_all);
    WriteFile("prefix/share/kalvores/kalvores.txt", ReadFile(DistFile("kalvores.txt")));
    WriteFile("prefix/share/kalvores/wget.bat", "rem the batch file\r\n");
    WriteFile("prefix/share/kalvores/wget.sh",
              "\"$KALVORES_PROGRAM_DIR/kalvores-ecb\"\ncp \"$KALVORES_TEST_PAGE\" kalvores.tmp\n"
              "echo 'kalvores.tmp successfully downloaded.'\n");
    fs::create_directories("rates");
    WriteFile("rates/wget.bat", "rem my own\r\n");  // never replaced
    const QString top = QString::fromStdString(dir.Path().string());
    TUpdater update({"--user-folder"},
                    {{"KALVORES_HOME", top + "/rates"},
                     {"KALVORES_TEST_PAGE", QString::fromUtf8(Fixture("download/page.html").string())},
                     {"PATH", QStringLiteral("/usr/bin:/bin")}},
                    top + "/prefix/bin/kalvores-update");
    EXPECT_EQ(update.Status(), 0) << update.Output();
    EXPECT_TRUE(update.Shows("the converter beside the program\n")) << update.Output();
    EXPECT_EQ(ReadFile("rates/wget.bat"), "rem my own\r\n");
    EXPECT_EQ(ReadFile("rates/wget.sh"), ReadFile("prefix/share/kalvores/wget.sh"));
    EXPECT_EQ(ReadFile("rates/kalvores.bak"), LineByLineCopy(ReadFile(DistFile("kalvores.txt"))));
    EXPECT_NE(ReadFile("rates/kalvores.txt").find("12.03.2019"), std::string::npos);
    // The installed rate file stays as it was.
    EXPECT_EQ(ReadFile("prefix/share/kalvores/kalvores.txt"), ReadFile(DistFile("kalvores.txt")));
}

// --seed-user-folder brings the installed files into the user's folder and runs no update: a
// shipped script nobody edited is replaced, an edited one kept and its newer version told once.
TEST(Unattended, SeedingTheUserFolderOnly) {
    TTempDir dir;
    fs::create_directories("prefix/bin");
    fs::create_directories("prefix/share/kalvores");
    fs::copy_file(fs::path(KALVORES_UPDATE), "prefix/bin/kalvores-update");
    WriteFile("prefix/share/kalvores/kalvores.txt", ReadFile(DistFile("kalvores.txt")));
    WriteFile("prefix/share/kalvores/wget.sh", "echo new\n");
    WriteFile("prefix/share/kalvores/wget.bat", "rem new\r\n");
    // Shipped before: "echo old" and "rem old".
    auto sum = [](const char* bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(); };
    WriteFile("prefix/share/kalvores/shipped-scripts.sha256",
              sum("echo old\n") + "  wget.sh\n" + sum("rem old\r\n") + "  wget.bat\n");
    fs::create_directories("rates");
    WriteFile("rates/wget.sh", "echo old\n");
    WriteFile("rates/wget.bat", "rem my own\r\n");
    const QString top = QString::fromStdString(dir.Path().string());
    const std::map<QString, QString> environment = {{"KALVORES_HOME", top + "/rates"}};
    TUpdater seed({"--seed-user-folder"}, environment, top + "/prefix/bin/kalvores-update");
    EXPECT_EQ(seed.Status(), 0) << seed.Output();
    EXPECT_EQ(ReadFile("rates/wget.sh"), "echo new\n");
    EXPECT_EQ(ReadFile("rates/wget.bat"), "rem my own\r\n");
    EXPECT_EQ(ReadFile("rates/kalvores.txt"), ReadFile(DistFile("kalvores.txt")));
    EXPECT_FALSE(Exists("rates/kalvores.bak")) << "an update ran";
    EXPECT_TRUE(seed.Shows("Le script wget.sh du dossier est remplacé par la version installée")) << seed.Output();
    EXPECT_TRUE(seed.Shows("Un wget.bat plus récent est installé : " + (top + "/prefix/share/kalvores/wget.bat").toStdString()))
        << seed.Output();
    TUpdater again({"--seed-user-folder"}, environment, top + "/prefix/bin/kalvores-update");
    EXPECT_EQ(again.Status(), 0);
    EXPECT_EQ(again.Output(), "") << "said twice";
}
#endif

namespace {

// The process id that the script's lingering child wrote into child.pid, 0 while it cannot be
// read whole (under Wine the file has been seen there before it could be opened).
std::int64_t LingererId() {
    std::ifstream in("child.pid", std::ios::binary);
    long long id = 0;
    return in >> id ? id : 0;
}

}  // namespace

// The lock is the system's: a holder killed in the middle of its update leaves the folder free.
// Its script and the script's download end with it, even killed: they can spoil no later update.
TEST(Unattended, AKilledUpdateEndsItsScriptAndLeavesTheFolderFree) {
    TTempDir dir;
    MakeFolder(TFakeScript().Print("waiting").Linger("child.pid").Copy("page.src", "kalvores.tmp").Print(kSuccess));
    const std::string former = ReadFile(kalvores::kRateFile);
    TUpdater first;
    std::int64_t child = 0;
    ASSERT_TRUE(RunUntil([&] { return first.Shows("waiting") && (child = LingererId()) > 0; }, kHangMs)) << first.Output();
    EXPECT_TRUE(ProcessRunning(child));
    {
        TUpdater second;
        EXPECT_EQ(second.Status(), 5) << second.Output();
        EXPECT_EQ(second.Lines().front(), ConsoleCodePage(kBusyLine)) << second.Output();
    }
    TUpdateLock lock;
    EXPECT_FALSE(lock.TryTake(QDir::currentPath()));

    KillProcess(first.Process().processId());
    // Killed: a crash on POSIX systems, the code that TerminateProcess gave on Windows.
    const int killed = first.Status();
    EXPECT_TRUE(killed == -1 || killed == 9) << killed;
    EXPECT_TRUE(RunUntil([&] { return !ProcessRunning(child); }, kHangMs)) << "the download goes on";
    EXPECT_TRUE(lock.TryTake(QDir::currentPath()));
    lock.Release();
    EXPECT_FALSE(Exists(kalvores::kPageFile));
    EXPECT_EQ(ReadFile(kalvores::kRateFile), former);

    // The next update of the folder runs alone, and succeeds.
    TFakeScript().Copy("page.src", "kalvores.tmp").Print(kSuccess).Install();
    TUpdater next;
    EXPECT_EQ(next.Status(), 0) << next.Output();
    EXPECT_NE(ReadFile(kalvores::kRateFile).find("12.03.2019"), std::string::npos);
}

// Told to end during its download, the program ends its script and the download, leaves the
// files as they were, says so, and has a status of its own; the folder is free again.
TEST(Unattended, AnUpdateToldToEndSaysSo) {
    const std::vector<std::pair<TEndRequest, std::string>> requests = {{TEndRequest::Terminate, "SIGTERM"},
                                                                       {TEndRequest::Interrupt, "SIGINT"}};
    for (const auto& [request, name] : requests) {
        SCOPED_TRACE(name);
        TTempDir dir;
        MakeFolder(TFakeScript().Print("waiting").Linger("child.pid").Copy("page.src", "kalvores.tmp").Print(kSuccess));
        const std::string former = ReadFile(kalvores::kRateFile);
        TUpdater update;
        std::int64_t child = 0;
        ASSERT_TRUE(RunUntil([&] { return update.Shows("waiting") && (child = LingererId()) > 0; }, kHangMs))
            << update.Output();
        if (!AskToEnd(update.Process().processId(), request)) GTEST_SKIP() << "no such request on this system";
        EXPECT_EQ(update.Status(), 6) << update.Output();
        EXPECT_EQ(update.Lines().back(),
                  ConsoleCodePage("Mise-à-jour arrêtée sur demande (" + name +
                                  ") : le script de téléchargement est arrêté, les kalvores restent inchangées."))
            << update.Output();
        EXPECT_TRUE(RunUntil([&] { return !ProcessRunning(child); }, kHangMs)) << "the download goes on";
        EXPECT_FALSE(Exists(kalvores::kPageFile));
        EXPECT_FALSE(Exists("kalvores.bak"));
        EXPECT_EQ(ReadFile(kalvores::kRateFile), former);
        TUpdateLock lock;
        EXPECT_TRUE(lock.TryTake(QDir::currentPath()));
    }
}

// The window's update and kalvores-update keep each other out; the window that was kept out
// shows the rates that the program then wrote.
TEST(Unattended, TheWindowAndTheProgramKeepEachOtherOut) {
    TTempDir dir;
    MakeFolder(TFakeScript().Print("waiting").AwaitFile("go").Copy("page.src", "kalvores.tmp").Print(kSuccess));
    TDialogRecorder dialogs;
    TProgram program;
    const std::string former = ReadFile(kalvores::kRateFile);

    // The window's update is running: the program ends at once.
    Main().mFileUpdate->trigger();
    ASSERT_TRUE(UpdateEngine().CommandTimer()->isActive());
    {
        TUpdater update;
        EXPECT_EQ(update.Status(), 5) << update.Output();
        EXPECT_EQ(update.Lines(), std::vector<std::string>{ConsoleCodePage(kBusyLine)}) << update.Output();
    }
    WriteFile("go", "");
    ASSERT_TRUE(RunUntil([] { return !UpdateEngine().HoldsLock(); }, kHangMs));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Main().stTitle->text().toStdString(), kNewTitle);
    fs::remove("go");

    // The program's update is running: the window's "Mise-à-jour" says so and starts nothing.
    WriteFile(kalvores::kRateFile, former);
    ASSERT_TRUE(RunUntil([] { return Main().stTitle->text().toStdString() != kNewTitle; }, kHangMs));
    TUpdater update;
    ASSERT_TRUE(RunUntil([&] { return update.Shows("waiting"); }, kHangMs)) << update.Output();
    Main().mFileUpdate->trigger();
    EXPECT_FALSE(UpdateEngine().CommandTimer()->isActive());
    EXPECT_EQ(dialogs.messages, (std::vector<TMessage>{{"Erreur mise-à-jour",
                                                       "Une mise-à-jour est déjà en cours dans ce dossier.",
                                                       TMsgKind::Error}}));
    WriteFile("go", "");
    EXPECT_EQ(update.Status(), 0) << update.Output();
    ASSERT_TRUE(RunUntil([] { return Main().stTitle->text().toStdString() == kNewTitle; }, kHangMs));
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.reports.empty());
}

// A folder whose lock cannot be taken (here its lock file's name is a folder's, which even the
// system's administrator cannot open as a file) is an update error in French, for the window
// and for the program, that names the folder; nothing is started or written.
TEST(Unattended, ALockThatCannotBeTakenIsAnUpdateError) {
    TTempDir dir;
    MakeFolder(TFakeScript().MakeEmptyFile("ran").Copy("page.src", "kalvores.tmp").Print(kSuccess));
    fs::create_directory(kLockFile);
    const std::string former = ReadFile(kalvores::kRateFile);
    const std::string folder = QDir::toNativeSeparators(QDir::currentPath()).toStdString();
    const std::string text = "Pas de mise-à-jour possible dans le dossier \"" + folder + "\" : son fichier kalvores.lock";

    TDialogRecorder dialogs;
    TProgram program;
    Main().mFileUpdate->trigger();
    EXPECT_FALSE(UpdateEngine().CommandTimer()->isActive());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Erreur mise-à-jour");
    EXPECT_TRUE(dialogs.messages[0].text.starts_with(text)) << dialogs.messages[0].text;
    EXPECT_EQ(dialogs.messages[0].kind, TMsgKind::Error);
    EXPECT_TRUE(dialogs.reports.empty());

    TUpdater update;
    EXPECT_EQ(update.Status(), 4) << update.Output();
    const std::vector<std::string> lines = update.Lines();
    ASSERT_EQ(lines.size(), 1u) << update.Output();
    EXPECT_TRUE(lines[0].starts_with(ConsoleCodePage("Erreur mise-à-jour : " + text))) << update.Output();
    EXPECT_EQ(lines[0], ConsoleCodePage("Erreur mise-à-jour : " + dialogs.messages[0].text));
    EXPECT_FALSE(Exists("ran"));
    EXPECT_EQ(ReadFile(kalvores::kRateFile), former);
}

// A second "Mise-à-jour" while the first runs queues a second run of the script: the first
// marker ends the update, and the folder stays the window's until the queued run has returned.
TEST(Unattended, AQueuedRunKeepsTheFolder) {
    TTempDir dir;
    MakeFolder(TFakeScript()
                   .MakeEmptyFile("running")
                   .AwaitFile("go")
                   .Remove("go")
                   .Remove("running")
                   .Copy("page.src", "kalvores.tmp")
                   .Print(kSuccess));
    TDialogRecorder dialogs;
    TProgram program;
    Main().mFileUpdate->trigger();
    Main().mFileUpdate->trigger();
    ASSERT_TRUE(RunUntil([] { return Exists("running"); }, kHangMs));
    WriteFile("go", "");
    // The first run's marker ends the update: the new rates show.
    ASSERT_TRUE(RunUntil([] { return Main().stTitle->text().toStdString() == kNewTitle; }, kHangMs));
    EXPECT_FALSE(UpdateEngine().CommandTimer()->isActive());
    // The queued run goes on: the folder is still taken.
    ASSERT_TRUE(RunUntil([] { return Exists("running"); }, kHangMs));
    EXPECT_TRUE(UpdateEngine().HoldsLock());
    {
        TUpdater update;
        EXPECT_EQ(update.Status(), 5) << update.Output();
        EXPECT_EQ(update.Lines(), std::vector<std::string>{ConsoleCodePage(kBusyLine)}) << update.Output();
    }
    TUpdateLock lock;
    EXPECT_FALSE(lock.TryTake(QDir::currentPath()));
    // Its end frees the folder, and its marker, which comes after the update, changes nothing.
    WriteFile("go", "");
    ASSERT_TRUE(RunUntil([] { return !UpdateEngine().HoldsLock(); }, kHangMs));
    EXPECT_FALSE(Exists("running"));
    EXPECT_TRUE(lock.TryTake(QDir::currentPath()));
    lock.Release();
    EXPECT_FALSE(UpdateEngine().CommandTimer()->isActive());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.reports.empty());
}

// Rates written by another process come into an open window with the user's choices: the
// order, the list option, both currencies where the new list still has them, the amount; the
// result, computed from the former rates, goes.
TEST(Unattended, AnOpenWindowShowsRatesWrittenElsewhereKeepingTheChoices) {
    struct TCase {
        const char* name;
        const char* page;
        bool limited;
        const char* from;
        const char* to;
        const char* fromAfter;  // where the new list lacks a currency, the lists' first ones
        const char* toAfter;
    };
    const TCase cases[] = {
        {"every currency", "page.src", false, "GBP", "JPY", "GBP", "JPY"},
        {"the principal ones", "page.src", true, "CHF", "EUR", "CHF", "EUR"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        MakeFolder(TFakeScript().Copy(c.page, "kalvores.tmp").Print(kSuccess));
        TDialogRecorder dialogs;
        TProgram program;
        Main().mOptionsSortCountry->trigger();
        if (Main().mOptionsSelLimit->isChecked() != c.limited) Main().mOptionsSelLimit->trigger();
        Main().cobDepart->setCurrentText(c.from);
        Main().cobArrivee->setCurrentText(c.to);
        Main().edDepart->setText("100");
        Main().btCalc->click();
        ASSERT_FALSE(Main().edArrivee->text().isEmpty());

        TUpdater update;
        EXPECT_EQ(update.Status(), 0) << update.Output();
        ASSERT_TRUE(RunUntil([] { return Main().stTitle->text().toStdString() == kNewTitle; }, kHangMs));
        EXPECT_EQ(fKalvores->RatesDateText(), "12.03.2019");
        EXPECT_EQ(fKalvores->RatesList().size(), 31u);
        EXPECT_EQ(fKalvores->SortKeyText(), "country");
        EXPECT_TRUE(Main().mOptionsSortCountry->isChecked());
        EXPECT_FALSE(Main().mOptionsSortDefault->isChecked());
        EXPECT_EQ(Main().mOptionsSelLimit->isChecked(), c.limited);
        EXPECT_EQ(Main().cobDepart->count(), c.limited ? 17 : 32);
        EXPECT_EQ(Main().cobDepart->currentText().toStdString(), c.fromAfter);
        EXPECT_EQ(Main().cobArrivee->currentText().toStdString(), c.toAfter);
        EXPECT_EQ(Main().edDepart->text().toStdString(), "100");
        EXPECT_TRUE(Main().edArrivee->text().isEmpty());
        // A conversion now uses the new rates.
        Main().btCalc->click();
        EXPECT_FALSE(Main().edArrivee->text().isEmpty());
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(dialogs.reports.empty());
    }
}
