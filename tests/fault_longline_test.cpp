// Downloaded pages with one line of 50 MB: before the date, as the date line, as a rate cell, and
// as the whole page. The extraction reads through it in bounded memory and judges the page as
// usual.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/extraction.h"
#include "core/numformat.h"
#include "core/ratefile.h"
#include "extraction_support.h"
#include "test_support.h"

using namespace kalvores;
using testing_support::DistFile;
using testing_support::Fixture;
using testing_support::ExpectPeakGrowthBelow;
using testing_support::ReadFile;
using testing_support::ResidentKb;
using testing_support::RestartPeakResident;
using testing_support::TFakeHost;
using testing_support::TMessage;
using testing_support::TTempDir;
using testing_support::WriteFile;

namespace {

constexpr std::size_t kLongLine = 50u << 20;

// The reference page with `from`..`to` (a line of it, found by its text) replaced by `line`.
std::string ReplaceLine(std::string page, const std::string& inLine, const std::string& line) {
    const std::size_t at = page.find(inLine);
    const std::size_t begin = page.rfind('\n', at) + 1;
    const std::size_t end = page.find_first_of("\r\n", at);
    page.replace(begin, end - begin, line);
    return page;
}

// First in this file: on Windows the peak is the process's whole life, which the other test's
// pages would fill.
// A page of one 64 MB line, written piece by piece so that the test never holds it: the
// extraction reads it in memory that does not grow with the line.
TEST(LongLine, APageOfOneLongLineIsReadInBoundedMemory) {
    TTempDir dir;
    WriteFile(kRateFile, ReadFile(DistFile("kalvores.txt")));
    {
        std::ofstream page(kPageFile, std::ios::binary);
        page << "<p>Mise en ligne le 05/03/2019</p>";
        const std::string piece(1 << 20, 'x');
        for (int i = 0; i < 64; ++i) page << piece;
        ASSERT_TRUE(page.good());
    }
    const long before = ResidentKb();
    RestartPeakResident();
    TFakeHost host;
    std::string date;
    TKalvores rates;
    ExtractRates(date, rates, TNumberFormat::French(), host);
    EXPECT_EQ(host.messages, (std::vector<TMessage>{{kUpdateErrorCaption, kTooFewRowsText, TMsgKind::Error}}));
    EXPECT_EQ(rates.size(), 31u);
    ExpectPeakGrowthBelow(before, 16 * 1024, "the memory grew with the line");
}

TEST(LongLine, APageWithOneLineOf50MB) {
    const std::string reference = ReadFile(Fixture("pages/realistic.html"));
    const std::string expected = ReadFile(Fixture("pages/realistic.expected.txt"));
    const std::string former = ReadFile(DistFile("kalvores.txt"));
    const std::string filler(kLongLine, 'x');
    const std::string cellOpen = "<td class=\"taux\">";
    const TMessage tooFew{kUpdateErrorCaption, kTooFewRowsText, TMsgKind::Error};
    const TMessage missing{kUpdateWarningCaption, kMissingRowsText, TMsgKind::Warning};

    struct Case {
        const char* what;
        std::string page;
        std::vector<TMessage> messages;
        std::size_t rates;  // in the rate file afterwards
        bool formerFile;    // the former rate file is back
    };
    std::vector<Case> cases;
    // A script of the site's own, all on one line, before the date.
    cases.push_back({"before the date", ReplaceLine(reference, "<title>", "<script>" + filler + "</script>"), {}, 31, false});
    // The date at the start of a line that runs on for 50 MB.
    cases.push_back({"the date line", ReplaceLine(reference, "Mise en ligne le", "Mise en ligne le 05/03/2019 " + filler), {},
                     31, false});
    // A rate cell of 50 MB of digits: that row is left out, as if the page lacked it.
    cases.push_back({"a rate cell", ReplaceLine(reference, "1,1329</td>", cellOpen + std::string(kLongLine, '7') + "</td>"),
                     {missing}, 30, false});
    // One line and no line end: no date, no table.
    cases.push_back({"the whole page", "Mise en ligne le 05/03/2019" + filler, {tooFew}, 31, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        WriteFile(kRateFile, former);
        WriteFile(kPageFile, c.page);
        TFakeHost host;
        std::string date;
        TKalvores rates;
        ExtractRates(date, rates, TNumberFormat::French(), host);

        EXPECT_EQ(host.messages, c.messages);
        std::string fileDate;
        TKalvores fileRates;
        ASSERT_NO_THROW(ReadRateFile(fileDate, fileRates, TNumberFormat::French()));
        EXPECT_EQ(fileRates.size(), c.rates);
        EXPECT_EQ(rates.size(), c.rates);
        EXPECT_EQ(host.shownRates.size(), c.rates);
        EXPECT_EQ(fileDate, "05.03.2019");
        if (c.formerFile) {
            EXPECT_EQ(ReadFile(kRateFile), former);
        } else if (c.rates == 31) {
            EXPECT_EQ(ReadFile(kRateFile), expected);
        }
        EXPECT_EQ(ReadFile(kBackupFile), former);
    }
}

}  // namespace
