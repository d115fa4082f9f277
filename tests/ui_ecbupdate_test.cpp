// The whole update through the real windows with the shipped download script and kalvores-ecb,
// against a local web server: the bank's page missing or of a new layout, the ECB's file
// converted, then the extraction, its dialogs and the refilled window.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/extraction.h"
#include "engine/update.h"
#include "gui/mainwindow.h"
#include "gui/startup.h"
#include "gui/consolewindow.h"
#include "core/ratefile.h"
#include "ui_mainwindow.h"
#include "ui_support.h"

using namespace testing_support;
using kalvores::TMsgKind;

namespace {

bool Updating() { return UpdateEngine().CommandTimer()->isActive(); }

#if defined(_WIN32)

constexpr const char* kScript = "wget.bat";  // the one the program runs

// The download program that wget.bat finds first, in the rate folder, is the tests' stand-in
// for wget.exe: its addresses name the files it gives (standin_download.cpp).
class TLocalSite {
public:
    explicit TLocalSite(const std::filesystem::path& folder) : m_folder(folder) {
        std::filesystem::copy_file(KALVORES_STANDIN, "wget.exe");
    }
    std::string Url(const std::string& name) const {
        const std::filesystem::path file = m_folder / name;
        return std::filesystem::exists(file) ? "standin:page:" + file.string() : "standin:missing";
    }
    std::string Said() const { return {}; }

private:
    std::filesystem::path m_folder;
};

#else

constexpr const char* kScript = "wget.sh";

// python3's web server on 127.0.0.1 serving `folder`, on a port the system chooses; wget.sh
// fetches from it with wget.
class TLocalSite {
public:
    explicit TLocalSite(const std::filesystem::path& folder) {
        for (const char* tool : {"wget", "python3"}) {
            if (QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty()) ADD_FAILURE() << "no " << tool;
        }
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("python3"), {"-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                                                   QString::fromStdString(folder.string()), "0"});
        std::smatch port;
        RunUntil([&] {
            m_said += m_server.readAll().toStdString();
            return std::regex_search(m_said, port, std::regex(" port ([0-9]+)"));
        }, kHangMs);
        if (!port.empty()) m_url = "http://127.0.0.1:" + port[1].str() + "/";
        if (m_url.empty()) m_said += " [" + m_server.errorString().toStdString() + "]";
    }
    ~TLocalSite() {
        m_server.kill();
        m_server.waitForFinished();
    }
    // The address of a file of the folder; empty when the server did not start.
    std::string Url(const std::string& name) const { return m_url.empty() ? m_url : m_url + name; }
    const std::string& Said() const { return m_said; }

private:
    QProcess m_server;
    std::string m_said;
    std::string m_url;
};

#endif

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

TEST(EcbUpdate, TheBanksPageFailsTheEcbsRatesComeThroughTheWindow) {
    const std::string sample = ReadFile(DistFile("kalvores.txt"));
    // Today's ECB list lacks RUB, HRK and BGN and has ISK.
    std::vector<std::string> today;
    for (const std::string& line : Lines(sample)) {
        if (line.rfind("RUB", 0) != 0 && line.rfind("HRK", 0) != 0 && line.rfind("BGN", 0) != 0) today.push_back(line);
    }
    today[0] = "05.01.2026";
    today.push_back("ISK Couronne islandaise       137,1000");
    const TMessage missing{kalvores::kUpdateWarningCaption, kalvores::kMissingRowsText, TMsgKind::Warning};

    struct TCase {
        const char* name;
        std::string bankPage;  // served as bank.html; none when empty
        std::string ecbFile;
        std::string reason;  // the bank page's, in the console
        std::string rateFile;
        std::vector<TMessage> messages;
        std::string date;
    };
    // A new layout: the date and the rates are there, the table body is indented.
    std::string redesigned = ReadFile(Fixture("download/page.html"));
    redesigned.replace(redesigned.find("\n<tbody>"), 8, "\n  <tbody>");
    const std::vector<TCase> cases = {
        {"no bank page, the ECB's file of 5 March 2019", "", "ecb/eurofxref-2019-03-05.xml", "serveur injoignable ou en erreur",
         sample, {}, "05.03.2019"},
        {"the bank's page redesigned, the ECB's file of today", redesigned, "ecb/eurofxref-2026-01-05.xml",
         "moins de 16 lignes de cours", JoinLines(today), {missing}, "05.01.2026"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        std::filesystem::create_directory("site");
        if (!c.bankPage.empty()) WriteFile("site/bank.html", c.bankPage);
        WriteFile("site/ecb.xml", ReadFile(Fixture(c.ecbFile)));
        TLocalSite site(dir.Path() / "site");
        ASSERT_FALSE(site.Url("ecb.xml").empty()) << site.Said();
        qputenv("KALVORES_RATES_URL", QByteArray::fromStdString(site.Url("bank.html")));
        qputenv("KALVORES_ECB_URL", QByteArray::fromStdString(site.Url("ecb.xml")));

        WriteFile(kalvores::kRateFile, ReadFile(Fixture("pages/former-rates.txt")));
        std::filesystem::copy_file(DistFile(kScript), kScript);
        const std::filesystem::path converter = KALVORES_ECB;
        std::filesystem::copy_file(converter, converter.filename());
        TDialogRecorder dialogs;
        TProgram program(kalvores::TNumberFormat::French());
        ASSERT_EQ(fKalvores->RatesDateText(), "04.03.2019");

        fKalvores->Form().mFileUpdate->trigger();
        ASSERT_TRUE(RunUntil([] { return !Updating(); }, kHangMs)) << fDownload->ConsoleText();
        const std::string console = fDownload->ConsoleText();
        EXPECT_NE(console.find("Cours pris dans le fichier de la BCE (page de la banque : " + c.reason + ").\n"),
                  std::string::npos) << console;
        EXPECT_EQ(dialogs.messages, c.messages);
        EXPECT_TRUE(dialogs.reports.empty());
        EXPECT_EQ(ReadFile(kalvores::kRateFile), c.rateFile);
        EXPECT_EQ(fKalvores->RatesDateText(), c.date);
        EXPECT_EQ(fKalvores->RatesList().size(), Lines(c.rateFile).size() - 2);
        EXPECT_EQ(fKalvores->Form().stTitle->text().toStdString(),
                  "Cours de change Euro (EUR) - Banque de France (" + c.date + ")");
    }
    qunsetenv("KALVORES_RATES_URL");
    qunsetenv("KALVORES_ECB_URL");
}
