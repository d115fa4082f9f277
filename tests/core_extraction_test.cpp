// The page extraction: the scan rules, the row and cell texts, the verdict, the backup and
// restore, the reload, and what the files and the window hold after every kind of failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/atomicfile.h"
#include "core/extraction.h"
#include "extraction_support.h"
#include "core/ratefile.h"
#include "core/sorting.h"
#include "test_support.h"
#include "core/textfile.h"

using namespace kalvores;
using namespace testing_support;

namespace fs = std::filesystem;

namespace {

const TNumberFormat kFrench = TNumberFormat::French();
const TNumberFormat kEnglish = TNumberFormat::English();
const std::string kDate = "05.03.2019";

std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += lineEnd;
        } else {
            out += c;
        }
    }
    return out;
}

// A currency line for an ASCII name: padded to 25 bytes.
std::string Line(const std::string& code, const std::string& name, const std::string& rate) {
    return code + " " + name + std::string(25 - name.size(), ' ') + " " + rate;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The new file for the reference page cut after its first `rows` rate lines.
std::string ReferenceFile(std::size_t rows) {
    std::istringstream in(Page("realistic.expected.txt"));
    std::string text, line;
    for (std::size_t i = 0; i < rows + 2 && std::getline(in, line); ++i) {
        if (line.ends_with('\r')) line.pop_back();
        text += line + "\r\n";
    }
    return text;
}

TScanResult ScanText(const std::string& page) {
    WriteFile(kPageFile, page);
    TTextReader reader(kPageFile);
    TScanResult result = ScanPage(reader);
    reader.Close();
    return result;
}

std::vector<std::string> Codes(const TKalvores& rates) {
    std::vector<std::string> codes;
    for (const TDevise& entry : rates) codes.push_back(entry.Code);
    return codes;
}

const TMessage kMissing = {kUpdateWarningCaption, kMissingRowsText, TMsgKind::Warning};
const TMessage kExtra = {kUpdateWarningCaption, kExtraRowsText, TMsgKind::Warning};

}  // namespace

// ---- Cell, name, code and rate texts

TEST(CellText, RemovesCompleteTagsThenEveryHash) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<td>USD</td>", "USD"},
        {"<td class=\"taux\">1,1329</td>", "1,1329"},
        {"<td> Franc suisse </td>", " Franc suisse "},
        {"<td><a href=\"/x\">Yen japonais</a></td>", "Yen japonais"},
        {"<td>#1 x#y</td>", "1 xy"},
        {"<td>a<b</td>", "a<b"},            // a "<" whose tag never closes stays
        {"<td>a>b</td>", "a>b"},            // a ">" with no "<" before it stays
        {"<td>a<b<c>d>e</td>", "a<bd>e"},   // the latest "<" opens the tag
        {"<td title=\"#\">y", "y"},
        {"<td>1 234,5678</td", "1 234,5678</td"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const auto& [line, text] : cases) EXPECT_EQ(CellText(line), text) << line;
}

TEST(NameField, PadsTo25BytesWithABlankMorePerWideLetter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Franc", "Franc" + std::string(20, ' ')},
        {"", std::string(25, ' ')},
        // 16 letters with one è: 17 bytes, 8 blanks, then 1 more.
        {"Couronne tchèque", "Couronne tchèque" + std::string(9, ' ')},
        {"éèëï", "éèëï" + std::string(17 + 4, ' ')},
        {"Złoty ç", "Złoty ç" + std::string(16, ' ')},  // other two-byte letters get no extra blank
        {"Nouveau sheqel israëlien!", "Nouveau sheqel israëlien "},  // 26 bytes: cut, one ë
        {std::string(25, 'a'), std::string(25, 'a')},
        {std::string(30, 'a'), std::string(25, 'a')},
        // Longer names are cut at a character boundary, so the field stays valid UTF-8.
        {std::string(24, 'a') + "é", std::string(24, 'a') + " "},
        {std::string(23, 'a') + "éx", std::string(23, 'a') + "é" + " "},
        {std::string(24, 'a') + "€uro", std::string(24, 'a') + " "},
        {std::string(22, 'a') + "€uro", std::string(22, 'a') + "€"},
    };
    for (const auto& [name, field] : cases) EXPECT_EQ(NameField(name), field) << name;
}

TEST(CodeField, IsThreeBytes) {
    for (const auto& [code, field] : std::vector<std::pair<std::string, std::string>>{
             {"USD", "USD"}, {"US", "US "}, {"", "   "}, {"JPYX", "JPY"}, {" USD ", " US"}, {"ABé", "AB "}}) {
        EXPECT_EQ(CodeField(code), field) << code;
    }
}

// A figure's rate text is its digits and comma; any other cell text gives none.
TEST(FigureOf, TakesDigitsAndOneCommaBetweenBlanksAndNothingElse) {
    const std::string nbsp = "\xC2\xA0";
    const std::string narrow = "\xE2\x80\xAF";
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"1,1329", "1,1329"},
        {"126,8000", "126,8000"},
        {"1 234,5678", "1234,5678"},
        {" 16 039,3246 ", "16039,3246"},
        {"\t1,5\t", "1,5"},
        {"1" + nbsp + "234,5678", "1234,5678"},
        {"1" + narrow + "234,5678", "1234,5678"},
        // The entities as the cell text holds them, without their "#".
        {"1&nbsp;234,5678", "1234,5678"},
        {"1&160;234,5678", "1234,5678"},
        {"1&xA0;234,5678", "1234,5678"},
        {"1&Xa0;234,5678", "1234,5678"},
        {"1&8239;234,5678", "1234,5678"},
        {"1&x202f;234,5678", "1234,5678"},
        {"7", "7"},
        {"7,", "7,"},
        {std::string(240, '9'), std::string(240, '9')},
        // Not figures: their rate would be made up from the cell.
        {"1e308", std::nullopt},
        {"1E3", std::nullopt},
        {"-1,1442", std::nullopt},
        {"+1,1442", std::nullopt},
        {"1.5", std::nullopt},
        {"0.8765", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,134,1", std::nullopt},
        {",8636", std::nullopt},
        {",", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"&nbsp;", std::nullopt},
        {"&nbsp;-&nbsp;", std::nullopt},
        {"n/d", std::nullopt},
        {" 12,5 % ", std::nullopt},
        {"1,1329 USD", std::nullopt},
        {"0x1A", std::nullopt},
        {"1'234,5", std::nullopt},
        {"1\xC2\xB7""5", std::nullopt},       // a middle dot
        {"1\xE2\x80\x89""234", std::nullopt},  // a thin space is no blank of a figure
        {"1\xC2", std::nullopt},              // half a no-break space
        {"1&160", std::nullopt},               // an entity without its end
        {"1&161;2", std::nullopt},
        {"1&x2009;2", std::nullopt},
        {"1&amp;2", std::nullopt},
        {"1\r2", std::nullopt},
        {std::string("1\0" "2", 3), std::nullopt},
        {"<b>1,5", std::nullopt},              // a tag left open stays in the text
        {std::string(241, '9'), std::nullopt},  // longer than a rate line can hold
    };
    for (const auto& [text, figure] : cases) EXPECT_EQ(FigureOf(text), figure) << text;
}

// ---- The scan

TEST(ScanPage, FollowsTheLineRulesUnderEveryKindOfLineEnd) {
    const std::string usd = Line("USD", "Dollar des Etats-Unis", "1,1329");
    const std::string jpy = Line("JPY", "Yen japonais", "126,8000");
    struct Case {
        const char* page;
        std::size_t rows;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"basic.html", 2, {kDate, "", usd, jpy}},
        {"no-date.html", 0, {}},
        {"table-on-date-line.html", 0, {kDate, ""}},
        {"indented-tbody.html", 0, {kDate, ""}},
        {"indented-tr.html", 1, {kDate, "", jpy}},
        {"indented-td.html", 1, {kDate, "", jpy}},
        {"indented-end-tr.html", 1, {kDate, "", jpy}},
        // Header cells end the title row unfinished: the first data row is taken as the title.
        {"th-title-row.html", 1, {kDate, "", jpy}},
        {"unclosed-row.html", 1, {kDate, "", jpy}},
        {"dropped-row-keeps-texts.html", 2, {kDate, "", usd, Line("JPY", "Yen japonais", "0,8636")}},
        {"tbody-ends-cells.html", 1, {kDate, "", jpy}},
        {"ends-in-row.html", 1, {kDate, "", usd}},
        {"four-cells.html", 2, {kDate, "", usd, jpy}},
        {"thousands.html", 2, {kDate, "", "IDR Roupie indonésienne" + std::string(6, ' ') + " 1234,5678",
                               "KRW Won coréen" + std::string(15, ' ') + " 1276,6100"}},
        // A rate the digits alone would misread, or none at all: the row is left out.
        {"full-stop.html", 1, {kDate, "", jpy}},
        {"no-figure.html", 1, {kDate, "", jpy}},
        {"odd-figures.html", 1, {kDate, "", Line("DKK", "Couronne danoise", "7,")}},
        {"e-grave.html", 1, {kDate, "", "CZK Couronne tchèque" + std::string(9, ' ') + " 25,6230"}},
        {"cell-spaces.html", 1, {kDate, "", Line("CHF", " Franc suisse ", "1,1341")}},
        {"no-tbody-close.html", 2, {kDate, "", usd, jpy}},
        {"second-date.html", 2, {kDate, "", usd, jpy}},
        {"date-ends-line.html", 2, {"date inconnue", "", usd, jpy}},
        // Cell texts live on: a row of two cells takes the former rate, a row of none all three.
        {"short-row.html", 3, {kDate, "", usd, Line("JPY", "Yen japonais", "1,1329"),
                               Line("JPY", "Yen japonais", "1,1329")}},
        {"long-names.html", 4, {kDate, "", "USD Dollar des Etats-Unis d'A 1,1329",
                                "DKK Couronne des îles Féro" + std::string(2, ' ') + " 7,4614",
                                Line("JPY", "Yen japonais", "126,8000"), Line("GB ", "Livre", "0,8636")}},
        {"tags-in-cells.html", 1, {kDate, "", Line("USD", "b\">Dollar 1", "1,1329")}},
    };
    for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.page) + (lineEnd == "\n" ? " LF" : lineEnd == "\r" ? " CR" : " CR LF"));
            TTempDir dir;
            const TScanResult result = ScanText(WithLineEnds(Page(c.page), lineEnd));
            EXPECT_EQ(result.rows, c.rows);
            EXPECT_EQ(result.lines, c.lines);

            // Every line written reads back, whatever the settings.
            WriteFile(kRateFile, JoinLines(result.lines));
            for (const TNumberFormat format : {kFrench, kEnglish}) {
                std::string date;
                TKalvores rates;
                EXPECT_NO_THROW(ReadRateFile(date, rates, format));
                EXPECT_EQ(rates.size(), std::min<std::size_t>(c.rows, kExpectedRows));
            }
        }
    }
}

TEST(ScanPage, DateIsTheTenBytesAfterThePhraseTrimmedWithDots) {
    const std::string rest = "\n<table>\n<tbody>\n</tbody>\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<span>Mise en ligne le 05/03/2019</span>", "05.03.2019"},
        {"Mise en ligne le\t05/03/2019", "05.03.2019"},
        {"xMise en ligne le 5/3/2019 à 16h", "5.3.2019 \xC3"},  // bytes, not characters
        {"Mise en ligne le  5/3/19", "5.3.19"},
        {"Mise en ligne le 05/03", "05.03"},
        {"Mise en ligne le 05/03/2019 Mise en ligne le 06/03/2019", "05.03.2019"},
    };
    for (const auto& [line, date] : cases) {
        TTempDir dir;
        const TScanResult result = ScanText("<html>\n" + line + rest);
        ASSERT_EQ(result.lines.size(), 2u) << line;
        EXPECT_EQ(result.lines[0], date) << line;
        EXPECT_EQ(result.lines[1], "");
    }
}

TEST(ScanPage, RealisticPageGivesTheLastOfFiveRatesAndAtMost31Rows) {
    TTempDir dir;
    const TScanResult result = ScanText(Page("realistic.html"));
    EXPECT_EQ(result.rows, 31u);
    EXPECT_EQ(JoinLines(result.lines), Page("realistic.expected.txt"));

    // 40 rows are all counted, the first 31 written.
    const TScanResult forty = ScanText(Page("rows-40.html"));
    EXPECT_EQ(forty.rows, 40u);
    EXPECT_EQ(JoinLines(forty.lines), Page("realistic.expected.txt"));
}

TEST(ScanPage, RateCellsFollowTheCellTextRule) {
    // The USD row's rate cell replaced; its figure is that of the cell's text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<td>3,1<x.>4</td>", "3,14"},            // the full stop is in a tag
        {"<td>1,5<b class=\"x.y\">2</b></td>", "1,52"},
        {"<td>1,5<.</td>", ""},                   // "<." stays in the text
        {"<td>1.<5</td>", ""},
        {"<td><!-- 1.1374 -->1,1329</td>", "1,1329"},
        {"<td>1,1329", "1,1329"},
        {"<td>1,1329 <a>.</td>", ""},
        {"<td>1&#160;132,9</td>", "1132,9"},
        {"<td>1&nbsp;132,9</td>", "1132,9"},
        {"<td>1e308</td>", ""},
        {"<td>-1,1442</td>", ""},
        {"<td>1#e308</td>", ""},
        {"<td>1#,1329</td>", "1,1329"},  // the cell text has no "#"
    };
    const std::string page = Page("basic.html");
    for (const auto& [cell, digits] : cases) {
        TTempDir dir;
        std::string changed = page;
        changed.replace(changed.find("<td>1,1329</td>"), 15, cell);
        const TScanResult result = ScanText(changed);
        const std::vector<std::string> expected =
            digits.empty() ? std::vector<std::string>{kDate, "", Line("JPY", "Yen japonais", "126,8000")}
                           : std::vector<std::string>{kDate, "", Line("USD", "Dollar des Etats-Unis", digits),
                                                      Line("JPY", "Yen japonais", "126,8000")};
        EXPECT_EQ(result.lines, expected) << cell;
    }
}

// The scan keeps kMaxPageLine bytes of a line: a row whose cell line is longer is left out, one
// of exactly that length is read as ever.
TEST(ScanPage, ARowWithACellLineLongerThanTheScanKeepsIsLeftOut) {
    const auto rateCell = [](std::size_t size) {
        const std::string figure = "1,1329</td>";
        return "<td>" + std::string(size - 4 - figure.size(), ' ') + figure;
    };
    const auto nameCell = [](std::size_t size) {
        const std::string open = "<td><span title=\"", close = "\">Dollar des Etats-Unis</span></td>";
        return open + std::string(size - open.size() - close.size(), 'x') + close;
    };
    const std::string usd = Line("USD", "Dollar des Etats-Unis", "1,1329");
    const std::string jpy = Line("JPY", "Yen japonais", "126,8000");
    struct Case {
        const char* what;
        std::string from, to;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a rate cell of the bound", "<td>1,1329</td>", rateCell(kMaxPageLine), {kDate, "", usd, jpy}},
        {"a rate cell beyond it", "<td>1,1329</td>", rateCell(kMaxPageLine + 1), {kDate, "", jpy}},
        {"a name cell of the bound", "<td>Dollar des Etats-Unis</td>", nameCell(kMaxPageLine), {kDate, "", usd, jpy}},
        {"a name cell beyond it", "<td>Dollar des Etats-Unis</td>", nameCell(kMaxPageLine + 1), {kDate, "", jpy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.to.size() <= kMaxPageLine, c.lines.size() == 4);
        TTempDir dir;
        std::string page = Page("basic.html");
        page.replace(page.find(c.from), c.from.size(), c.to);
        const TScanResult result = ScanText(page);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_EQ(result.rows, c.lines.size() - 2);
    }
}

TEST(ScanPage, RowsBeyond31CountOnlyWithAUsableRate) {
    const std::string page = Page("realistic.html");
    const auto withRows = [&](const std::string& rows) {
        std::string grown = page;
        grown.insert(grown.find("</tbody>"), rows);
        return grown;
    };
    const std::string badRate = "<tr>\r\n<td>Livre</td>\r\n<td>GBP</td>\r\n<td>0.8636</td>\r\n</tr>\r\n";
    const std::string noRateCell = "<tr>\r\n<td>Livre</td>\r\n<td>GBP</td>\r\n</tr>\r\n";
    const std::string good = "<tr>\r\n<td>Livre</td>\r\n<td>GBP</td>\r\n<td>0,8636</td>\r\n</tr>\r\n";
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {badRate, 31},
        {badRate + noRateCell, 31},  // the short row keeps the refused rate
        {badRate + good + noRateCell, 33},
        {good + good, 33},
    };
    for (const auto& [rows, count] : cases) {
        TTempDir dir;
        const TScanResult result = ScanText(withRows(rows));
        EXPECT_EQ(result.rows, count) << rows;
        EXPECT_EQ(JoinLines(result.lines), Page("realistic.expected.txt")) << rows;
    }
}

// The bank's pages as served give the rate file they always gave, byte for byte: the last of
// each row's figures, thousands spaces dropped.
TEST(ExtractRates, TheBanksPagesGiveTheirRateFiles) {
    for (const auto& [page, expected] : std::vector<std::pair<std::string, std::string>>{
             {"download/page.html", "download/page.expected.txt"},
             {"pages/realistic.html", "pages/realistic.expected.txt"}}) {
        SCOPED_TRACE(page);
        TTempDir dir;
        WriteFile(kRateFile, Former());
        WriteFile(kPageFile, ReadFile(Fixture(page)));
        TRun run;
        Extract(run);
        EXPECT_TRUE(run.host.messages.empty());
        EXPECT_EQ(run.result.outcome, TExtractOutcome::Written);
        EXPECT_EQ(ReadFile(kRateFile), ReadFile(Fixture(expected)));
    }
}

// A hostile or broken rate cell never becomes a rate: its row is missing, and the update ends
// with the warning for missing rows, or refuses the page when too few rows are left.
TEST(ExtractRates, ARateCellThatIsNoFigureMakesItsRowMissing) {
    const std::vector<std::string> cells = {
        "<td class=\"taux\">1e308</td>",     "<td class=\"taux\">-1,1442</td>", "<td class=\"taux\">1.5</td>",
        "<td class=\"taux\">1,2,3</td>",     "<td class=\"taux\">abc</td>",     "<td class=\"taux\"></td>",
        "<td class=\"taux\">1,13 29x</td>",  "<td class=\"taux\">&#8722;1,1</td>", "<td class=\"taux\">1&#44;1</td>",
        "<td class=\"taux\">1&#49;,1</td>",  "<td class=\"taux\">1,1<br</td>", "<td class=\"taux\">1,1329 <!-- x</td>",
    };
    const std::string page = Page("realistic.html");
    const std::string usdCell = "<td class=\"taux\">1,1329</td>";
    std::string withoutUsd = Page("realistic.expected.txt");
    const std::string usdLine = Line("USD", "Dollar des Etats-Unis", "1,1329") + "\r\n";
    withoutUsd.erase(withoutUsd.find(usdLine), usdLine.size());
    for (const std::string& cell : cells) {
        SCOPED_TRACE(cell);
        {
            // The USD row alone: 30 rows written, the warning for missing rows.
            TTempDir dir;
            WriteFile(kRateFile, Former());
            std::string changed = page;
            changed.replace(changed.find(usdCell), usdCell.size(), cell);
            WriteFile(kPageFile, changed);
            TRun run;
            Extract(run);
            EXPECT_EQ(run.host.messages, (std::vector<TMessage>{kMissing}));
            EXPECT_EQ(run.result.outcome, TExtractOutcome::WrittenRowsMissing);
            EXPECT_EQ(ReadFile(kRateFile), withoutUsd);
            EXPECT_EQ(run.rates.size(), 30u);
        }
        {
            // Every row's last figure so: no row at all, the page refused and the former rates kept.
            TTempDir dir;
            WriteFile(kRateFile, Former());
            std::string changed = page;
            for (std::size_t at = changed.find("</td>\r\n</tr>"); at != std::string::npos;
                 at = changed.find("</td>\r\n</tr>", at + 1)) {
                const std::size_t begin = changed.rfind('\n', at) + 1;
                changed.replace(begin, at + 5 - begin, cell);
                at = begin + cell.size();
            }
            WriteFile(kPageFile, changed);
            TRun run;
            Extract(run);
            EXPECT_EQ(run.host.messages, (std::vector<TMessage>{kTooFew}));
            EXPECT_EQ(run.result.outcome, TExtractOutcome::RefusedTooFewRows);
            EXPECT_EQ(ReadFile(kRateFile), FormerCopied());
        }
    }
}

// ---- The whole extraction

TEST(ExtractRates, JudgesTheRowsRestoresAndReloads) {
    struct Case {
        const char* page;
        std::vector<TMessage> messages;
        TExtractOutcome outcome;
        std::string rateFile;  // kalvores.txt afterwards
        std::size_t shown;
        std::string shownDate;
    };
    const std::vector<Case> cases = {
        {"realistic.html", {}, TExtractOutcome::Written, Page("realistic.expected.txt"), 31, kDate},
        {"rows-40.html", {kExtra}, TExtractOutcome::WrittenExtraRows, Page("realistic.expected.txt"), 31, kDate},
        {"rows-20.html", {kMissing}, TExtractOutcome::WrittenRowsMissing, ReferenceFile(20), 20, kDate},
        {"rows-15.html", {kTooFew}, TExtractOutcome::RefusedTooFewRows, FormerCopied(), 31, "04.03.2019"},
        {"no-date.html", {kTooFew}, TExtractOutcome::RefusedTooFewRows, FormerCopied(), 31, "04.03.2019"},
    };
    for (const Case& c : cases) {
        for (const TNumberFormat format : {kFrench, kEnglish}) {
            SCOPED_TRACE(std::string(c.page) + (format == kFrench ? " French" : " English"));
            TTempDir dir;
            WriteFile(kRateFile, Former());
            WriteFile(kBackupFile, kOldBackup);
            WriteFile(kPageFile, Page(c.page));

            TRun run;
            Extract(run, format);
            EXPECT_EQ(run.host.messages, c.messages);
            // The outcome, and the text its dialog showed.
            EXPECT_EQ(run.result.outcome, c.outcome);
            EXPECT_EQ(run.result.text, c.messages.empty() ? "" : c.messages[0].text);
            EXPECT_EQ(OutcomeText(c.outcome), run.result.text);
            EXPECT_EQ(ReadFile(kRateFile), c.rateFile);
            EXPECT_EQ(ReadFile(kBackupFile), FormerCopied());
            EXPECT_EQ(ReadFile(kPageFile), Page(c.page));  // left in place as downloaded
            EXPECT_EQ(TemporariesOf(kRateFile), std::vector<std::string>());
            EXPECT_EQ(TemporariesOf(kBackupFile), std::vector<std::string>());

            EXPECT_EQ(run.rates.size(), c.shown);
            EXPECT_EQ(run.date, c.shownDate);
            EXPECT_EQ(Codes(run.rates).front(), "USD");
            TKalvores sorted = run.rates;
            SortRates(kSortDefault, sorted);
            EXPECT_EQ(run.rates, sorted);
            ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, format);
            // The dialogs come before the reload.
            EXPECT_EQ(run.host.calls.size(), c.messages.size() + 2);
        }
    }
}

TEST(ExtractRates, FirstInstallWritesTheFileOrLeavesNone) {
    {
        TTempDir dir;
        WriteFile(kBackupFile, kOldBackup);
        WriteFile(kPageFile, Page("realistic.html"));
        TRun run;
        Extract(run);
        EXPECT_TRUE(run.host.messages.empty());
        EXPECT_EQ(run.result.outcome, TExtractOutcome::Written);
        EXPECT_EQ(ReadFile(kRateFile), Page("realistic.expected.txt"));
        EXPECT_EQ(ReadFile(kBackupFile), kOldBackup);  // nothing to back up: the old one stays
        EXPECT_EQ(run.rates.size(), 31u);
        ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, kFrench);
    }
    {
        TTempDir dir;
        WriteFile(kBackupFile, kOldBackup);
        WriteFile(kPageFile, Page("rows-15.html"));
        TRun run;
        Extract(run);
        ASSERT_EQ(run.host.messages.size(), 2u);
        EXPECT_EQ(run.host.messages[0], kTooFew);
        EXPECT_EQ(run.host.messages[1],
                  UpdateError(InOutMessage("Impossible d'ouvrir le fichier", kRateFile, ENOENT) + "."));
        // The worse of the two: the reload's error.
        EXPECT_EQ(run.result.outcome, TExtractOutcome::InOutError);
        EXPECT_EQ(run.result.text, run.host.messages[1].text);
        EXPECT_FALSE(fs::exists(kRateFile));
        EXPECT_EQ(ReadFile(kBackupFile), kOldBackup);  // not taken for this run's backup
        EXPECT_TRUE(run.rates.empty());
        EXPECT_TRUE(run.date.empty());
        ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, kFrench);
    }
}

TEST(ExtractRates, AnUnreadableRestoredFileIsToldAndShowsEmpty) {
    TTempDir dir;
    const std::string broken = "04.03.2019\r\n\r\n" + Line("USD", "Dollar", "1,1216") + "\r\nJPY Yen  x\r\n";
    WriteFile(kRateFile, broken);
    WriteFile(kPageFile, Page("rows-15.html"));
    TRun run;
    Extract(run);
    EXPECT_EQ(run.host.messages, (std::vector<TMessage>{kTooFew, UpdateError("\"\" is an invalid float.")}));
    EXPECT_EQ(run.result.outcome, TExtractOutcome::RateFileUnreadable);
    EXPECT_EQ(run.result.text, "\"\" is an invalid float.");
    EXPECT_EQ(ReadFile(kRateFile), broken);
    // No half-read list: the window and the conversions see the same empty list.
    EXPECT_TRUE(run.rates.empty());
    EXPECT_TRUE(run.date.empty());
    ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, kFrench);
    // The window is refilled before the reading error is told.
    EXPECT_EQ(run.host.calls, (std::vector<std::string>{"message", "click", "show", "message"}));
}

TEST(ExtractRates, NothingEscapesEvenFromAFailingWindow) {
    class TThrowingHost final : public IExtractHost {
    public:
        void ShowMessage(const std::string&, const std::string&, TMsgKind) override {
            ++messages;
            throw std::runtime_error("dialog");
        }
        void ClickSortDefault() override { throw std::logic_error("menu"); }
        void ShowRates(const TKalvores&, const std::string&) override { throw 42; }
        int messages = 0;
    };
    for (const char* page : {"realistic.html", "rows-15.html", "rows-20.html"}) {
        TTempDir dir;
        WriteFile(kRateFile, Former());
        WriteFile(kPageFile, Page(page));
        TThrowingHost host;
        std::string date;
        TKalvores rates;
        EXPECT_NO_THROW(ExtractRates(date, rates, kFrench, host)) << page;
        EXPECT_GE(host.messages, 1) << page;
        // Whatever the window did, the rate file is complete: the new one or the former one.
        const std::string now = ReadFile(kRateFile);
        EXPECT_TRUE(now == FormerCopied() || now == Former() || now.starts_with(kDate + "\r\n\r\nUSD ")) << page;
    }
}

// ---- Failures on the real file system (the disk-full and permission cases, which need POSIX,
// are in core_posix_test.cpp)

TEST(ExtractRatesFaults, EveryFailureIsToldAndLeavesCompleteFiles) {
    RunFaultCases({
        {"no kalvores.tmp", nullptr, true, {},
         {UpdateError(InOutMessage("Impossible d'ouvrir le fichier", "kalvores.tmp", ENOENT) + ".")}, TState::Former,
         TState::FormerCopied},
        {"no kalvores.txt, a full page", "realistic.html", false, {}, {}, TState::New, TState::OldBackup},
        {"no kalvores.txt, too few rows", "rows-15.html", false, {},
         {kTooFew, UpdateError(InOutMessage("Impossible d'ouvrir le fichier", "kalvores.txt", ENOENT) + ".")}, TState::Absent,
         TState::OldBackup},
    });
}

namespace {

// The text of an error that the file layer tells: it names every one of `names` (in quotes) and
// gives a reason after them. The reason is the system's and differs between systems.
void ExpectFileError(const TMessage& message, const std::vector<std::string>& names) {
    EXPECT_EQ(message.caption, kUpdateErrorCaption);
    EXPECT_EQ(message.kind, TMsgKind::Error);
    for (const std::string& name : names) {
        EXPECT_NE(message.text.find(name + "\""), std::string::npos) << name << " in: " << message.text;
    }
    const std::size_t lastQuote = message.text.rfind('"');
    EXPECT_TRUE(lastQuote != std::string::npos && message.text.find_first_not_of(" :", lastQuote + 1) != std::string::npos)
        << "no reason in: " << message.text;
}

}  // namespace

// A folder standing where a file must be replaced stops the replacement whoever runs the test
// and on every system (permission bits stop neither root nor, on Windows, anyone).
TEST(ExtractRatesFaults, ATargetThatCannotBeWrittenChangesNothing) {
    TTempDir dir;
    WriteFile(kRateFile, Former());
    WriteFile(kPageFile, Page("realistic.html"));
    fs::create_directory(kBackupFile);

    TRun run;
    Extract(run);
    ASSERT_EQ(run.host.messages.size(), 1u);
    TMessage told = run.host.messages.back();
    told.text = WithPlainTempNames(told.text);
    ExpectFileError(told, {"kalvores.bak.new", "kalvores.bak"});
    ExpectFile(kRateFile, TState::Former);
    ExpectFile(kBackupFile, TState::Folder);
    EXPECT_TRUE(fs::is_empty(kBackupFile));
    EXPECT_EQ(TemporariesOf(kRateFile), std::vector<std::string>());
    EXPECT_EQ(TemporariesOf(kBackupFile), std::vector<std::string>());
    ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, kFrench);
    EXPECT_EQ(run.rates.size(), 31u);
}

namespace {

// What someone else may have put at a name of the folder: a link to a file of theirs, a link to
// a name where nothing is yet, or a folder.
enum class TPlanted { LinkToFile, LinkToNothing, Folder };

const char* const kVictim = "elsewhere.txt";  // the file that a link leads to
const char* const kNothing = "nothing-here.txt";
const std::string kVictimBytes = "someone else's file\n";

// Puts `what` at `name`; false, with why, where the system makes no link.
bool Plant(TPlanted what, const std::string& name, std::string& why) {
    switch (what) {
        case TPlanted::LinkToFile: WriteFile(kVictim, kVictimBytes); return MakeSymlink(kVictim, name, why);
        case TPlanted::LinkToNothing: return MakeSymlink(kNothing, name, why);
        case TPlanted::Folder: fs::create_directory(name); return true;
    }
    return false;
}

// The thing planted at `name` is still there as it was, and nothing was written through it.
void ExpectPlantedUntouched(TPlanted what, const std::string& name) {
    SCOPED_TRACE("what was planted at " + name);
    switch (what) {
        case TPlanted::LinkToFile:
            ASSERT_TRUE(fs::is_symlink(name));
            EXPECT_EQ(fs::read_symlink(name), fs::path(kVictim));
            EXPECT_EQ(ReadFile(kVictim), kVictimBytes);
            break;
        case TPlanted::LinkToNothing:
            ASSERT_TRUE(fs::is_symlink(name));
            EXPECT_FALSE(fs::exists(fs::symlink_status(kNothing)));
            break;
        case TPlanted::Folder:
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(name)) && fs::is_empty(name));
            break;
    }
}

const char* Describe(TPlanted what) {
    switch (what) {
        case TPlanted::LinkToFile: return "a link to another file";
        case TPlanted::LinkToNothing: return "a link to a missing file";
        case TPlanted::Folder: return "a folder";
    }
    return "?";
}

}  // namespace

// The names that temporary files once had, taken by someone else beforehand: the extraction
// neither writes through them nor stops at them; its own temporary names are new each run.
TEST(ExtractRatesFaults, WhatStandsAtTheFormerTemporaryNamesIsLeftAlone) {
    struct Case {
        const char* name;  // where something is planted
        const char* page;
        std::vector<TMessage> messages;
        TState rateAfter;
    };
    const std::vector<Case> cases = {
        {"kalvores.bak.new", "realistic.html", {}, TState::New},
        {"kalvores.txt.new", "realistic.html", {}, TState::New},
        {"kalvores.txt.new", "rows-15.html", {kTooFew}, TState::FormerCopied},  // the restore
    };
    std::string noLink;  // why the system made no link, where it made none (Wine)
    for (const Case& c : cases) {
        for (const TPlanted what : {TPlanted::LinkToFile, TPlanted::LinkToNothing, TPlanted::Folder}) {
            SCOPED_TRACE(std::string(Describe(what)) + " at " + c.name + ", page " + c.page);
            TTempDir dir;
            WriteFile(kRateFile, Former());
            WriteFile(kBackupFile, kOldBackup);
            WriteFile(kPageFile, Page(c.page));
            if (!Plant(what, c.name, noLink)) continue;  // the folders are tried all the same

            TRun run;
            Extract(run);
            EXPECT_EQ(run.host.messages, c.messages);
            ExpectFile(kRateFile, c.rateAfter);
            ExpectFile(kBackupFile, TState::FormerCopied);
            ExpectPlantedUntouched(what, c.name);
            EXPECT_EQ(TemporariesOf(kRateFile), std::vector<std::string>());
            EXPECT_EQ(TemporariesOf(kBackupFile), std::vector<std::string>());
            ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, kFrench);
        }
    }
    if (!noLink.empty()) GTEST_SKIP() << "the folders were tried; the system makes no symbolic link here: " << noLink;
}

// A rate file or a backup that is itself a link is replaced as a name: the new file takes the
// link's place, and the file that the link led to keeps its bytes. The former rates are read
// through the link, as any reader of the file would.
TEST(ExtractRatesFaults, ALinkAtARateFileNameIsReplacedNotWrittenThrough) {
    for (const char* name : {kRateFile, kBackupFile}) {
        SCOPED_TRACE(std::string("a link at ") + name);
        TTempDir dir;
        WriteFile(kPageFile, Page("realistic.html"));
        WriteFile(kBackupFile, kOldBackup);
        WriteFile(kRateFile, Former());
        const std::string victimBytes = ReadFile(name);
        fs::rename(name, kVictim);
        std::string why;
        if (!MakeSymlink(kVictim, name, why)) GTEST_SKIP() << "the system makes no symbolic link here: " << why;

        TRun run;
        Extract(run);
        EXPECT_EQ(run.result.outcome, TExtractOutcome::Written);
        EXPECT_EQ(run.host.messages, std::vector<TMessage>());
        ExpectFile(kRateFile, TState::New);  // a file of its own, no longer a link
        ExpectFile(kBackupFile, TState::FormerCopied);
        EXPECT_EQ(ReadFile(kVictim), victimBytes);
        ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, kFrench);
    }
}

// Another program reads the rate file while the update replaces it, through an ordinary stream
// (which on Windows does not let the file be deleted or renamed over). Windows then refuses the
// replacement and the update fails; elsewhere it goes through. Either way no file is left mixed
// or empty, and the reader reads what it opened.
TEST(ExtractRatesFaults, ARateFileHeldOpenIsReplacedWholeOrNotAtAll) {
    TTempDir dir;
    WriteFile(kRateFile, Former());
    WriteFile(kBackupFile, kOldBackup);
    WriteFile(kPageFile, Page("realistic.html"));
    std::ifstream held(kRateFile, std::ios::binary);
    ASSERT_TRUE(held.is_open());

    TRun run;
    Extract(run);
    if (run.host.messages.empty()) {
        RecordProperty("outcome", "replaced");
        ExpectFile(kRateFile, TState::New);
    } else {
        RecordProperty("outcome", "refused");
        ASSERT_EQ(run.host.messages.size(), 1u);
        ExpectFileError(run.host.messages[0], {"kalvores.txt"});
        ExpectFile(kRateFile, TState::Former);
    }
    ExpectFile(kBackupFile, TState::FormerCopied);
    EXPECT_EQ(TemporariesOf(kRateFile), std::vector<std::string>());
    EXPECT_EQ(TemporariesOf(kBackupFile), std::vector<std::string>());
    ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, kFrench);
    EXPECT_EQ(run.rates.size(), 31u);

    std::ostringstream read;
    read << held.rdbuf();
    EXPECT_EQ(read.str(), Former());
}
