// The converter of the ECB's daily file: its figures, the files it takes and refuses with their
// one-line reasons, the page that the extraction turns into the rate file the bank's page gives,
// and the program kalvores-ecb itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/atomicfile.h"
#include "core/ecbpage.h"
#include "core/extraction.h"
#include "core/ratefile.h"
#include "extraction_support.h"
#include "test_support.h"

using namespace kalvores;
using testing_support::ConsoleCodePage;
using testing_support::DistFile;
using testing_support::Fixture;
using testing_support::MakeSymlink;
using testing_support::ReadFile;
using testing_support::TFakeHost;
using testing_support::TMessage;
using testing_support::TemporariesOf;
using testing_support::TTempDir;
using testing_support::WriteFile;

namespace {

const std::string k2019 = "ecb/eurofxref-2019-03-05.xml";
const std::string kToday = "ecb/eurofxref-2026-01-05.xml";

std::string Ecb(const std::string& name) { return ReadFile(Fixture(name)); }

// A file of the ECB's shape around the given Cubes of currencies.
std::string EcbFile(const std::string& rates) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
           "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
           "<Cube>\n<Cube time='2019-03-05'>\n" + rates + "</Cube>\n</Cube>\n</gesmes:Envelope>\n";
}
std::string Rate(const std::string& code, const std::string& rate) {
    return "<Cube currency='" + code + "' rate='" + rate + "'/>\n";
}

// `text` with `what` put in before the first `before`.
std::string Inserted(std::string text, const std::string& before, const std::string& what) {
    return text.insert(text.find(before), what);
}
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
// Every currency's Cube with its two attributes the other way round.
std::string RateFirst(const std::string& xml) {
    std::string out;
    for (const std::string& line : Lines(xml)) {
        const std::size_t c = line.find("<Cube currency='");
        if (c == std::string::npos) {
            out += line + "\n";
            continue;
        }
        const std::string code = line.substr(c + 16, 3);
        const std::size_t r = line.find("rate='") + 6;
        out += line.substr(0, c) + "<Cube rate='" + line.substr(r, line.find('\'', r) - r) + "' currency='" + code + "'/>\n";
    }
    return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

struct TExtracted {
    std::string rateFile;
    std::vector<TMessage> messages;
};

// The file converted, then the page extracted as an update does, over a former rate file.
TExtracted ConvertAndExtract(const std::string& xml) {
    TTempDir dir;
    WriteFile("ecb.xml", xml);
    WriteFile(kRateFile, ReadFile(Fixture("pages/former-rates.txt")));
    ConvertEcbFile("ecb.xml", kPageFile);
    std::string date;
    TKalvores rates;
    TFakeHost host;
    ExtractRates(date, rates, TNumberFormat::French(), host);
    return {ReadFile(kRateFile), host.messages};
}

// The reason a file is refused with; empty when it is taken.
std::string Refusal(const std::string& xml) {
    try {
        ReadEcbRates(xml);
    } catch (const TEcbError& error) {
        return error.what();
    }
    return {};
}

const TMessage kMissing = {kUpdateWarningCaption, kMissingRowsText, TMsgKind::Warning};

// The sample rate file, the bank's rates of 5 March 2019, as today's ECB file gives it: without
// BGN, HRK and RUB, and with ISK.
std::vector<std::string> TodaysLines() {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(ReadFile(DistFile("kalvores.txt")))) {
        const std::string code = line.substr(0, 3);
        if (code != "BGN" && code != "HRK" && code != "RUB") lines.push_back(line);
    }
    lines[0] = "05.01.2026";
    lines.push_back("ISK Couronne islandaise       137,1000");
    return lines;
}

}  // namespace

TEST(BankFigure, FourDecimalsRoundedHalfUpCommaAndGroups) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0.86358", "0,8636"},
        {"16007.31", "16 007,3100"},
        {"1276.61", "1 276,6100"},
        {"126.80", "126,8000"},
        {"1", "1,0000"},
        {"007.5", "7,5000"},
        {"0.00005", "0,0001"},
        // The decimal text decides, not its nearest double (126.800049999...).
        {"126.80005", "126,8001"},
        {"1.23454999", "1,2345"},
        {"9.99995", "10,0000"},
        {"99999.99995", "100 000,0000"},
        {"99999999999.9999", "99 999 999 999,9999"},
        {"1." + std::string(100000, '0') + "1", "1,0000"},
    };
    for (const auto& [text, figure] : cases) EXPECT_EQ(BankFigure(text, "USD"), figure) << text;
}

TEST(BankFigure, RefusesAnythingButAPositiveDecimalNamingTheCode) {
    const std::string notNumber = "the rate of USD is not a positive decimal number.";
    const std::string zero = "the rate of USD rounds to zero at four decimals.";
    const std::string large = "the rate of USD is too large.";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc", notNumber}, {"-1", notNumber},   {"1e400", notNumber}, {"1E2", notNumber}, {"", notNumber},
        {".5", notNumber},  {"5.", notNumber},   {"1,5", notNumber},   {" 1.5", notNumber}, {"1.5 ", notNumber},
        {"+1", notNumber},  {"1.2.3", notNumber}, {"0x10", notNumber}, {"inf", notNumber}, {"nan", notNumber},
        {"0", zero},        {"0.0000", zero},    {"0.00004999", zero},
        {"100000000000", large}, {"99999999999.99995", large},
    };
    for (const auto& [text, reason] : cases) {
        try {
            BankFigure(text, "USD");
            ADD_FAILURE() << "taken: " << text;
        } catch (const TEcbError& error) {
            EXPECT_EQ(error.what(), reason) << text;
        }
    }
}

TEST(BankName, TheBanksNamesThenTheCodeItself) {
    EXPECT_EQ(BankName("USD"), "Dollar des Etats-Unis");
    EXPECT_EQ(BankName("ILS"), "Nouveau sheqel israëlien");
    EXPECT_EQ(BankName("ISK"), "Couronne islandaise");
    EXPECT_EQ(BankName("ARS"), "ARS");
}

// The bank's page and this one, extracted, give the same rate file: the one that ships.
TEST(EcbPage, TheFileOf5March2019ExtractsToTheSampleRateFile) {
    const TExtracted result = ConvertAndExtract(Ecb(k2019));
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(result.rateFile, ReadFile(DistFile("kalvores.txt")));
}

// Tolerant of how the file is laid out: each form gives the very page of the plain file.
TEST(EcbPage, EveryLayoutOfTheSameFileGivesTheSamePage) {
    const std::string plain = Ecb(k2019);
    const std::vector<std::string> page = EcbPageLines(ReadEcbRates(plain));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"CR LF line ends", Replaced(plain, "\n", "\r\n")},
        {"double quotes", Replaced(plain, "'", "\"")},
        {"the rate first", RateFirst(plain)},
        {"blanks around =", Replaced(plain, "=", " \t=\r\n ")},
        {"all on one line", Replaced(Replaced(plain, "\n", ""), "\t", "")},
        {"a byte-order mark", "\xEF\xBB\xBF" + plain},
        {"a comment and a processing instruction", Inserted(plain, "<Cube currency", "<!-- a <Cube> --><?x y?>\n")},
        {"prefixed elements", Replaced(Replaced(plain, "<Cube", "<e:Cube"), "</Cube", "</e:Cube")},
        {"elements unknown and an empty currency Cube", Inserted(Replaced(plain, "rate='1.1329'/>", "rate='1.1329'></Cube>"),
                                                                  "<Cube currency", "<x:note a='1'>text</x:note>")},
        {"other attributes", Replaced(plain, "<Cube currency", "<Cube extra='z' currency")},
        {"character data", Inserted(plain, "<Cube currency", "<![CDATA[<Cube currency='XXX' rate='1'/>]]>")},
    };
    for (const auto& [name, xml] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Refusal(xml), "");
        EXPECT_EQ(EcbPageLines(ReadEcbRates(xml)), page);
    }
}

TEST(EcbPage, ThePageInTheBanksShapeAndOrder) {
    const std::vector<std::string> lines =
        EcbPageLines(ReadEcbRates(EcbFile(Rate("JPY", "126.8") + Rate("ZZZ", "2") + Rate("USD", "1.1329") + Rate("ARS", "45.1"))));
    const std::vector<std::string> body(std::find(lines.begin(), lines.end(), "<tbody>"), lines.end());
    const std::vector<std::string> expected = {
        "<tbody>",
        "<tr>", "<td>Devise</td>", "<td>Code</td>", "<td>Cours</td>", "</tr>",
        "<tr>", "<td>Dollar des Etats-Unis</td>", "<td>USD</td>", "<td>1,1329</td>", "</tr>",
        "<tr>", "<td>Yen japonais</td>", "<td>JPY</td>", "<td>126,8000</td>", "</tr>",
        // Codes the bank has no place for: after the others, in the file's order, named by code.
        "<tr>", "<td>ZZZ</td>", "<td>ZZZ</td>", "<td>2,0000</td>", "</tr>",
        "<tr>", "<td>ARS</td>", "<td>ARS</td>", "<td>45,1000</td>", "</tr>",
        "</tbody>", "</table>", "</body>", "</html>",
    };
    EXPECT_EQ(body, expected);
    // The date line before the table, which starts on a line of its own.
    const auto date = std::find(lines.begin(), lines.end(), "<p>Mise en ligne le 05/03/2019</p>");
    ASSERT_NE(date, lines.end());
    EXPECT_EQ(*std::next(date), "<table>");
    EXPECT_EQ(ReadEcbRates(Replaced(EcbFile(Rate("USD", "1")), "2019-03-05", "2020-02-29")).Date, "29/02/2020");
}

// Today the ECB publishes no RUB (since 2022), HRK (2023) or BGN (2026), and ISK again: the
// extraction writes what there is and warns that currencies are missing.
TEST(EcbPage, TodaysShapeGivesAShortListAndTheWarning) {
    const TExtracted result = ConvertAndExtract(Ecb(kToday));
    EXPECT_EQ(result.messages, std::vector<TMessage>{kMissing});
    EXPECT_EQ(result.rateFile, JoinLines(TodaysLines()));
}

// Codes the names table lacks come after the bank's, in the file's order, named by their code.
TEST(EcbPage, CurrenciesTheBankNeverListed) {
    const std::string xml = Inserted(Ecb(kToday), "<Cube rate=\"1.1329\"", Rate("XAU", "0.00074") + Rate("ARS", "1234.5"));
    const TExtracted result = ConvertAndExtract(xml);
    EXPECT_EQ(result.messages, std::vector<TMessage>{});
    std::vector<std::string> expected = TodaysLines();
    expected.push_back("XAU XAU                       0,0007");
    expected.push_back("ARS ARS                       1234,5000");
    EXPECT_EQ(result.rateFile, JoinLines(expected));
}

// Strict on what the file says: every refused file gets its reason, none quotes the file.
TEST(EcbPage, RefusedFilesAndTheirReasons) {
    const std::string plain = Ecb(k2019);
    const std::string usd = "<Cube currency='USD' rate='1.1329'/>";
    const std::string badXml = "the file is not well-formed XML: ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "the file is empty."},
        {" \r\n\t", "the file holds no XML element."},
        {"successfully downloaded", badXml + "text outside the elements (line 1)."},
        {plain.substr(0, plain.find("<Cube currency='HUF'")), "the file ends before its elements are closed (an incomplete download?)."},
        {plain.substr(0, plain.find("rate='315.61'") + 8), badXml + "an attribute value that is not closed (line 15)."},
        {Replaced(plain, "</gesmes:Envelope>", "</gesmes:Envelop>"), badXml + "an end tag that does not match its start tag (line 42)."},
        {plain + "<Cube/>", badXml + "a second root element (line 43)."},
        {plain + "x", badXml + "text outside the elements (line 43)."},
        {Replaced(plain, usd, "<Cube currency='USD' rate='1.1329'"), badXml + "a tag that is not closed (line 9)."},
        {Replaced(plain, usd, "<Cube currency='USD' rate=1.1329/>"), badXml + "an attribute value without quotes (line 9)."},
        {Replaced(plain, usd, "<Cube currency='USD' rate=\"1.1329'/>"), badXml + "an attribute value that is not closed (line 9)."},
        {Replaced(plain, usd, "<Cube currency='USD' rate/>"), badXml + "an attribute without a value (line 9)."},
        {Replaced(plain, usd, "<Cube currency='USD' currency='USD' rate='1'/>"), badXml + "an attribute given twice (line 9)."},
        {Replaced(plain, usd, "<Cube currency='<b>' rate='1'/>"), badXml + "a \"<\" in an attribute value (line 9)."},
        {Replaced(plain, usd, "< Cube/>"), badXml + "a \"<\" that starts no tag (line 9)."},
        {Replaced(plain, usd, "<!-- never closed"), badXml + "a comment that is not closed (line 9)."},
        {"<!DOCTYPE x [<!ENTITY e 'USD'>]>\n" + plain, "the file holds a declaration (\"<!\") that the ECB's file does not (line 1)."},
        {"<!DOCTYPE html>\n<html><body><p>Taux de change</p><br></body></html>", "the file holds a declaration (\"<!\") that the ECB's file does not (line 1)."},
        {"<html><body><p>Taux de change</p><br></body></html>", badXml + "an end tag that does not match its start tag (line 1)."},
        // A date missing or wrong.
        {"<gesmes:Envelope/>", "the file holds no date (no Cube with a time)."},
        {Replaced(plain, "<Cube time='2019-03-05'>", "<Cube>"), "a rate outside the Cube of a day (line 9)."},
        {Replaced(plain, "2019-03-05", "05/03/2019"), "the date of the rates is not a date of the form YYYY-MM-DD."},
        {Replaced(plain, "2019-03-05", "2019-02-29"), "the date of the rates is not a date of the form YYYY-MM-DD."},
        {Replaced(plain, "2019-03-05", "2019-13-05"), "the date of the rates is not a date of the form YYYY-MM-DD."},
        {Replaced(plain, "2019-03-05", "2019-03-05 "), "the date of the rates is not a date of the form YYYY-MM-DD."},
        {Replaced(plain, "</Cube>\n\t</Cube>", "</Cube>\n<Cube time='2019-03-04'>" + usd + "</Cube>\n\t</Cube>"),
         "the file holds the rates of more than one day (line 41)."},
        {Replaced(plain, "<Cube time='2019-03-05'>", "<Cube time='2019-03-05' currency='USD' rate='1'>"),
         "a Cube holds both a date and a rate (line 8)."},
        // Currencies missing or wrong.
        {EcbFile(""), "the file holds no currency."},
        {Replaced(plain, "currency='USD'", "currency='usd'"), "a currency code is not three capital letters (line 9)."},
        {Replaced(plain, "currency='USD'", "currency='US'"), "a currency code is not three capital letters (line 9)."},
        {Replaced(plain, "currency='USD'", "currency='&#85;SD'"), "a currency code is not three capital letters (line 9)."},
        {Replaced(plain, "currency='USD'", "currency='ÉUR'"), "a currency code is not three capital letters (line 9)."},
        {Replaced(plain, "currency='USD'", "currency='EUR'"), "the file gives a rate for the euro itself (line 9)."},
        {Replaced(plain, "currency='JPY'", "currency='USD'"), "USD is given twice (line 10)."},
        {Replaced(plain, usd, "<Cube currency='USD'/>"), "a currency without a rate (line 9)."},
        {Replaced(plain, usd, "<Cube rate='1.1329'/>"), "a rate without a currency (line 9)."},
        {Replaced(plain, usd, "<Cube currency='USD' rate='1'><Cube/></Cube>"), "a Cube inside a currency's Cube (line 9)."},
        {Replaced(plain, usd, "<Cube currency='USD' rate='successfully downloaded'/>"),
         "the rate of USD is not a positive decimal number."},
        {Replaced(plain, "1.1329", "abc"), "the rate of USD is not a positive decimal number."},
        {Replaced(plain, "1.1329", "0"), "the rate of USD rounds to zero at four decimals."},
        {Replaced(plain, "1.1329", "-1"), "the rate of USD is not a positive decimal number."},
        {Replaced(plain, "1.1329", "1e400"), "the rate of USD is not a positive decimal number."},
    };
    for (const auto& [xml, reason] : cases) {
        SCOPED_TRACE(xml.substr(0, 300));
        const std::string said = Refusal(xml);
        EXPECT_EQ(said, reason);
        EXPECT_EQ(said.find('\n'), std::string::npos);
        EXPECT_EQ(said.find("successfully downloaded"), std::string::npos);
    }
}

// Big files: taken or refused in one pass, never a crash.
TEST(EcbPage, TenMegabyteFiles) {
    constexpr std::size_t kTen = 10 * 1024 * 1024;
    const std::string plain = Ecb(k2019);
    const std::vector<std::string> page = EcbPageLines(ReadEcbRates(plain));
    std::string repeated;
    while (repeated.size() < kTen) repeated += Rate("USD", "1.1329");
    std::string nested;
    while (nested.size() < kTen) nested += "<a>";
    std::string codes;  // every code there is: 17,575 currencies
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            for (char c = 'A'; c <= 'Z'; ++c) {
                const std::string code{a, b, c};
                if (code != "EUR") codes += Rate(code, "1.5") + std::string(600, ' ');
            }
        }
    }
    struct TCase {
        const char* name;
        std::string xml;
        std::string reason;  // empty: taken
    };
    const std::vector<TCase> cases = {
        {"blanks between the Cubes", Inserted(plain, "<Cube currency='JPY'", std::string(kTen, '\n')), ""},
        {"a long comment", Inserted(plain, "<Cube currency='JPY'", "<!--" + std::string(kTen, '-') + " -->"), ""},
        {"a long rate", Replaced(plain, "1.1329", "1.1329" + std::string(kTen, '1')), ""},
        {"one currency again and again", EcbFile(repeated), "USD is given twice (line 6)."},
        {"elements nested deep", nested, "the file's elements are nested more than 64 deep (line 1)."},
        {"a tag never closed", "<Cube currency='" + std::string(kTen, 'A'), 
         "the file is not well-formed XML: an attribute value that is not closed (line 1)."},
        {"every code", EcbFile(codes), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.xml.size(), kTen);
        EXPECT_EQ(Refusal(c.xml), c.reason);
    }
    EXPECT_EQ(EcbPageLines(ReadEcbRates(cases[0].xml)), page);
    EXPECT_EQ(ReadEcbRates(cases.back().xml).Rates.size(), 26u * 26 * 26 - 1);
}

// ConvertEcbFile writes the page whole or leaves the output as it was.
TEST(ConvertEcbFile, WritesThePageOrNothing) {
    TTempDir dir;
    WriteFile("good.xml", Ecb(k2019));
    WriteFile("bad.xml", Replaced(Ecb(k2019), "1.1329", "0"));
    EXPECT_EQ(ConvertEcbFile("good.xml", "page.html"), "ECB rates of 05/03/2019 converted: 31 currencies.");
    EXPECT_EQ(ReadFile("page.html"), JoinLines(EcbPageLines(ReadEcbRates(Ecb(k2019)))));
    WriteFile("one.xml", EcbFile(Rate("USD", "1.1329")));
    EXPECT_EQ(ConvertEcbFile("one.xml", "one.html"), "ECB rates of 05/03/2019 converted: 1 currency.");

    WriteFile("page.html", "former page\n");
    EXPECT_THROW(ConvertEcbFile("bad.xml", "page.html"), TEcbError);
    EXPECT_THROW(ConvertEcbFile("missing.xml", "page.html"), TInOutError);
    EXPECT_THROW(ConvertEcbFile("good.xml", "no-such-folder/page.html"), TInOutError);
    EXPECT_EQ(ReadFile("page.html"), "former page\n");
    EXPECT_EQ(TemporariesOf("page.html"), std::vector<std::string>());

    // Names are UTF-8, also where the system's own code page is another (Windows).
    std::filesystem::create_directory(std::filesystem::path(u8"Devises é€"));
    WriteFile(std::filesystem::path(u8"Devises é€/good.xml"), Ecb(k2019));
    EXPECT_EQ(ConvertEcbFile("Devises é€/good.xml", "Devises é€/page.html"),
              "ECB rates of 05/03/2019 converted: 31 currencies.");
    EXPECT_EQ(ReadFile(std::filesystem::path(u8"Devises é€/page.html")), JoinLines(EcbPageLines(ReadEcbRates(Ecb(k2019)))));
}

namespace {

// Runs the built kalvores-ecb as the scripts do, its standard output into said.txt; true when it
// ends with success.
bool RunEcb(const std::string& arguments) {
    std::string command = "\"" + std::string(KALVORES_ECB) + "\" " + arguments + " > said.txt";
#if defined(_WIN32)
    command = "\"" + command + "\"";  // cmd /c takes off the outer quotes
#endif
    return std::system(command.c_str()) == 0;
}

}  // namespace

// The program as the scripts run it: its exit status, its one line, and the page or nothing.
TEST(KalvoresEcb, TheProgramsStatusLineAndPage) {
    struct TCase {
        const char* name;
        std::string arguments;
        bool success;
        std::string said;  // standard output
    };
    const std::string refused = "ECB rates not converted: ";
    const std::vector<TCase> cases = {
        {"a good file", "good.xml page.html", true, "ECB rates of 05/03/2019 converted: 31 currencies.\n"},
        {"a refused file", "bad.xml page.html", false, refused + "the rate of USD is not a positive decimal number.\n"},
        {"an empty file", "empty.xml page.html", false, refused + "the file is empty.\n"},
        {"no input", "missing.xml page.html", false, refused + "Impossible d'ouvrir le fichier \""},
        {"no output folder", "good.xml no-folder/page.html", false, refused + "Impossible "},
        {"one argument", "good.xml", false, refused + "usage: kalvores-ecb INPUT.xml OUTPUT.html, or kalvores-ecb --check-page PAGE\n"},
        {"three arguments", "good.xml page.html more", false, refused + "usage: kalvores-ecb INPUT.xml OUTPUT.html, or kalvores-ecb --check-page PAGE\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        WriteFile("good.xml", Ecb(k2019));
        WriteFile("bad.xml", Replaced(Ecb(k2019), "1.1329", "-1"));
        WriteFile("empty.xml", "");
        WriteFile("page.html", "former page\n");
        const bool succeeded = RunEcb(c.arguments);
        // Standard output is text: its line ends are CR LF on Windows.
        std::string said = ReadFile("said.txt");
        said.erase(std::remove(said.begin(), said.end(), '\r'), said.end());
        EXPECT_EQ(succeeded, c.success);
        EXPECT_TRUE(said.starts_with(c.said)) << said;
        EXPECT_EQ(Lines(said).size(), 1u) << said;
        if (c.success) {
            EXPECT_EQ(ReadFile("page.html"), JoinLines(EcbPageLines(ReadEcbRates(Ecb(k2019)))));
        } else {
            EXPECT_EQ(ReadFile("page.html"), "former page\n");
        }
        EXPECT_EQ(TemporariesOf("page.html"), std::vector<std::string>());
    }
}

// Its messages come in the console's code page, so that the update's console, which reads them
// so, shows a folder named with accents as it is named.
TEST(KalvoresEcb, WritesInTheConsolesCodePage) {
    TTempDir dir;
    const std::filesystem::path folder(u8"Relevés de l'été");
    std::filesystem::create_directory(folder);
    std::filesystem::current_path(folder);
    const bool succeeded = RunEcb("missing.xml page.html");
    const std::string said = ReadFile("said.txt");
    std::filesystem::current_path(dir.Path());
    EXPECT_FALSE(succeeded);
    EXPECT_NE(said.find(ConsoleCodePage("Relevés de l'été")), std::string::npos) << said;
}

// The download scripts ask the converter whether the update would take the bank's page: the
// rows that the extraction's scan finds, at least 16.
TEST(KalvoresEcb, TheCheckOfADownloadedBankPage) {
    struct TCase {
        const char* name;
        std::string page;
        std::size_t rows;
    };
    const std::string date = "<p>Mise en ligne le 05/03/2019</p>\r\n";
    const std::vector<TCase> cases = {
        {"the bank's page", ReadFile(Fixture("pages/realistic.html")), 31},
        {"16 rows", testing_support::RowsPage(16), 16},
        {"15 rows", testing_support::RowsPage(15), 15},
        // The shape kept, the rates gone: refused by the update, so refused here.
        {"date and body, no rows", date + "<table>\r\n<tbody>\r\n</tbody>\r\n</table>\r\n", 0},
        {"no date phrase", ReadFile(Fixture("pages/realistic.html")).substr(ReadFile(Fixture("pages/realistic.html")).find("<table")), 0},
        {"an empty page", "", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        WriteFile("kalvores.tmp.part", c.page);
        EXPECT_EQ(PageRows("kalvores.tmp.part"), c.rows);
        EXPECT_EQ(RunEcb("--check-page kalvores.tmp.part"), c.rows >= kMinRows);
        EXPECT_EQ(Lines(ReadFile("said.txt")), std::vector<std::string>{
            "The page holds " + std::to_string(c.rows) + " rows of rates" +
            (c.rows >= kMinRows ? std::string(".") : ", fewer than 16: the update would refuse it.")});
        EXPECT_EQ(ReadFile("kalvores.tmp.part"), c.page);
    }
    EXPECT_THROW(PageRows("missing.html"), TInOutError);
}

// The page's name with ".new", where its temporary file once was, taken beforehand by a link to
// another file, a link to nothing or a folder: the converter writes its page all the same, and
// neither through the link nor into the folder.
TEST(KalvoresEcb, WhatStandsAtTheFormerTemporaryNameIsLeftAlone) {
    enum class TPlanted { LinkToFile, LinkToNothing, Folder };
    const std::string victimBytes = "someone else's file\n";
    std::string noLink;  // why the system made no link, where it made none (Wine)
    for (const TPlanted what : {TPlanted::LinkToFile, TPlanted::LinkToNothing, TPlanted::Folder}) {
        SCOPED_TRACE(static_cast<int>(what));
        TTempDir dir;
        WriteFile("good.xml", Ecb(k2019));
        WriteFile("kalvores.tmp", "former page\n");
        WriteFile("elsewhere.txt", victimBytes);
        bool made = true;
        switch (what) {
            case TPlanted::LinkToFile: made = MakeSymlink("elsewhere.txt", "kalvores.tmp.new", noLink); break;
            case TPlanted::LinkToNothing: made = MakeSymlink("nothing-here.txt", "kalvores.tmp.new", noLink); break;
            case TPlanted::Folder: std::filesystem::create_directory("kalvores.tmp.new"); break;
        }
        if (!made) continue;  // the folder is tried all the same
        EXPECT_TRUE(RunEcb("good.xml kalvores.tmp")) << ReadFile("said.txt");
        EXPECT_EQ(ReadFile("kalvores.tmp"), JoinLines(EcbPageLines(ReadEcbRates(Ecb(k2019)))));
        EXPECT_EQ(ReadFile("elsewhere.txt"), victimBytes);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("nothing-here.txt")));
        const auto planted = std::filesystem::symlink_status("kalvores.tmp.new");
        EXPECT_EQ(planted.type(), what == TPlanted::Folder ? std::filesystem::file_type::directory
                                                           : std::filesystem::file_type::symlink);
        EXPECT_EQ(TemporariesOf("kalvores.tmp"), std::vector<std::string>());
    }
    if (!noLink.empty()) GTEST_SKIP() << "the folder was tried; the system makes no symbolic link here: " << noLink;
}
