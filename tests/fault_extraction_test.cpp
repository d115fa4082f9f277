// The page extraction killed at random moments: whatever the moment, the rate file is the
// former one or a complete new one, and the backup is complete. The extractions run in a second
// copy of this program, started and killed through QProcess.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "core/atomicfile.h"
#include "core/extraction.h"
#include "extraction_support.h"
#include "core/ratefile.h"
#include "test_support.h"

using namespace kalvores;
using testing_support::Fixture;
using testing_support::Former;
using testing_support::FormerCopied;
using testing_support::kHangMs;
using testing_support::ReadFile;
using testing_support::TemporariesOf;
using testing_support::TTempDir;
using testing_support::TFakeHost;
using testing_support::WriteFile;

namespace {

void ExtractQuietly() {
    TFakeHost host;
    std::string date;
    TKalvores rates;
    ExtractRates(date, rates, TNumberFormat::French(), host);
}

// The reference page with `extraRows` more data rows before the end of its body (counted, not
// written), dated `date`.
std::string LargePage(std::size_t extraRows, const std::string& date) {
    std::string page = ReadFile(Fixture("pages/realistic.html"));
    const std::string row =
        "<tr>\r\n<td><a href=\"/taux/dollar\">Dollar des Etats-Unis</a></td>\r\n<td class=\"code\">USD</td>\r\n"
        "<td class=\"taux\">1,1295</td>\r\n<td class=\"taux\">1,1295</td>\r\n<td class=\"taux\">1,1248</td>\r\n"
        "<td class=\"taux\">1,1384</td>\r\n<td class=\"taux\">1,1329</td>\r\n</tr>\r\n";
    std::string rows;
    rows.reserve(row.size() * extraRows);
    for (std::size_t i = 0; i < extraRows; ++i) rows += row;
    page.insert(page.find("</tbody>"), rows);
    const std::string phrase = "Mise en ligne le ";
    page.replace(page.find(phrase) + phrase.size(), date.size(), date);
    return page;
}

// Puts a copy of `page` in kalvores.tmp in one step (written beside it, then renamed over it),
// so that a kill never leaves half a page behind.
void UsePage(const char* page) {
    // A copy left by a kill goes first: the Windows runtime's copy_file does not overwrite.
    std::filesystem::remove("kalvores.tmp.next");
    std::filesystem::copy_file(page, "kalvores.tmp.next");
    ReplaceFile("kalvores.tmp.next", kPageFile);
}

// The argument that makes this program the one to be killed.
constexpr const char* kExtractForever = "--extract-forever";

// Extractions without end in the current folder, alternating the two pages from `first` on,
// until killed. It says when the first one begins, so that the kill's delay does not count the
// start of the program.
int ExtractForever(int first) {
    std::cout << "extracting" << std::endl;
    try {
        for (int i = first; i < 100000; ++i) {
            UsePage(i % 2 == 0 ? "page-a.html" : "page-b.html");
            ExtractQuietly();
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 3;
    }
    return 2;
}

}  // namespace

TEST(ExtractionKill, RateFileIsAlwaysTheFormerOrACompleteNewOne) {
    TTempDir dir;
    WriteFile("page-a.html", LargePage(4000, "05/03/2019"));  // about 1.5 MB each
    WriteFile("page-b.html", LargePage(4000, "06/03/2019"));

    // The two complete results, and how long one extraction takes here.
    std::string newA, newB;
    auto started = std::chrono::steady_clock::now();
    ASSERT_NO_THROW(UsePage("page-a.html"));
    ExtractQuietly();
    newA = ReadFile(kRateFile);
    ASSERT_NO_THROW(UsePage("page-b.html"));
    ExtractQuietly();
    newB = ReadFile(kRateFile);
    const auto perExtraction = (std::chrono::steady_clock::now() - started) / 2;
    ASSERT_TRUE(newA.starts_with("05.03.2019\r\n\r\nUSD ")) << newA.substr(0, 40);
    ASSERT_TRUE(newB.starts_with("06.03.2019\r\n\r\nUSD ")) << newB.substr(0, 40);
    ASSERT_EQ(newA.size(), newB.size());

    const std::string former = Former();
    const std::string formerCopied = FormerCopied();
    const std::string oldBackup = "03.03.2019\r\n\r\n";
    WriteFile(kRateFile, former);
    WriteFile(kBackupFile, oldBackup);

    const std::map<std::string, std::string> rateStates = {{former, "former"}, {newA, "new A"}, {newB, "new B"}};
    const std::map<std::string, std::string> backupStates = {
        {oldBackup, "old"}, {formerCopied, "former"}, {newA, "new A"}, {newB, "new B"}};

    std::mt19937 random(20190305);
    // Kill anywhere within two extractions, so that every step is hit: backup, scan, new file, reload.
    std::uniform_int_distribution<long> delayMicros(
        0, std::max<long>(2000, 2 * std::chrono::duration_cast<std::chrono::microseconds>(perExtraction).count()));
    std::map<std::string, int> seen;
    // The temporary files as the last kill left them, to tell the ones that this kill cut short.
    std::map<std::string, std::string> leftBefore;
    int cutWrites = 0;
    // How many kills must come while a file is written. The share of kills that do depends on how
    // long the disk takes to flush a file against the time of the scan, so the kills go on until
    // that many have come, not for a fixed number.
    const int cutWritesWanted = 12;
    const auto testStart = std::chrono::steady_clock::now();
    const auto deadline = testStart + std::chrono::milliseconds(kHangMs);
    int round = 0;
    for (;; ++round) {
        const auto now = std::chrono::steady_clock::now();
        // At least 200 kills, 250 where the machine makes them quickly.
        const bool enoughKills = round >= 250 || (round >= 200 && now - testStart > std::chrono::seconds(40));
        if ((enoughKills && cutWrites >= cutWritesWanted) || now > deadline) break;
        // The first page is the one the rate file does not hold yet, so that every kill can
        // catch a replacement under way.
        const int first = ReadFile(kRateFile) == newA ? 1 : 0;
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({kExtractForever, QString::number(first)});
        child.setWorkingDirectory(QString::fromStdU16String(dir.Path().u16string()));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // a sanitizer's report shows
        // Under Wine on a loaded machine a start may fail now and then for the system's own reasons;
        // it is tried again: the test is of the kills, not of the starts.
        for (int tries = 1;; ++tries) {
            child.start();
            if (child.waitForStarted(kHangMs)) break;
            ASSERT_LT(tries, 5) << child.errorString().toStdString();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(child.waitForReadyRead(kHangMs)) << "the helper did not begin";
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ASSERT_FALSE(child.waitForFinished(0)) << "the helper ended by itself: " << child.exitCode();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(kHangMs));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the helper ended by itself: " << child.exitCode();

        const auto rate = rateStates.find(ReadFile(kRateFile));
        ASSERT_NE(rate, rateStates.end()) << "kalvores.txt is incomplete or mixed after kill " << round;
        const auto backup = backupStates.find(ReadFile(kBackupFile));
        ASSERT_NE(backup, backupStates.end()) << "kalvores.bak is incomplete or mixed after kill " << round;
        ++seen["kalvores.txt " + rate->second];
        ++seen["kalvores.bak " + backup->second];
        // A temporary file left behind that is not the one an earlier kill left: this kill came
        // while it was written, before it took the place of its target.
        bool cut = false;
        std::map<std::string, std::string> leftNow;
        for (const char* target : {kRateFile, kBackupFile}) {
            for (const std::string& temp : TemporariesOf(target)) {
                const std::string text = ReadFile(temp);
                const auto before = leftBefore.find(temp);
                if (before == leftBefore.end() || before->second != text) {
                    ++seen[std::string("cut writing ") + target + "'s temporary file"];
                    cut = true;
                }
                leftNow[temp] = text;
            }
        }
        leftBefore = leftNow;
        if (cut) ++cutWrites;
    }
    EXPECT_GE(round, 200);
    // Kills that came between the files' replacements only would prove nothing of the writes.
    EXPECT_GE(cutWrites, cutWritesWanted) << "too few kills came while a file was written";
    std::cout << round << " kills, " << cutWrites << " of them while a file was written, one extraction "
              << std::chrono::duration_cast<std::chrono::microseconds>(perExtraction).count() << " us; states seen:";
    for (const auto& [state, count] : seen) std::cout << " " << state << " x" << count << ";";
    std::cout << "\n";

    // Whatever a kill left behind, the next extraction runs as usual.
    ASSERT_NO_THROW(UsePage("page-a.html"));
    ExtractQuietly();
    EXPECT_EQ(ReadFile(kRateFile), newA);
    // It leaves no temporary file of its own; those of the killed runs stay, under their names.
    std::map<std::string, std::string> leftAfter;
    for (const char* target : {kRateFile, kBackupFile}) {
        for (const std::string& temp : TemporariesOf(target)) leftAfter[temp] = ReadFile(temp);
    }
    EXPECT_EQ(leftAfter, leftBefore);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kExtractForever) return ExtractForever(std::atoi(argv[2]));
    QCoreApplication app(argc, argv);  // gives QProcess its event machinery and this program's path
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
