// Random input where the program reads files: rate files and downloaded pages of random bytes,
// and of random lines shaped like the real ones. Nothing crashes, a rate file only ever fails
// with the conversion error, and an extraction always leaves a rate file that reads back.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/devise.h"
#include "core/extraction.h"
#include "core/numformat.h"
#include "core/ratefile.h"
#include "core/sorting.h"
#include "extraction_support.h"
#include "test_support.h"

using namespace kalvores;
using testing_support::DistFile;
using testing_support::ReadFile;
using testing_support::TFakeHost;
using testing_support::TMessage;
using testing_support::TTempDir;
using testing_support::WriteFile;

namespace {

std::string RandomBytes(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    return bytes;
}

// Random lines built from `pieces`, joined by random line ends (and now and then none).
std::string RandomLines(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t lines) {
    static const char* const kEnds[] = {"\r\n", "\n", "\r", "\r\n", "\n", ""};
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> end(0, std::size(kEnds) - 1);
    std::uniform_int_distribution<int> count(1, 3);
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        for (int k = count(random); k > 0; --k) text += pieces[piece(random)];
        text += kEnds[end(random)];
    }
    return text;
}

// Pieces of rate-file lines: codes, names, rates in several forms, blanks, odd bytes.
const std::vector<std::string> kRatePieces = {
    "05.03.2019", "USD", "JPY ", "CHF Franc                     ", "Dollar des Etats-Unis     ", " ", "   ",
    "1,1329", "126,8000", "1.5", "-2e3", "1 234,5", "0", ",", ".", "\t", "\x1a", std::string(1, '\0'), "\xc3\xa9",
    "abc", "99999999999999999999999999999", "1e999", "   7,4614   ",
};

// A page shaped like the bank's, at random: noise lines, the date line, the table, then rows of
// random cells (random counts, random texts, now and then an unfinished row or a stray line),
// all with random line ends.
std::string RandomPage(std::mt19937& random, std::size_t rows) {
    static const std::vector<std::string> kNoise = {
        "<div>", "  <tr>", "<p>Taux</p>", "", "Mise en ligne le ", "<td>", "</tbody>", "<", "#", "\xc3\xa9", "\x1a"};
    static const std::vector<std::string> kNames = {
        "<td>Dollar des Etats-Unis</td>", "<td>Couronne su\xc3\xa9" "doise</td>", "<td><a href=\"#\">Yen</a></td>",
        "<td></td>", "<td>Nom<b>#</b>", "<td>" + std::string(40, 'N') + "</td>", "<td"};
    static const std::vector<std::string> kCodes = {"<td>USD</td>", "<td class=\"code\">SEK</td>", "<td>JP</td>",
                                                    "<td>\xc3\xa9UR</td>", "<td></td>"};
    static const std::vector<std::string> kRates = {
        "<td class=\"taux\">1,1329</td>", "<td>126,8000</td>", "<td>1 234,5</td>", "<td>7</td>", "<td>0.8765</td>",
        "<td></td>", "<td>1,2,3</td>", "<td>,5</td>", "<td>" + std::string(300, '9') + "</td>", "<td>n/a</td>"};
    static const std::vector<std::string> kDates = {"Mise en ligne le 05/03/2019", "Mise en ligne le 5/3/19",
                                                    "x Mise en ligne le\t12/03/2019 y", "Mise en ligne le "};
    static const std::vector<std::string> kEnds = {"\r\n", "\n", "\r"};
    const auto pick = [&](const auto& list) { return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)]; };
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    std::string page;
    const auto line = [&](const std::string& text) { page += text + pick(kEnds); };

    for (int i = std::uniform_int_distribution<int>(0, 5)(random); i > 0; --i) line(pick(kNoise));
    if (chance(0.95)) line(pick(kDates));
    if (chance(0.95)) line("<table class=\"taux\">");
    if (chance(0.95)) line("<tbody>");
    for (std::size_t r = 0; r < rows; ++r) {
        if (chance(0.05)) line(pick(kNoise));
        line(chance(0.97) ? "<tr>" : pick(kNoise));
        if (chance(0.9)) {
            line(pick(kNames));
            line(pick(kCodes));
            line(chance(0.7) ? "<td>1,1329</td>" : pick(kRates));
        } else {
            for (int k = std::uniform_int_distribution<int>(0, 6)(random); k > 0; --k) line(pick(chance(0.5) ? kNames : kRates));
        }
        if (chance(0.95)) line("</tr>");
    }
    if (chance(0.9)) line("</tbody>");
    return page;
}

void ExpectOnlyConversionErrors(const std::string& file, TNumberFormat format) {
    WriteFile(kRateFile, file);
    std::string date;
    TKalvores rates;
    try {
        ReadRateFile(date, rates, format);
    } catch (const TConvertError&) {
        ASSERT_FALSE(rates.empty()) << "a refused rate leaves its entry";
        EXPECT_TRUE(rates.back().Country.empty());
        rates.pop_back();
    } catch (const std::exception& error) {
        FAIL() << "unexpected error: " << error.what();
    }
    for (const TDevise& entry : rates) {
        EXPECT_LE(entry.Code.size(), 3u);
        EXPECT_LE(entry.Name.size(), kNameField);
        EXPECT_EQ(entry.Country, CountryOf(entry.Code));
    }
}

TEST(RandomInput, RateFilesOfRandomBytesOnlyFailWithTheConversionError) {
    struct Case {
        const char* what;
        std::size_t bytes;  // random bytes; 0: random rate-file lines instead
        std::size_t lines;
        int files;
    };
    const std::vector<Case> cases = {
        {"short random files", 64, 0, 200},
        {"random files of 64 KiB", 64 * 1024, 0, 20},
        {"a random file of 4 MiB", 4 << 20, 0, 1},
        {"random rate-file lines", 0, 40, 300},
        {"many random rate-file lines", 0, 20000, 2},
    };
    TTempDir dir;
    std::mt19937 random(20190305);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.files; ++i) {
            const std::string file = c.bytes > 0 ? RandomBytes(random, c.bytes) : RandomLines(random, kRatePieces, c.lines);
            SCOPED_TRACE(i);
            ExpectOnlyConversionErrors(file, TNumberFormat::French());
            ExpectOnlyConversionErrors(file, TNumberFormat::English());
            if (HasFatalFailure()) return;
        }
    }
}

// One extraction of `page` beside the sample rate file: the rate file is the former one (with a
// dialog saying so) or a complete new one that reads back, and the window shows it.
// Returns whether a new rate file was written.
bool ExpectSoundExtraction(const std::string& page) {
    const std::string former = ReadFile(DistFile("kalvores.txt"));
    WriteFile(kRateFile, former);
    WriteFile(kPageFile, page);
    TFakeHost host;
    std::string date;
    TKalvores rates;
    ExtractRates(date, rates, TNumberFormat::French(), host);

    EXPECT_EQ(ReadFile(kBackupFile), former);
    std::string fileDate;
    TKalvores fileRates;
    try {
        ReadRateFile(fileDate, fileRates, TNumberFormat::French());
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the rate file does not read back: " << error.what();
        return false;
    }
    EXPECT_LE(fileRates.size(), kExpectedRows);
    SortRates(kSortDefault, fileRates);
    EXPECT_EQ(rates, fileRates);
    EXPECT_EQ(date, fileDate);
    EXPECT_EQ(host.shownRates, fileRates);

    const TMessage tooFew{kUpdateErrorCaption, kTooFewRowsText, TMsgKind::Error};
    if (ReadFile(kRateFile) == former) {
        // The former rates: only a refused page brings them back, and the user is told.
        EXPECT_EQ(host.messages, std::vector<TMessage>{tooFew});
        return false;
    }
    // A new file, perhaps with a warning. (A page whose date is blank gives one rate less: the
    // reader then takes the first rate line for the date.)
    EXPECT_LE(host.messages.size(), 1u);
    if (!host.messages.empty()) {
        EXPECT_EQ(host.messages[0].caption, kUpdateWarningCaption);
    }
    EXPECT_GE(fileRates.size() + 1, kMinRows);
    return true;
}

TEST(RandomInput, PagesOfRandomBytesLeaveARateFileThatReadsBack) {
    struct Case {
        const char* what;
        std::size_t bytes;  // random bytes; 0: a random page of `rows` rows instead
        std::size_t rows;
        int pages;
    };
    const std::vector<Case> cases = {
        {"short random pages", 256, 0, 100},
        {"a random page of 8 MiB", 8 << 20, 0, 1},
        {"random pages of about 16 rows", 0, 20, 200},
        {"random pages of about 31 rows", 0, 34, 200},
        {"random pages of many rows", 0, 20000, 2},
    };
    TTempDir dir;
    std::mt19937 random(20190306);
    int outcomes[2] = {0, 0};  // refused pages, new rate files
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.pages; ++i) {
            SCOPED_TRACE(i);
            ++outcomes[ExpectSoundExtraction(c.bytes > 0 ? RandomBytes(random, c.bytes) : RandomPage(random, c.rows))];
            if (HasFatalFailure()) return;
        }
    }
    // The random pages reach both ends of the verdict.
    EXPECT_GT(outcomes[0], 0);
    EXPECT_GT(outcomes[1], 0);
}

}  // namespace
