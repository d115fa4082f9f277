// The shipped wget.bat under the real cmd, with stand-ins for wget.exe and curl.exe (see
// standin_download.cpp) and the real kalvores-ecb.exe: which program it finds, the options it
// gives, the source it takes, the page it leaves, and its one marker line at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ecbpage.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kFormerPage = "former page\r\n";

enum class TProgram { WgetHere, WgetOnPath, CurlInSystem, None };

struct TRun {
    std::string output;
    std::vector<std::string> lines;
    std::string log;  // the stand-in's calls
};

fs::path SystemCurl() {
    const char* root = std::getenv("SystemRoot");
    return fs::path(root != nullptr ? root : "C:\\windows") / "System32" / "curl.exe";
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
        case TProgram::None: break;
    }
    _putenv_s("KALVORES_RATES_URL", url.c_str());
    _putenv_s("KALVORES_ECB_URL", ecbUrl.c_str());
    const int status = std::system("wget.bat > out.txt 2>&1");
    _putenv_s("PATH", path.c_str());
    if (program == TProgram::CurlInSystem) fs::remove(SystemCurl());
    EXPECT_NE(status, -1);

    TRun run;
    run.output = ReadFile("out.txt");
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
    const std::vector<std::string> wget = {"--timeout=20", "--tries=3", "--output-document=kalvores.tmp.part"};
    const std::vector<std::string> curl = {"--fail", "--connect-timeout 20", "--speed-time 20", "--retry 2",
                                           "--output kalvores.tmp.part"};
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
        {"no download program", TProgram::None, PageUrl("page"), false, {}},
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
        EXPECT_FALSE(fs::exists("kalvores.tmp.part"));
        // The former page is removed before the download: a failure leaves none.
        if (c.success) {
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile(Fixture("download/page.html")));
        } else {
            EXPECT_FALSE(fs::exists("kalvores.tmp"));
        }
        for (const std::string& option : c.options) EXPECT_TRUE(Has(run.log, option)) << option;
        if (c.program == TProgram::None) {
            EXPECT_TRUE(Has(run.lines.back(), "no download program"));
        }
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
        {"bank's page good", PageUrl("page"), ecb, true, true, "Rates from the bank's page."},
        {"bank's page missing", "standin:missing", ecb, true, true,
         "Rates from the ECB's reference file (bank's page not downloaded)."},
        {"bank's page redesigned", redesigned, ecb, true, true,
         "Rates from the ECB's reference file (bank's page without the date or the table of rates that the "
         "update reads)."},
        {"bank's page empty", "standin:empty", ecb, true, true,
         "Rates from the ECB's reference file (bank's page empty)."},
        {"both missing", "standin:missing", "standin:missing", true, false,
         "WGET error: bank's page not downloaded; ECB's file not downloaded."},
        {"ECB hangs", "standin:missing", "standin:hang", true, false,
         "WGET error: bank's page not downloaded; ECB's file not downloaded."},
        {"ECB's file refused", "standin:missing", PageUrl("page"), true, false,
         "WGET error: bank's page not downloaded; ECB's file not converted."},
        // The download program prints the server's reason phrase, the success marker: no page.
        {"a forged success marker", "standin:forged", "standin:forged", true, false,
         "WGET error: bank's page not downloaded; ECB's file not downloaded."},
        {"no converter", "standin:missing", ecb, false, false,
         "WGET error: bank's page not downloaded; ECB's rates not tried: the converter kalvores-ecb is not "
         "installed."},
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
        EXPECT_FALSE(fs::exists("kalvores.tmp.part"));
        if (!c.success) {
            EXPECT_FALSE(fs::exists("kalvores.tmp"));  // the former page is removed first
        } else if (c.url == PageUrl("page")) {
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile(Fixture("download/page.html")));
        } else {
            kalvores::ConvertEcbFile(Fixture("ecb/eurofxref-2019-03-05.xml").string(), "expected.html");
            EXPECT_EQ(ReadFile("kalvores.tmp"), ReadFile("expected.html"));
        }
    }
}
