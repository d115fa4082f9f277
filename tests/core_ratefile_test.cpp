// The reference tables, the rate file reader and the table text of a rate.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/ratefile.h"
#include "test_support.h"
#include "core/textfile.h"

using namespace kalvores;
using testing_support::DistFile;
using testing_support::ReadFile;
using testing_support::TTempDir;
using testing_support::WriteFile;

namespace {

// The reader tests put a whole rate file in a fresh folder, call ReadRateFile with one of these
// settings and compare the date and the list it fills through its first two arguments. The
// settings are passed on each call, so one file can be read under several of them. The table tests
// check CountryOf and the code lists directly, and the last test goes the other way, from a number
// to aligned text through FormatRate.
const TNumberFormat kFrench = TNumberFormat::French();
const TNumberFormat kEnglish = TNumberFormat::English();

// A currency line as the update writes it: name padded to 25 bytes, plus a blank for each é, è, ë, ï.
std::string RateLine(const std::string& code, const std::string& name, const std::string& rate) {
    std::string field = name;
    // A name of 25 bytes or more gets no padding and is not cut, so a longer one moves the rate to
    // the right.
    if (field.size() < 25) field.append(25 - field.size(), ' ');
    for (const char* letter : {"é", "è", "ë", "ï"}) {
        // The step of 2 passes over the two UTF-8 bytes of the letter just found. The blanks go at
        // the end, so they never disturb the search. "Couronne suédoise" takes 18 bytes: 7 blanks
        // pad it to 25, and its é adds one more.
        for (auto at = field.find(letter); at != std::string::npos; at = field.find(letter, at + 2)) field += ' ';
    }
    return code + " " + field + " " + rate;
}

}  // namespace

TEST(ReferenceTables, CountriesAndPrincipalCodes) {
    EXPECT_EQ(CountryOf("USD"), "Etats-Unis");
    EXPECT_EQ(CountryOf("DKK"), "Danmark");
    EXPECT_EQ(CountryOf("THB"), "Tha\xC3\xAFlande");
    EXPECT_EQ(CountryOf("CZK"), "R\xC3\xA9publique tch\xC3\xA8que");
    EXPECT_EQ(CountryOf("CZK").size(), 20u);  // 18 characters
    // The code must match whole and in the same case: a shorter code, a trailing blank or lower
    // case gives the fallback text, not an error.
    for (const char* code : {"EUR", "usd", "", "USD ", "US"}) EXPECT_EQ(CountryOf(code), "Pays inconnu") << code;

    // A set drops duplicates, so a size of 31 shows that no code, and below no country, is listed
    // twice.
    const std::set<std::string_view> defaults(DefaultCodes.begin(), DefaultCodes.end());
    const std::set<std::string_view> first16(DefaultCodes.begin(), DefaultCodes.begin() + 16);
    const std::set<std::string_view> main(MainCodes.begin(), MainCodes.end());
    const std::set<std::string_view> countries(Countries.begin(), Countries.end());
    EXPECT_EQ(defaults.size(), 31u);
    EXPECT_EQ(countries.size(), 31u);
    // Compared as sets: the main codes must be the first 16 default codes, in whatever order they
    // are listed.
    EXPECT_EQ(main, first16);
    EXPECT_EQ(DefaultCodes[16], "BGN");
    EXPECT_EQ(DefaultCodes[30], "THB");

    // The nine names with two-byte letters are stored precomposed.
    int wider = 0;
    for (std::string_view c : Countries) {
        std::size_t chars = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx. Counting the others counts characters,
        // so a name with a two-byte letter has fewer characters than bytes.
        for (unsigned char b : c) chars += (b & 0xC0) != 0x80;
        if (chars != c.size()) ++wider;
        EXPECT_EQ(c.find("e\xCC\x81"), std::string_view::npos) << c;  // no combining accent
    }
    EXPECT_EQ(wider, 9);
}

TEST(ReadRateFile, ReadsTheSampleFileUnderAnySettings) {
    // The sample file has decimal commas, and its rates must come out the same even where the
    // settings use other separators.
    for (const TNumberFormat format : {kFrench, kEnglish, TNumberFormat{'.', ','}, TNumberFormat{',', '.'},
                                       TNumberFormat{'\'', ' '}}) {
        TTempDir dir;
        WriteFile(kRateFile, ReadFile(DistFile("kalvores.txt")));
        std::string date;
        TKalvores rates;
        ReadRateFile(date, rates, format);
        EXPECT_EQ(date, "05.03.2019");
        ASSERT_EQ(rates.size(), 31u);
        EXPECT_EQ(rates[0], (TDevise{"Etats-Unis", "USD", "Dollar des Etats-Unis", 1.1329}));
        // The literals are split because a \x escape takes in every hex digit after it: without
        // the break, the "de" of "Suède" would become part of the escape.
        EXPECT_EQ(rates[4], (TDevise{"Su\xC3\xA8" "de", "SEK", "Couronne su\xC3\xA9" "doise", 10.5523}));
        EXPECT_EQ(rates[1].Rate, 126.8);
        for (const TDevise& entry : rates) {
            EXPECT_NE(entry.Country, "Pays inconnu") << entry.Code;
            EXPECT_GT(entry.Rate, 0) << entry.Code;
        }
    }
}

TEST(ReadRateFile, LinesAndFields) {
    struct Case {
        const char* what;
        std::string file;
        std::string date;
        TKalvores rates;
    };
    // "CHF Franc" and 20 blanks make 29 bytes and the next blank is byte 30, so the rate starts at
    // byte 31. The name field is bytes 5 to 29.
    const std::string chf = "CHF Franc" + std::string(20, ' ') + " 1,1320";
    // The first line that isn't empty is the date, kept with its blanks even when it looks like a
    // currency line. Each later line that isn't empty gives one entry, and repeated codes stay
    // separate entries.
    const std::vector<Case> cases = {
        {"empty file", "", "", {}},
        {"date alone", "01.02.2026\r\n", "01.02.2026", {}},
        {"empty lines anywhere", "\r\n\n\r01.02.2026\r\n\r\n" + chf + "\r\n\r\n\r\n" + chf + "\r\n\r\n", "01.02.2026",
         {{"Suisse", "CHF", "Franc", 1.132}, {"Suisse", "CHF", "Franc", 1.132}}},
        {"the date line is taken whole", "  " + chf + " \r\n", "  " + chf + " ", {}},
        {"one \xC3\xA9 and its extra blank",
         "d\r\n" + RateLine("SEK", "Couronne su\xC3\xA9" "doise", "10,5523"), "d",
         {{"Su\xC3\xA8" "de", "SEK", "Couronne su\xC3\xA9" "doise", 10.5523}}},
        {"unknown and lower-case codes", "d\r\n" + RateLine("XAU", "Or", "1,5") + "\r\n" + RateLine("usd", "Dollar", "2"),
         "d", {{"Pays inconnu", "XAU", "Or", 1.5}, {"Pays inconnu", "usd", "Dollar", 2}}},
        {"bytes 4 and 30 are skipped whatever they hold", "d\nUSDxName" + std::string(21, ' ') + "x1,25", "d",
         {{"Etats-Unis", "USD", "Name", 1.25}}},
        {"name stripped of blanks and control bytes", "d\nUSD \t Dollar \x01" + std::string(15, ' ') + " 3", "d",
         {{"Etats-Unis", "USD", "Dollar", 3}}},
        {"Ctrl-Z ends the file", "d\r\n" + chf + "\r\n\x1AUSD junk", "d", {{"Suisse", "CHF", "Franc", 1.132}}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(kRateFile, c.file);
        // Both outputs start with old content, so the empty-file case also proves that the reader
        // clears them instead of adding to them.
        std::string date = "old";
        TKalvores rates = {{"x", "y", "z", 1}};
        ReadRateFile(date, rates, kFrench);
        EXPECT_EQ(date, c.date) << c.what;
        EXPECT_EQ(rates, c.rates) << c.what;
    }
}

TEST(ReadRateFile, TheWrittenFormReadsBackWhateverTheSettings) {
    // Digits with one decimal comma read the same under French, English and C settings, also
    // after the extra blank of a name with è (where a blank is the thousands separator).
    const std::string line = RateLine("NOK", "Couronne norv\xC3\xA8gienne", "9,8023");
    for (const TNumberFormat format : {kFrench, kEnglish}) {
        TTempDir dir;
        // "126," has no digit after its comma and "315" has no comma at all; both must read as
        // whole numbers.
        WriteFile(kRateFile, "d\r\n\r\n" + line + "\r\n" + RateLine("JPY", "Yen", "126,") + "\r\n" +
                                 RateLine("HUF", "Forint", "315") + "\r\n");
        std::string date;
        TKalvores rates;
        ReadRateFile(date, rates, format);
        ASSERT_EQ(rates.size(), 3u);
        EXPECT_DOUBLE_EQ(rates[0].Rate, 9.8023);
        EXPECT_DOUBLE_EQ(rates[1].Rate, 126);
        EXPECT_DOUBLE_EQ(rates[2].Rate, 315);
    }
}

TEST(ReadRateFile, FailuresKeepWhatWasReadBefore) {
    struct Case {
        const char* what;
        std::string badLine;
        TNumberFormat format;
        std::string message;
    };
    const std::string pad(25, ' ');
    // The long name shows the fixed columns at work: "Livre sterling de Grande-" fills the 25
    // bytes of the name, the "B" is the skipped byte 30, and "retagne 0,86" is left as the rate.
    // The 1 with 400 zeros is well formed but beyond the range of a double.
    const std::vector<Case> cases = {
        {"line of 30 bytes or fewer", "GBP Livre", kFrench, "\"\" is an invalid float"},
        {"line of blanks", "     ", kFrench, "\"\" is an invalid float"},
        {"decimal point under French settings", "GBP " + pad + " 1.1320", kFrench, "\"1.1320\" is an invalid float"},
        {"a name too long pushes text into the rate",
         "GBP Livre sterling de Grande-Bretagne 0,86", kFrench, "\"retagne 0,86\" is an invalid float"},
        {"thousands separator", "GBP " + pad + " 1,000.5", kEnglish, "\"1,000.5\" is an invalid float"},
        {"comma form with a sign is no written rate", "GBP " + pad + " -0,5", kEnglish,
         "\"-0,5\" is an invalid float"},
        {"binary bytes", "GBP " + pad + " \x01\xFF\xFE", kFrench, "\"\x01\xFF\xFE\" is an invalid float"},
        {"too large", "GBP " + pad + " 1" + std::string(400, '0'), kFrench,
         "\"1" + std::string(400, '0') + "\" is an invalid float"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        // The bad line stands between two good ones. USD must survive and CHF must never be
        // reached, hence two entries below.
        WriteFile(kRateFile, "05.03.2019\r\n\r\nUSD Dollar" + std::string(19, ' ') + " 1,1329\r\n" + c.badLine +
                                 "\r\nCHF Franc" + std::string(20, ' ') + " 1,1320\r\n");
        std::string date;
        TKalvores rates;
        try {
            ReadRateFile(date, rates, c.format);
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TConvertError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(date, "05.03.2019") << c.what;
        ASSERT_EQ(rates.size(), 2u) << c.what;
        EXPECT_EQ(rates[0].Code, "USD");
        // The failing line's entry stays with its code and name, no country and a rate of 0.
        EXPECT_EQ(rates[1].Code, c.badLine.substr(0, 3)) << c.what;
        // The country is empty, not "Pays inconnu": when the rate is refused, no lookup result has
        // been stored in the entry yet.
        EXPECT_EQ(rates[1].Country, "") << c.what;
        EXPECT_EQ(rates[1].Rate, 0) << c.what;
    }
}

// The outputs are cleared even when the file can't be opened, so a caller can't mistake the old
// list for a new one.
TEST(ReadRateFile, MissingFileLeavesBothOutputsEmpty) {
    TTempDir dir;
    std::string date = "old";
    TKalvores rates = {{"x", "y", "z", 1}};
    EXPECT_THROW(ReadRateFile(date, rates, kFrench), TInOutError);
    EXPECT_EQ(date, "");
    EXPECT_TRUE(rates.empty());
}

TEST(ReadRateFile, BadBytesGiveAReadingOrAnError) {
    // Invalid UTF-8 is taken as it is; a 10 MB line is one currency line whose rate is refused.
    TTempDir dir;
    // Columns count bytes, not characters: the code is the three bytes C3, 28, A9, and the name is
    // three bytes followed by 22 blanks.
    WriteFile(kRateFile, "\xFF\xFE date\r\n\xC3(\xA9 \xE9t\xE9" + std::string(22, ' ') + " 2,5\r\n");
    std::string date;
    TKalvores rates;
    ReadRateFile(date, rates, kFrench);
    EXPECT_EQ(date, "\xFF\xFE date");
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].Code, "\xC3(\xA9");
    EXPECT_EQ(rates[0].Name, "\xE9t\xE9");

    // The second read reuses the filled list. One entry afterwards means that the old one was
    // cleared and only the refused line's entry was added.
    WriteFile(kRateFile, "d\n" + std::string(10 * 1024 * 1024, 'A') + "\n");
    EXPECT_THROW(ReadRateFile(date, rates, kFrench), TConvertError);
    EXPECT_EQ(rates.size(), 1u);
}

// The number of leading blanks follows the value before rounding: six below 10, five for 12.3456,
// four for 126.45, two for 1234.5, one from 16876.43 on. Up to 16876.43 this makes 12 characters.
// 9.99996 still gets six blanks but rounds to "10,0000", so it takes 13, as do -2.5 with its sign
// and 123456.789.
TEST(FormatRate, RightAlignsFourDecimals) {
    struct Case {
        double rate;
        TNumberFormat format;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1.1435, kFrench, "      1,1435"},
        {12.3456, kFrench, "     12,3456"},
        {126.45, kFrench, "    126,4500"},
        {1234.5, kFrench, "  1 234,5000"},
        {16876.43, kFrench, " 16 876,4300"},
        {9.99996, kFrench, "      10,0000"},  // below 10 by value: one character more
        {1234.5, kEnglish, "  1,234.5000"},
        {0, kFrench, "      0,0000"},
        {123456.789, kFrench, " 123 456,7890"},
        {-2.5, kFrench, "      -2,5000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatRate(c.rate, c.format), c.text) << c.rate;
}
