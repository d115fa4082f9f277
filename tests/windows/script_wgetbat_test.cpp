// The shipped wget.bat under the real cmd, with stand-ins for wget.exe and curl.exe (see
// standin_download.cpp) and the real kalvores-ecb.exe: which program it finds, the options it
// gives, the source it takes, the page it leaves, and its one marker line at the end. Then with
// a real curl.exe, through a local proxy that records what it forwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ecbpage.h"
#include "local_web.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kFormerPage = "former page\r\n";

enum class TProgram { WgetHere, WgetOnPath, CurlInSystem, RealCurlInSystem, None };

struct TRun {
    std::string output;
    std::vector<std::string> lines;
    std::string log;  // the stand-in's calls
};

// Text that cmd wrote, in the console's code page (as the program reads it), in UTF-8.
std::string FromConsole(const std::string& bytes) {
    const UINT codePage = GetOEMCP();
    if (bytes.empty() || codePage == CP_UTF8) return bytes;
    const int wideLength = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), wideLength);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, text.data(), length, nullptr, nullptr);
    return text;
}

// Runs wget.bat as the program's interpreter would, in the current folder, against `url` for
// the bank's page and `ecbUrl` for the ECB's file, with or without the converter beside it.
TRun RunScript(TProgram program, const std::string& url, const std::string& ecbUrl = "standin:missing",
               bool converter = false) {
    fs::copy_file(DistFile("wget.bat"), "wget.bat", fs::copy_options::overwrite_existing);
    if (converter) fs::copy_file(KALVORES_ECB, "kalvores-ecb.exe");
    const fs::path standin = KALVORES_STANDIN;
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    switch (program) {
        case TProgram::WgetHere: fs::copy_file(standin, "wget.exe"); break;
        case TProgram::WgetOnPath:
            fs::create_directory("tools");
            fs::copy_file(standin, "tools/wget.exe");
            _putenv_s("PATH", ((fs::current_path() / "tools").string() + ";" + path).c_str());
            break;
        case TProgram::CurlInSystem: fs::copy_file(standin, SystemCurl()); break;
        case TProgram::RealCurlInSystem: fs::copy_file(KALVORES_TEST_CURL, SystemCurl()); break;
        case TProgram::None: break;
    }
    _putenv_s("KALVORES_RATES_URL", url.c_str());
    _putenv_s("KALVORES_ECB_URL", ecbUrl.c_str());
    const int status = std::system("wget.bat > out.txt 2>&1");
    _putenv_s("PATH", path.c_str());
    if (program == TProgram::CurlInSystem || program == TProgram::RealCurlInSystem) fs::remove(SystemCurl());
    EXPECT_NE(status, -1);

    TRun run;
    run.output = FromConsole(ReadFile("out.txt"));
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) run.lines.push_back(line);
    }
    if (fs::exists("standin.log")) run.log = ReadFile("standin.log");
    return run;
}

std::string PageUrl(const char* kind, const std::string& fixture = "download/page.html") {
    return std::string("standin:") + kind + ":" + Fixture(fixture).string();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The script's temporary files left in the current folder (named kalvores.tmp.<its own>), if any.
std::string TemporaryFiles() {
    std::string left;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("kalvores.tmp.", 0) == 0 || name.rfind("kalvores.run.", 0) == 0) left += name + " ";
    }
    return left;
}

}  // namespace

TEST(WgetBat, FindsItsDownloadProgramAndReportsInOneLastLine) {
    if (fs::exists(SystemCurl())) GTEST_SKIP() << "this system has a curl.exe of its own";
    struct TCase {
        const char* name;
        TProgram program;
        std::string url;
        bool success;
        std::vector<std::string> options;  // the stand-in must have been given these
    };
    const std::vector<std::string> wget = {"--timeout=20", "--tries=3", "--output-document=kalvores.tmp."};
    const std::vector<std::string> curl = {"--fail", "--connect-timeout 20", "--speed-time 20", "--retry 2",
                                           "--max-filesize 10485760", "--output kalvores.tmp."};
    const std::vector<TCase> cases = {
        {"wget.exe beside the script", TProgram::WgetHere, PageUrl("page"), true, wget},
        // A bare "wget" would run wget.bat itself again, for ever.
        {"wget.exe on the PATH only", TProgram::WgetOnPath, PageUrl("page"), true, wget},
        {"curl.exe of the system", TProgram::CurlInSystem, PageUrl("page"), true, curl},
        {"wget: page missing", TProgram::WgetHere, "standin:missing", false, wget},
        {"curl: page missing", TProgram::CurlInSystem, "standin:missing", false, curl},
        {"wget: empty page", TProgram::WgetHere, "standin:empty", false, wget},
        {"curl: empty page", TProgram::CurlInSystem, "standin:empty", false, curl},
        {"wget: connection broken", TProgram::WgetHere, PageUrl("partial"), false, wget},
        {"wget: server hangs", TProgram::WgetHere, "standin:hang", false, wget},
        {"curl: server hangs", TProgram::CurlInSystem, "standin:hang", false, curl},
        {"aucun programme de telechargement", TProgram::None, PageUrl("page"), false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        WriteFile("kalvores.tmp", kFormerPage);
        const TRun run = RunScript(c.program, c.url);
        SCOPED_TRACE(run.output);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_TRUE(Has(run.lines.back(), c.success ? "successfully downloaded" : "WGET error"));
        int markers = 0;
        for (const std::string& line : run.lines) markers += Has(line, "successfully downloaded") || Has(line, "WGET error");
        EXPECT_EQ(markers, 1);
        EXPECT_EQ(TemporaryFiles(), "");
        // The former page is removed before the download: a failure leaves none.
        if (c.success) {
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile(Fixture("download/page.html")));
        } else {
            EXPECT_FALSE(fs::exists("kalvores.tmp"));
        }
        for (const std::string& option : c.options) EXPECT_TRUE(Has(run.log, option)) << option;
        if (c.program == TProgram::None) {
            EXPECT_TRUE(Has(run.lines.back(), "aucun programme de telechargement"));
        }
    }
}

// Runs in several folders started at the same moment each get their own page: two interpreters
// started in the same second draw the same %RANDOM% numbers, so nothing that a run writes may
// be named by them alone outside its own folder.
TEST(WgetBat, RunsStartedTogetherInSeveralFoldersEachGetTheirPage) {
    if (fs::exists(SystemCurl())) GTEST_SKIP() << "this system has a curl.exe of its own";
    TTempDir dir;
    const std::vector<std::string> folders = {"first", "second", "third"};
    for (const std::string& folder : folders) {
        fs::create_directory(folder);
        fs::copy_file(DistFile("wget.bat"), fs::path(folder) / "wget.bat");
        fs::copy_file(KALVORES_STANDIN, fs::path(folder) / "wget.exe");
    }
    _putenv_s("KALVORES_RATES_URL", PageUrl("page").c_str());
    _putenv_s("KALVORES_ECB_URL", "standin:missing");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::thread> runs;
        for (const std::string& folder : folders) {
            fs::remove(fs::path(folder) / "kalvores.tmp");
            runs.emplace_back([folder] {
                std::system(("cd /d " + folder + " && wget.bat > out.txt 2>&1").c_str());
            });
        }
        for (std::thread& run : runs) run.join();
        for (const std::string& folder : folders) {
            SCOPED_TRACE(folder);
            const std::string output = FromConsole(ReadFile(fs::path(folder) / "out.txt"));
            EXPECT_TRUE(Has(output, "successfully downloaded")) << output;
            ASSERT_TRUE(fs::exists(fs::path(folder) / "kalvores.tmp")) << output;
            EXPECT_EQ(ReadFile(fs::path(folder) / "kalvores.tmp"), ReadFile(Fixture("download/page.html")));
        }
    }
}

// KALVORES_STALL_SECONDS, a whole number, replaces the stall limit of 20 s for either program;
// anything else leaves it.
TEST(WgetBat, TakesItsStallLimitFromTheEnvironment) {
    if (fs::exists(SystemCurl())) GTEST_SKIP() << "this system has a curl.exe of its own";
    struct TCase {
        const char* value;
        TProgram program;
        std::vector<std::string> options;
    };
    const std::vector<TCase> cases = {
        {"3", TProgram::WgetHere, {"--timeout=3 "}},
        {"3", TProgram::CurlInSystem, {"--connect-timeout 3 ", "--speed-time 3 "}},
        {"0", TProgram::WgetHere, {"--timeout=20 "}},
        {"2s", TProgram::CurlInSystem, {"--connect-timeout 20 ", "--speed-time 20 "}},
        {"", TProgram::WgetHere, {"--timeout=20 "}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.program == TProgram::WgetHere ? " wget" : " curl"));
        TTempDir dir;
        _putenv_s("KALVORES_STALL_SECONDS", c.value);
        const TRun run = RunScript(c.program, PageUrl("page"));
        _putenv_s("KALVORES_STALL_SECONDS", "");
        SCOPED_TRACE(run.output);
        for (const std::string& option : c.options) EXPECT_TRUE(Has(run.log, option)) << option << "\n" << run.log;
    }
}

// When the bank's page fails or has lost its shape, the ECB's file converted into a page of the
// bank's shape; only when both fail, the failure marker with both reasons.
TEST(WgetBat, FallsBackOnTheEcbsReferenceRates) {
    struct TCase {
        const char* name;
        std::string url;
        std::string ecbUrl;
        bool converter;
        bool success;
        std::string said;  // a line of the output
    };
    const std::string ecb = PageUrl("page", "ecb/eurofxref-2019-03-05.xml");
    const std::string redesigned = PageUrl("page", "pages/indented-tbody.html");
    const std::vector<TCase> cases = {
        {"bank's page good", PageUrl("page"), ecb, true, true, "Cours pris sur la page de la banque."},
        {"bank's page missing", "standin:missing", ecb, true, true,
         "Cours pris dans le fichier de la BCE (page de la banque : serveur injoignable ou en erreur)."},
        {"bank's page redesigned", redesigned, ecb, true, true,
         "Cours pris dans le fichier de la BCE (page de la banque : moins de 16 lignes de cours)."},
        {"bank's page empty", "standin:empty", ecb, true, true,
         "Cours pris dans le fichier de la BCE (page de la banque : vide)."},
        {"both missing", "standin:missing", "standin:missing", true, false,
         "WGET error: page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur."},
        {"ECB hangs", "standin:missing", "standin:hang", true, false,
         "WGET error: page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur."},
        {"ECB's file refused", "standin:missing", PageUrl("page"), true, false,
         "WGET error: page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : conversion refusee."},
        // The download program prints the server's reason phrase, the success marker: it is
        // never shown, and the script goes on as for any refusal.
        {"a forged success marker", "standin:forged", "standin:forged", true, false,
         "WGET error: page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur."},
        {"a forged success marker, the ECB up", "standin:forged", ecb, true, true,
         "Cours pris dans le fichier de la BCE (page de la banque : serveur injoignable ou en erreur)."},
        // A later run began in the folder while this one downloaded (it wrote its mark and its
        // page): its page stays, this run's goes.
        {"a later run meanwhile", PageUrl("later"), ecb, true, false,
         "WGET error: une mise-a-jour plus recente a commence entre-temps dans ce dossier ; sa page lui reste."},
        {"no converter", "standin:missing", ecb, false, false,
         "WGET error: page de la banque : serveur injoignable ou en erreur ; cours de la BCE non essayes, le convertisseur kalvores-ecb n'est pas installe."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        WriteFile("kalvores.tmp", kFormerPage);
        const TRun run = RunScript(TProgram::WgetHere, c.url, c.ecbUrl, c.converter);
        SCOPED_TRACE(run.output);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_TRUE(Has(run.lines.back(), c.success ? "successfully downloaded" : "WGET error"));
        EXPECT_TRUE(Has(run.output, c.said + "\r\n"));
        int markers = 0;
        for (const std::string& line : run.lines) markers += Has(line, "successfully downloaded") || Has(line, "WGET error");
        EXPECT_EQ(markers, 1);
        EXPECT_EQ(TemporaryFiles(), "");
        if (c.url == PageUrl("later")) {
            EXPECT_EQ(ReadFile("kalvores.tmp"), "the later run's page\r\n");
        } else if (!c.success) {
            EXPECT_FALSE(fs::exists("kalvores.tmp"));  // the former page is removed first
        } else if (c.url == PageUrl("page")) {
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile(Fixture("download/page.html")));
        } else {
            kalvores::ConvertEcbFile(Fixture("ecb/eurofxref-2019-03-05.xml").string(), "expected.html");
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile("expected.html"));
        }
    }
}

// A bank page that keeps its shape but has lost its rows is one the update would refuse: the
// converter, found in the program's folder that KALVORES_PROGRAM_DIR names, says so, and the
// ECB's file is taken.
TEST(WgetBat, APageWithoutRowsBringsTheEcbsRatesThroughTheProgramsConverter) {
    TTempDir dir;
    WriteFile("norows.html", "<p>Mise en ligne le 05/03/2019</p>\r\n<table>\r\n<tbody>\r\n</tbody>\r\n</table>\r\n");
    fs::create_directory("program");
    fs::copy_file(KALVORES_ECB, "program/kalvores-ecb.exe");
    _putenv_s("KALVORES_PROGRAM_DIR", (fs::current_path() / "program").string().c_str());
    const TRun run = RunScript(TProgram::WgetHere, "standin:page:" + (fs::current_path() / "norows.html").string(),
                               PageUrl("page", "ecb/eurofxref-2019-03-05.xml"));
    _putenv_s("KALVORES_PROGRAM_DIR", "");
    SCOPED_TRACE(run.output);
    const auto said = [&](const std::string& line) { return std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end(); };
    EXPECT_TRUE(said("The page holds 0 rows of rates, fewer than 16: the update would refuse it."));
    EXPECT_TRUE(said("Cours pris dans le fichier de la BCE (page de la banque : moins de 16 lignes de cours)."));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "kalvores.tmp successfully downloaded.");
    kalvores::ConvertEcbFile(Fixture("ecb/eurofxref-2019-03-05.xml").string(), "expected.html");
    EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile("expected.html"));
}

namespace {

// The user's Internet settings for the duration of a case: the values given, the others absent;
// the former ones come back afterwards.
class TInternetSettings {
public:
    struct TValue {
        const wchar_t* name;
        std::wstring text;  // REG_SZ; for ProxyEnable the DWORD's digits
    };
    explicit TInternetSettings(const std::vector<TValue>& values) {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        for (const wchar_t* name : kNames) {
            std::vector<BYTE> data(4096);
            DWORD type = 0, size = static_cast<DWORD>(data.size());
            if (RegQueryValueExW(m_key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
                data.resize(size);
                m_saved.push_back({name, type, data});
            }
            RegDeleteValueW(m_key, name);
        }
        for (const TValue& value : values) {
            if (std::wstring(value.name) == L"ProxyEnable") {
                const DWORD enable = static_cast<DWORD>(std::stoul(value.text));
                RegSetValueExW(m_key, value.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
            } else {
                RegSetValueExW(m_key, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                               static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
            }
        }
    }
    ~TInternetSettings() {
        for (const wchar_t* name : kNames) RegDeleteValueW(m_key, name);
        for (const TSaved& saved : m_saved) {
            RegSetValueExW(m_key, saved.name, 0, saved.type, saved.data.data(), static_cast<DWORD>(saved.data.size()));
        }
        RegCloseKey(m_key);
    }

    // The values as they are now, for a failure's message: another process of the prefix may
    // have changed them while the script ran.
    std::string Now() const {
        std::string now;
        for (const wchar_t* name : kNames) {
            std::vector<wchar_t> data(2048);
            DWORD type = 0, size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
            if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) continue;
            const std::wstring wide(name);
            now += std::string(wide.begin(), wide.end()) + "=";
            if (type == REG_DWORD) {
                now += std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
            } else {
                for (std::size_t i = 0; i < size / sizeof(wchar_t) && data[i] != 0; ++i) now += static_cast<char>(data[i]);
            }
            now += " ";
        }
        return "Internet settings after the run: " + now;
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    static constexpr const wchar_t* kNames[] = {L"ProxyEnable", L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"};
    struct TSaved {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    HKEY m_key = nullptr;
    std::vector<TSaved> m_saved;
};

}  // namespace

// Without HTTPS_PROXY or HTTP_PROXY, the proxy of the user's Internet settings, in both forms of
// ProxyServer, goes to curl.exe as options and to wget.exe in its environment, with the
// exceptions of ProxyOverride; an automatic configuration script is said; every request names
// the program.
TEST(WgetBat, TakesTheProxyOfTheInternetSettings) {
    if (fs::exists(SystemCurl())) GTEST_SKIP() << "this system has a curl.exe of its own";
    _putenv_s("HTTPS_PROXY", "");
    _putenv_s("HTTP_PROXY", "");
    struct TCase {
        const char* name;
        std::vector<TInternetSettings::TValue> settings;
        TProgram program;
        std::string url;
        std::vector<std::string> logged;  // in the stand-in's record of its call
        std::vector<std::string> notLogged;
        std::string said;  // a line of the console
    };
    const std::string page = PageUrl("page");
    const std::vector<TCase> cases = {
        {"off", {{L"ProxyEnable", L"0"}, {L"ProxyServer", L"proxy.test:3128"}}, TProgram::CurlInSystem, page,
         {"--user-agent Kalvores/1.0"}, {"--proxy", "proxy.test"}, ""},
        {"none", {}, TProgram::WgetHere, page, {"--user-agent=Kalvores/1.0"}, {"env:"}, ""},
        {"one for all, curl", {{L"ProxyEnable", L"1"}, {L"ProxyServer", L"proxy.test:3128"}},
         TProgram::CurlInSystem, page, {"--proxy proxy.test:3128 --noproxy localhost,127.0.0.1,::1 "}, {}, ""},
        {"one for all, wget", {{L"ProxyEnable", L"1"}, {L"ProxyServer", L"proxy.test:3128"}}, TProgram::WgetHere,
         page, {"env:https_proxy=http://proxy.test:3128 ", "env:no_proxy=localhost,127.0.0.1,::1 "}, {}, ""},
        {"per protocol, an https address",
         {{L"ProxyEnable", L"1"}, {L"ProxyServer", L"http=web.test:80;https=secure.test:8443;ftp=files.test:21"}},
         TProgram::CurlInSystem, "https://bank.test/page", {"--proxy secure.test:8443 "}, {"web.test"}, ""},
        {"per protocol, an http address",
         {{L"ProxyEnable", L"1"}, {L"ProxyServer", L"http=web.test:80;https=secure.test:8443"}},
         TProgram::WgetHere, "http://bank.test/page", {"env:http_proxy=http://web.test:80 "}, {"secure.test"}, ""},
        {"exceptions",
         {{L"ProxyEnable", L"1"}, {L"ProxyServer", L"proxy.test:3128"}, {L"ProxyOverride", L"*.corp.test;intranet.test;<local>"}},
         TProgram::CurlInSystem, "https://bank.test/page", {"--proxy proxy.test:3128 --noproxy .corp.test,intranet.test,localhost,127.0.0.1,::1 "},
         {}, ""},
        {"<local>, a name without a dot",
         {{L"ProxyEnable", L"1"}, {L"ProxyServer", L"proxy.test:3128"}, {L"ProxyOverride", L"<local>"}},
         TProgram::CurlInSystem, "http://bankhost/page", {"--user-agent Kalvores/1.0"}, {"--proxy"}, ""},
        {"an automatic configuration script", {{L"AutoConfigURL", L"http://wpad.test/proxy.pac"}},
         TProgram::CurlInSystem, page, {}, {"--proxy"},
         "Les parametres Internet donnent un script de configuration automatique du proxy, que ce script ne sait pas "
         "suivre : \"http://wpad.test/proxy.pac\". Si le telechargement echoue, mettez dans HTTPS_PROXY le proxy qu'il "
         "donne."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        TInternetSettings settings(c.settings);
        const TRun run = RunScript(c.program, c.url);
        SCOPED_TRACE(run.output);
        SCOPED_TRACE(settings.Now());
        ASSERT_FALSE(run.log.empty());
        const std::string first = run.log.substr(0, run.log.find('\n') + 1);
        for (const std::string& part : c.logged) EXPECT_TRUE(Has(first, part)) << part << "\n" << first;
        for (const std::string& part : c.notLogged) EXPECT_FALSE(Has(first, part)) << part << "\n" << first;
        if (!c.said.empty()) {
            EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), c.said), run.lines.end());
        }
    }
    // A proxy of the environment is the download program's own business: the settings are not read.
    TTempDir dir;
    TInternetSettings settings({{L"ProxyEnable", L"1"}, {L"ProxyServer", L"proxy.test:3128"}});
    _putenv_s("HTTPS_PROXY", "http://own.test:1");
    const TRun run = RunScript(TProgram::CurlInSystem, PageUrl("page"));
    _putenv_s("HTTPS_PROXY", "");
    EXPECT_FALSE(Has(run.log, "--proxy")) << run.log;
    EXPECT_FALSE(Has(run.output, "Internet settings")) << run.output;
}

// The same settings with a real curl.exe and a real proxy on the loopback, which forwards every
// request to the test's server whatever host it names: the requests that the proxy and the
// server see, the page that arrives.
TEST(WgetBat, WithCurlThroughTheProxyOfTheInternetSettings) {
    if (std::string(KALVORES_TEST_CURL).empty()) GTEST_SKIP() << "no curl.exe given to the tests";
    if (fs::exists(SystemCurl())) GTEST_SKIP() << "this system has a curl.exe of its own";
    _putenv_s("HTTPS_PROXY", "");
    _putenv_s("HTTP_PROXY", "");
    TLocalWeb server, proxy, secureProxy;
    ASSERT_TRUE(server.Listening() && proxy.Listening() && secureProxy.Listening());
    server.Serve("/page", ReadFile(Fixture("download/page.html")));
    proxy.ForwardTo(server.Port());
    secureProxy.ForwardTo(server.Port());
    const auto wide = [](const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); };
    const std::wstring viaProxy = wide(proxy.HostAndPort());
    const std::wstring perProtocol = L"http=" + viaProxy + L";https=" + wide(secureProxy.HostAndPort());
    const std::string direct = server.Url("/page");
    const std::string local = "http://localhost:" + std::to_string(server.Port()) + "/page";
    struct TCase {
        const char* name;
        std::vector<TInternetSettings::TValue> settings;
        std::string url;
        std::vector<std::string> proxied;        // the proxy's requests: method and target
        std::vector<std::string> secureProxied;  // the https proxy's
        bool page;                               // the server's page arrived
    };
    const std::vector<TCase> cases = {
        {"off", {{L"ProxyEnable", L"0"}, {L"ProxyServer", viaProxy}}, direct, {}, {}, true},
        {"one for all", {{L"ProxyEnable", L"1"}, {L"ProxyServer", viaProxy}}, "http://bank.test/page",
         {"GET http://bank.test/page"}, {}, true},
        {"per protocol, an http address", {{L"ProxyEnable", L"1"}, {L"ProxyServer", perProtocol}},
         "http://bank.test/page", {"GET http://bank.test/page"}, {}, true},
        // The https proxy is asked for a tunnel, which it refuses: no page.
        {"per protocol, an https address", {{L"ProxyEnable", L"1"}, {L"ProxyServer", perProtocol}},
         "https://bank.test/page", {}, {"CONNECT bank.test:443"}, false},
        {"an exception", {{L"ProxyEnable", L"1"}, {L"ProxyServer", viaProxy}, {L"ProxyOverride", L"*.corp.test;127.0.0.1"}},
         direct, {}, {}, true},
        // Loopback never goes through the proxy, exception or not.
        {"the loopback", {{L"ProxyEnable", L"1"}, {L"ProxyServer", viaProxy}}, direct, {}, {}, true},
        {"the loopback by name", {{L"ProxyEnable", L"1"}, {L"ProxyServer", viaProxy}}, local, {}, {}, true},
        {"<local>, a name without a dot",
         {{L"ProxyEnable", L"1"}, {L"ProxyServer", viaProxy}, {L"ProxyOverride", L"<local>"}}, local, {}, {}, true},
        {"an automatic configuration script", {{L"AutoConfigURL", L"http://wpad.test/proxy.pac"}}, direct, {}, {}, true},
    };
    std::size_t seenByProxy = 0, seenBySecureProxy = 0, seenByServer = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        TInternetSettings settings(c.settings);
        const TRun run = RunScript(TProgram::RealCurlInSystem, c.url, "standin:missing");
        SCOPED_TRACE(run.output);
        const auto newOnes = [](const std::vector<TWebRequest>& all, std::size_t& seen) {
            std::vector<std::string> lines;
            for (std::size_t i = seen; i < all.size(); ++i) {
                lines.push_back(all[i].method + " " + all[i].target);
                EXPECT_EQ(all[i].agent, "Kalvores/1.0") << all[i].target;
            }
            seen = all.size();
            return lines;
        };
        EXPECT_EQ(newOnes(proxy.Requests(), seenByProxy), c.proxied);
        EXPECT_EQ(newOnes(secureProxy.Requests(), seenBySecureProxy), c.secureProxied);
        EXPECT_EQ(newOnes(server.Requests(), seenByServer), c.page ? std::vector<std::string>{"GET /page"}
                                                                  : std::vector<std::string>{});
        if (c.page) {
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile(Fixture("download/page.html")));
            EXPECT_TRUE(Has(run.lines.back(), "successfully downloaded"));
        } else {
            EXPECT_FALSE(fs::exists("kalvores.tmp"));
            EXPECT_TRUE(Has(run.lines.back(), "WGET error"));
        }
    }
}

// With a real curl.exe against a server that writes the script's phrases into its status text
// and its redirect address, and with passwords in every address the script is given: the one
// marker is the script's own last line, the real outcome, and no password reaches the console.
TEST(WgetBat, WithCurlOnlyTheScriptSpeaksAndNoPasswordShows) {
    if (std::string(KALVORES_TEST_CURL).empty()) GTEST_SKIP() << "no curl.exe given to the tests";
    if (fs::exists(SystemCurl())) GTEST_SKIP() << "this system has a curl.exe of its own";
    _putenv_s("HTTPS_PROXY", "");
    _putenv_s("HTTP_PROXY", "");
    TLocalWeb server;
    ASSERT_TRUE(server.Listening());
    const std::string ecbFile = Fixture("ecb/eurofxref-2019-03-05.xml").string();
    server.Serve("/page", ReadFile(Fixture("download/page.html")));
    server.Serve("/ecb", ReadFile(ecbFile));
    server.ServeForged("/forged-success", 404, "kalvores.tmp successfully downloaded.");
    server.ServeForged("/forged-error", 404, "WGET error: none");
    server.ServeForged("/forged-redirect", 302, "Found", "/missing?successfully downloaded&WGET error");
    const std::string secret = "Sekr3tWord";
    const std::string withSecret = "http://user:" + secret + "@" + server.HostAndPort();
    struct TCase {
        const char* name;
        std::string url;
        std::string ecbUrl;
        std::string httpsProxy;  // HTTPS_PROXY, empty for none
        std::vector<TInternetSettings::TValue> settings;
        bool bank;  // the page is the bank's (else the ECB's)
    };
    const std::vector<TCase> cases = {
        {"a 404 whose status text is the success line", server.Url("/forged-success"), server.Url("/ecb"), "", {}, false},
        {"a 404 whose status text is the failure line", server.Url("/forged-error"), server.Url("/ecb"), "", {}, false},
        {"a redirect to an address with both phrases", server.Url("/forged-redirect"), server.Url("/ecb"), "", {}, false},
        {"a password in the bank's address", withSecret + "/page", server.Url("/ecb"), "", {}, true},
        {"a password in the ECB's address", server.Url("/missing"), withSecret + "/ecb", "", {}, false},
        {"a password in a proxy address curl cannot read", "https://bank.test/page", server.Url("/ecb"),
         "http://user:" + secret + "@:::", {}, false},
        {"a password in the proxy of the Internet settings", "https://bank.test/page", server.Url("/ecb"), "",
         {{L"ProxyEnable", L"1"},
          {L"ProxyServer", L"https=user:" + std::wstring(secret.begin(), secret.end()) + L"@127.0.0.1:1"}},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        TInternetSettings settings(c.settings);
        _putenv_s("HTTPS_PROXY", c.httpsProxy.c_str());
        const TRun run = RunScript(TProgram::RealCurlInSystem, c.url, c.ecbUrl, true);
        _putenv_s("HTTPS_PROXY", "");
        SCOPED_TRACE(run.output);
        EXPECT_FALSE(Has(run.output, secret));
        int markers = 0;
        for (const std::string& line : run.lines) markers += Has(line, "successfully downloaded") || Has(line, "WGET error");
        EXPECT_EQ(markers, 1);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back(), "kalvores.tmp successfully downloaded.");
        if (c.bank) {
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile(Fixture("download/page.html")));
        } else {
            kalvores::ConvertEcbFile(ecbFile, "expected.html");
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile("expected.html"));
        }
    }
    // A page over 10 MB is stopped and removed, and the ECB's file taken.
    {
        TTempDir dir;
        server.Serve("/large", std::string(10 * 1024 * 1024 + 1, 'x'));
        const TRun run = RunScript(TProgram::RealCurlInSystem, server.Url("/large"), server.Url("/ecb"), true);
        SCOPED_TRACE(run.output);
        EXPECT_TRUE(Has(run.output, "Cours pris dans le fichier de la BCE (page de la banque : plus de 10 Mo, telechargement arrete et efface).\r\n"));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"kalvores-ecb.exe", "kalvores.run", "kalvores.tmp", "out.txt", "wget.bat"}));
    }
    // The addresses are still shown, without their user and password.
    TTempDir dir;
    const TRun run = RunScript(TProgram::RealCurlInSystem, withSecret + "/page", server.Url("/ecb"), true);
    EXPECT_TRUE(Has(run.output, "\"http://" + server.HostAndPort() + "/page\"")) << run.output;
}
