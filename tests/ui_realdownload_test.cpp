// The update end to end: the shipped download script, run by the program's interpreter, with a
// real download program (wget on Linux, curl.exe on Windows) against a web server of the test on
// the loopback that stands for the bank and the ECB. kalvores-update's exit statuses and the
// files it leaves; the folder lock between it and a window's update that waits on the server;
// the open window showing what the other one wrote.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/ratefile.h"
#include "engine/update.h"
#include "extraction_support.h"
#include "local_web.h"
#include "gui/mainwindow.h"
#include "gui/startup.h"
#include "platform/commandprocess.h"
#include "ui_mainwindow.h"
#include "ui_support.h"
#include "updater_process.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kBankTitle = "Cours de change Euro (EUR) - Banque de France (12.03.2019)";
const std::string kEcbTitle = "Cours de change Euro (EUR) - Banque de France (05.03.2019)";
const std::string kBusyLine = "Erreur mise-à-jour : Une mise-à-jour est déjà en cours dans ce dossier.";

Ui::TfKalvores& Main() { return fKalvores->Form(); }

// The download program where the shipped script looks for it. On Windows, the curl.exe built for
// the tests, put where Windows 10 keeps its own for as long as the test runs (a system's own is
// taken as it is); elsewhere, wget on the PATH.
class TDownloadProgram {
public:
    TDownloadProgram() {
        const std::string built = KALVORES_TEST_CURL;
        if (built.empty()) {
            m_ready = !QStandardPaths::findExecutable("wget").isEmpty();
            return;
        }
        m_installed = SystemCurl();
        if (!fs::exists(m_installed)) {
            fs::copy_file(built, m_installed);
            m_own = true;
        }
        m_ready = true;
    }
    ~TDownloadProgram() {
        if (m_own) fs::remove(m_installed);
    }
    bool Ready() const { return m_ready; }

private:
    fs::path m_installed;
    bool m_own = false;
    bool m_ready = false;
};

// The server's pages: the bank's at /bank, the ECB's file at /ecb; the script is told so.
class TBankAndEcb {
public:
    TBankAndEcb() {
        EXPECT_TRUE(m_web.Listening());
        qputenv("KALVORES_RATES_URL", m_web.Url("/bank").c_str());
        qputenv("KALVORES_ECB_URL", m_web.Url("/ecb").c_str());
        // No proxy of the caller's: the server is the test's own.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy"}) qunsetenv(name);
    }
    ~TBankAndEcb() {
        qunsetenv("KALVORES_RATES_URL");
        qunsetenv("KALVORES_ECB_URL");
    }
    TLocalWeb& Web() { return m_web; }

private:
    TLocalWeb m_web;
};

// A rate folder with the sample rates, the shipped script and the converter beside it.
void MakeFolder() {
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    const std::string script = DownloadScriptName();
    fs::copy_file(DistFile(script), script);
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
    fs::copy_file(KALVORES_ECB, fs::path(KALVORES_ECB).filename());
}

std::string LastLine(TUpdater& update) {
    std::vector<std::string> lines = update.Lines();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines.empty() ? std::string() : lines.back();
}

bool StartsWith(const std::string& text, const std::string& start) {
    const std::string expected = ConsoleCodePage(start);
    return text.compare(0, expected.size(), expected) == 0;
}

}  // namespace

// Each status that a download can give, through the real script and program: the bank's page,
// the ECB's file instead, rows missing, nothing to download, a page the update would refuse.
TEST(RealDownload, EachStatusWithItsFiles) {
    TDownloadProgram program;
    if (!program.Ready()) GTEST_SKIP() << "no download program here";
    const std::string ecbFile = ReadFile(Fixture("ecb/eurofxref-2019-03-05.xml"));
    enum class TFiles { Bank, Ecb, Rows20, Former };
    struct TCase {
        const char* name;
        std::map<std::string, std::string> pages;  // by path; the others answer 404
        int status;
        std::string lastLine;  // its start
        std::string said;      // a line of the script's
        TFiles files;
    };
    const std::vector<TCase> cases = {
        {"the bank's page", {{"/bank", ReadFile(Fixture("download/page.html"))}, {"/ecb", ecbFile}}, 0,
         "Mise-à-jour réussie : 31 kalvores du 12.03.2019 écrites dans ", "Cours pris sur la page de la banque.", TFiles::Bank},
        {"the bank's page missing: the ECB's file", {{"/ecb", ecbFile}}, 0,
         "Mise-à-jour réussie : 31 kalvores du 05.03.2019 écrites dans ",
         "Cours pris dans le fichier de la BCE (page de la banque : serveur injoignable ou en erreur).", TFiles::Ecb},
        {"rows missing", {{"/bank", Page("rows-20.html")}}, 1, "Mise-à-jour faite avec un avertissement : 20 kalvores du ",
         "Cours pris sur la page de la banque.", TFiles::Rows20},
        {"nothing to download", {}, 2, "Erreur mise-à-jour : Pas possible de télécharger les kalvores actuelles!",
         "WGET error: page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur.", TFiles::Former},
        // A page that the update would refuse is not taken: the ECB's file is, or nothing.
        {"a page the update would refuse: the ECB's file", {{"/bank", Page("rows-15.html")}, {"/ecb", ecbFile}}, 0,
         "Mise-à-jour réussie : 31 kalvores du 05.03.2019 écrites dans ",
         "Cours pris dans le fichier de la BCE (page de la banque : moins de 16 lignes de cours).", TFiles::Ecb},
        {"a page the update would refuse, no ECB's file", {{"/bank", Page("rows-15.html")}}, 2,
         "Erreur mise-à-jour : Pas possible de télécharger les kalvores actuelles!",
         "WGET error: page de la banque : moins de 16 lignes de cours ; fichier de la BCE : serveur injoignable ou en erreur.", TFiles::Former},
    };
    const std::string sampleRates = ReadFile(DistFile("kalvores.txt"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        MakeFolder();
        TBankAndEcb server;
        for (const auto& [path, body] : c.pages) server.Web().Serve(path, body);
        TUpdater update;
        EXPECT_EQ(update.Status(), c.status) << update.Output();
        EXPECT_TRUE(StartsWith(LastLine(update), c.lastLine)) << update.Output();
        EXPECT_TRUE(update.Shows(c.said)) << update.Output();
        // Every request named the program.
        const std::vector<TWebRequest> requests = server.Web().Requests();
        ASSERT_FALSE(requests.empty());
        for (const TWebRequest& request : requests) EXPECT_EQ(request.agent, "Kalvores/1.0") << request.target;
        const std::string rates = ReadFile(kalvores::kRateFile);
        switch (c.files) {
            case TFiles::Bank:
                EXPECT_NE(rates.find("12.03.2019\r\n\r\nUSD Dollar des Etats-Unis     1,1442\r\n"), std::string::npos) << rates;
                EXPECT_EQ(ReadFile(kalvores::kBackupFile), LineByLineCopy(sampleRates));
                EXPECT_EQ(ReadFile(kalvores::kPageFile), ReadFile(Fixture("download/page.html")));
                break;
            case TFiles::Ecb:
                EXPECT_NE(rates.find("05.03.2019\r\n\r\n"), std::string::npos) << rates;
                EXPECT_EQ(ReadFile(kalvores::kBackupFile), LineByLineCopy(sampleRates));
                break;
            case TFiles::Rows20:
                EXPECT_EQ(std::count(rates.begin(), rates.end(), '\n'), 22);
                EXPECT_EQ(ReadFile(kalvores::kBackupFile), LineByLineCopy(sampleRates));
                break;
            case TFiles::Former:
                EXPECT_EQ(rates, sampleRates);
                EXPECT_FALSE(fs::exists(kalvores::kBackupFile));
                EXPECT_FALSE(fs::exists(kalvores::kPageFile));
                break;
        }
    }
}

// While the window's update waits on the bank, kalvores-update says that one is running and ends;
// while kalvores-update waits, the window's "Mise-à-jour" says so. Each time the open window
// ends up showing the rates written, its own or the other's.
TEST(RealDownload, TheLockAndTheOpenWindow) {
    TDownloadProgram download;
    if (!download.Ready()) GTEST_SKIP() << "no download program here";
    TTempDir dir;
    MakeFolder();
    TBankAndEcb server;
    server.Web().Serve("/bank", ReadFile(Fixture("download/page.html")));
    server.Web().Hold("/bank");
    TDialogRecorder dialogs;
    TProgram program;
    const std::string former = ReadFile(kalvores::kRateFile);

    Main().mFileUpdate->trigger();
    ASSERT_TRUE(RunUntil([&] { return server.Web().AwaitRequest("/bank", 0); }, kHangMs));
    {
        TUpdater update;
        EXPECT_EQ(update.Status(), 5) << update.Output();
        EXPECT_EQ(LastLine(update), ConsoleCodePage(kBusyLine)) << update.Output();
    }
    server.Web().Release("/bank");
    ASSERT_TRUE(RunUntil([] { return !UpdateEngine().HoldsLock(); }, kHangMs));
    EXPECT_EQ(Main().stTitle->text().toStdString(), kBankTitle);
    EXPECT_TRUE(dialogs.messages.empty());

    // Now the other way round, the ECB's rates this time, written by kalvores-update.
    WriteFile(kalvores::kRateFile, former);
    ASSERT_TRUE(RunUntil([] { return Main().stTitle->text().toStdString() != kBankTitle; }, kHangMs));
    server.Web().Serve("/bank", "", 404);
    server.Web().Serve("/ecb", ReadFile(Fixture("ecb/eurofxref-2019-03-05.xml")));
    server.Web().Hold("/ecb");
    TUpdater update;
    ASSERT_TRUE(RunUntil([&] { return server.Web().AwaitRequest("/ecb", 0); }, kHangMs)) << update.Output();
    Main().mFileUpdate->trigger();
    EXPECT_FALSE(UpdateEngine().CommandTimer()->isActive());
    EXPECT_EQ(dialogs.messages, (std::vector<TMessage>{{"Erreur mise-à-jour",
                                                       "Une mise-à-jour est déjà en cours dans ce dossier.",
                                                       kalvores::TMsgKind::Error}}));
    server.Web().Release("/ecb");
    EXPECT_EQ(update.Status(), 0) << update.Output();
    ASSERT_TRUE(RunUntil([] { return Main().stTitle->text().toStdString() == kEcbTitle; }, kHangMs));
    EXPECT_EQ(fKalvores->RatesList().size(), 31u);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.reports.empty());
}

// Names in the folder taken beforehand by someone else's link: the names where the rate file's,
// the backup's and the converted page's temporary files once were, and the lock file's. No
// update writes through a link or makes the file that it leads to: a link at a former temporary
// name changes nothing at all, and a link at the lock file's name stops the update, which names
// that file.
TEST(RealDownload, ALinkPlantedInTheFolderIsNeverWrittenThrough) {
    TDownloadProgram program;
    if (!program.Ready()) GTEST_SKIP() << "no download program here";
    const std::string ecbFile = ReadFile(Fixture("ecb/eurofxref-2019-03-05.xml"));
    const std::string bankPage = ReadFile(Fixture("download/page.html"));
    const std::string victimBytes = "someone else's file\n";
    struct TCase {
        const char* planted;   // the name where the link is
        bool toFile;           // the link leads to a file of someone else's, or to nothing yet
        bool bankServed;       // else the ECB's file, through the converter
        int status;
        std::string lastLine;  // its start
    };
    const std::string written = "Mise-à-jour réussie : 31 kalvores du ";
    const std::vector<TCase> cases = {
        {"kalvores.txt.new", true, true, 0, written},
        {"kalvores.txt.new", false, true, 0, written},
        {"kalvores.bak.new", true, true, 0, written},
        {"kalvores.bak.new", false, true, 0, written},
        {"kalvores.tmp.new", true, false, 0, written},
        {"kalvores.tmp.new", false, false, 0, written},
        {"kalvores.lock", true, true, 4, "Erreur mise-à-jour : Impossible d'ouvrir le fichier \""},
        {"kalvores.lock", false, true, 4, "Erreur mise-à-jour : Impossible d'ouvrir le fichier \""},
    };
    const std::string sampleRates = ReadFile(DistFile("kalvores.txt"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.planted) + (c.toFile ? ", a link to a file" : ", a link to nothing") +
                     (c.bankServed ? ", the bank's page" : ", the ECB's file"));
        TTempDir dir;
        MakeFolder();
        const char* leadsTo = c.toFile ? "elsewhere.txt" : "nothing-here.txt";
        if (c.toFile) WriteFile(leadsTo, victimBytes);
        std::string why;
        if (!MakeSymlink(leadsTo, c.planted, why)) GTEST_SKIP() << "the system makes no symbolic link here: " << why;
        TBankAndEcb server;
        if (c.bankServed) server.Web().Serve("/bank", bankPage);
        server.Web().Serve("/ecb", ecbFile);

        TUpdater update;
        EXPECT_EQ(update.Status(), c.status) << update.Output();
        const std::string last = LastLine(update);
        EXPECT_TRUE(StartsWith(last, c.lastLine)) << update.Output();
        if (c.status == 4) {
            // The lock file is named by its full path, with why it was refused.
            const std::string lockPath =
                QDir::toNativeSeparators(QDir::current().absoluteFilePath("kalvores.lock")).toStdString();
            EXPECT_NE(last.find(ConsoleCodePage(lockPath + "\" : c'est un lien")), std::string::npos) << last;
            EXPECT_EQ(ReadFile(kalvores::kRateFile), sampleRates);
            EXPECT_FALSE(fs::exists(kalvores::kBackupFile));
        } else {
            EXPECT_NE(ReadFile(kalvores::kRateFile).find(c.bankServed ? "12.03.2019\r\n\r\n" : "05.03.2019\r\n\r\n"),
                      std::string::npos);
            EXPECT_EQ(ReadFile(kalvores::kBackupFile), LineByLineCopy(sampleRates));
        }
        // The link is as it was, and so is what it leads to (or still nothing there).
        EXPECT_TRUE(fs::is_symlink(c.planted));
        EXPECT_EQ(fs::read_symlink(c.planted), fs::path(leadsTo));
        if (c.toFile) {
            EXPECT_EQ(ReadFile(leadsTo), victimBytes);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(leadsTo)));
        }
        for (const char* target : {kalvores::kRateFile, kalvores::kBackupFile, kalvores::kPageFile}) {
            EXPECT_EQ(TemporariesOf(target), std::vector<std::string>()) << target;
        }
    }
}
