// The update's engine on its own, in a program without windows (a QCoreApplication): what it
// tells by its signals for each way an update ends, and the bytes it writes to the interpreter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/console.h"
#include "event_loop.h"
#include "fake_script.h"
#include "platform/commandprocess.h"
#include "test_support.h"
#include "engine/update.h"

using namespace testing_support;

namespace {

// What an engine told, in order.
struct TTold {
    explicit TTold(TUpdateEngine& engine) {
        QObject::connect(&engine, &TUpdateEngine::Started, [this] { events.push_back("started"); });
        QObject::connect(&engine, &TUpdateEngine::Output, [this](const std::string& text) { output += text; });
        QObject::connect(&engine, &TUpdateEngine::Succeeded,
                         [this](const std::string& page) { events.push_back("succeeded " + page); });
        QObject::connect(&engine, &TUpdateEngine::Failed, [this] { events.push_back("failed"); });
    }
    std::vector<std::string> events;
    std::string output;
};

TEST(UpdateEngine, TellsHowEachUpdateEnds) {
    struct TCase {
        const char* name;
        TFakeScript script;
        std::string outcome;  // the last event
        std::string shown;    // a text of the output
    };
    const std::vector<TCase> cases = {
        {"success", TFakeScript().Print("kalvores.tmp successfully downloaded"), "succeeded kalvores.tmp",
         "kalvores.tmp successfully downloaded\n"},
        {"failure marker", TFakeScript().Print("WGET error: none"), "failed", "WGET error: none\n"},
        {"an end without a marker", TFakeScript().Print("no news").Exit(1), "failed", "no news\n"},
        // The lead of the end report is no marker, however it is shown.
        {"the report's word printed by the script", TFakeScript().Print("kalvores-end- 0").AwaitFile("go"), "",
         "kalvores-end- 0\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        c.script.Install();
        TUpdateEngine engine;
        TTold told(engine);
        engine.StartDownload();
        EXPECT_TRUE(engine.Updating());
        ASSERT_FALSE(told.events.empty());
        EXPECT_EQ(told.events.front(), "started");
        if (c.outcome.empty()) {
            ASSERT_TRUE(RunUntil([&] { return told.output.find(c.shown) != std::string::npos; }, kHangMs));
            EXPECT_TRUE(engine.Updating());
            EXPECT_EQ(told.events.size(), 1u);
            WriteFile("go", "");
        }
        ASSERT_TRUE(RunUntil([&] { return !engine.Updating(); }, kHangMs));
        EXPECT_EQ(told.events.back(), c.outcome.empty() ? "failed" : c.outcome);
        EXPECT_EQ(told.events.size(), 2u);
        EXPECT_NE(told.output.find(c.shown), std::string::npos) << told.output;
        // The interpreter's report is not in the output: only what the script printed.
        auto count = [](const std::string& text) {
            std::size_t n = 0;
            for (std::size_t at = text.find("kalvores-end-"); at != std::string::npos; at = text.find("kalvores-end-", at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count(told.output), count(c.shown)) << told.output;
    }
}

// The script is told the folder of the installed programs (this program's), in the system's
// form, whatever the environment said before; the rest of the environment is the program's.
TEST(UpdateEngine, TellsTheScriptTheProgramsFolder) {
    TTempDir dir;
    qputenv(kProgramDirVariable, "elsewhere");
    qputenv("KALVORES_TEST_OWN", "kept");
    TFakeScript()
        .PrintVariable("programs: ", kProgramDirVariable)
        .PrintVariable("own: ", "KALVORES_TEST_OWN")
        .Print("WGET error: none")
        .Install();
    TUpdateEngine engine;
    TTold told(engine);
    engine.StartDownload();
    ASSERT_TRUE(RunUntil([&] { return !engine.Updating(); }, kHangMs));
    qunsetenv(kProgramDirVariable);
    qunsetenv("KALVORES_TEST_OWN");
    const std::string folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    EXPECT_NE(told.output.find("programs: " + folder + "\n"), std::string::npos) << told.output;
    EXPECT_NE(told.output.find("own: kept\n"), std::string::npos) << told.output;
}

// Every update writes the command first, then the line of the end report, whose lead is new for
// every update and holds no marker. (The "interpreter" here records its input.)
TEST(UpdateEngine, WritesTheCommandThenAReportOfItsOwn) {
    TTempDir dir;
    TFakeScript().Install();
    std::vector<std::string> reports;
    for (const char* file : {"input-1.txt", "input-2.txt"}) {
        {
            TUpdateEngine engine;
            engine.CommandProcess()->SetProgram(QString::fromStdU16String(TestHelper().u16string()),
                                                {QStringLiteral("record"), QString::fromLatin1(file)});
            engine.StartDownload();
            ASSERT_TRUE(engine.Updating());
        }  // its input closes: the recorder writes what it got
        ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(file); }, kHangMs));
        // The recorder reads its input as text: on Windows CR LF comes as LF.
        auto withoutCr = [](std::string text) {
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            return text;
        };
        const std::string input = withoutCr(ReadFile(file));
        const std::string command = withoutCr(DownloadCommand().toStdString());
        ASSERT_TRUE(input.starts_with(command)) << input;
        const std::string report = input.substr(command.size());
        EXPECT_NE(report.find("kalvores-end-"), std::string::npos) << report;
        EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
        EXPECT_EQ(kalvores::TestMarkers(report), kalvores::TMarkers{});
        reports.push_back(report);
    }
    EXPECT_NE(reports[0], reports[1]);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
