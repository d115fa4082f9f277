// The extraction as its tests drive it (see extraction_support.h).
#include "extraction_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "core/atomicfile.h"
#include "core/ratefile.h"
#include "core/sorting.h"

namespace testing_support {

using namespace kalvores;
namespace fs = std::filesystem;

void TFakeHost::ShowMessage(const std::string& caption, const std::string& text, TMsgKind kind) {
    messages.push_back({caption, text, kind});
    calls.push_back("message");
}
void TFakeHost::ClickSortDefault() { calls.push_back("click"); }
void TFakeHost::ShowRates(const TKalvores& rates, const std::string& ratesDate) {
    calls.push_back("show");
    shownRates = rates;
    shownDate = ratesDate;
}

void Extract(TRun& run, TNumberFormat format) { run.result = ExtractRates(run.date, run.rates, format, run.host); }

std::string Page(const std::string& name) {
    // "rows-N.html" (but rows-40.html itself) is made from rows-40.html, not kept as a near-copy.
    if (name.starts_with("rows-") && name.ends_with(".html") && name != "rows-40.html") {
        return RowsPage(std::stoul(name.substr(5)));
    }
    return ReadFile(Fixture("pages/" + name));
}

std::string RowsPage(std::size_t rows) {
    // rows-40.html: a title row, then 40 data rows of four lines each, then the table's end.
    std::string page = Page("rows-40.html");
    const std::string rowEnd = "</tr>\n";
    std::size_t cut = page.find(rowEnd);  // after the title row
    for (std::size_t i = 0; i < rows && cut != std::string::npos; ++i) cut = page.find(rowEnd, cut + rowEnd.size());
    if (cut == std::string::npos) return page;
    cut += rowEnd.size();
    page.erase(cut, page.find("</tbody>") - cut);
    return page;
}

const std::string& Former() {
    static const std::string text = Page("former-rates.txt");
    return text;
}

std::string FormerCopied() {
    std::string copy;
    for (const char c : Former()) copy += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return copy + "\r\n";
}

TMessage UpdateError(const std::string& text) { return {kUpdateErrorCaption, text, TMsgKind::Error}; }

std::pair<std::string, TKalvores> FromDisk(TNumberFormat format) {
    std::string date;
    TKalvores rates;
    try {
        ReadRateFile(date, rates, format);
    } catch (const std::exception&) {
        return {};
    }
    SortRates(kSortDefault, rates);
    return {date, rates};
}

void ExpectWindowAgreesWithDisk(const TFakeHost& host, const std::string& date, const TKalvores& rates,
                                TNumberFormat format) {
    const auto [diskDate, diskRates] = FromDisk(format);
    EXPECT_EQ(host.shownDate, diskDate);
    EXPECT_EQ(host.shownRates, diskRates);
    EXPECT_EQ(date, diskDate);
    EXPECT_EQ(rates, diskRates);
    // The reload ends every extraction, after its dialogs.
    ASSERT_GE(host.calls.size(), 2u);
    const auto click = std::find(host.calls.begin(), host.calls.end(), "click");
    ASSERT_NE(click, host.calls.end());
    EXPECT_EQ(std::next(click) != host.calls.end() ? *std::next(click) : "", "show");
}

namespace {

std::string Describe(TState state) {
    switch (state) {
        case TState::Former: return "the former file, untouched";
        case TState::FormerCopied: return "a complete copy of the former file";
        case TState::New: return "the new rates";
        case TState::OldBackup: return "the old backup, untouched";
        case TState::Absent: return "no file";
        case TState::Folder: return "the folder that stood there";
    }
    return "?";
}

}  // namespace

void ExpectFile(const std::string& name, TState state) {
    SCOPED_TRACE(name + " should be " + Describe(state));
    if (state == TState::Absent) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
        return;
    }
    if (state == TState::Folder) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(name)));
        return;
    }
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
    const std::string bytes = ReadFile(name);
    switch (state) {
        case TState::Former: EXPECT_EQ(bytes, Former()); break;
        case TState::FormerCopied: EXPECT_EQ(bytes, FormerCopied()); break;
        case TState::New: EXPECT_EQ(bytes, Page("realistic.expected.txt")); break;
        case TState::OldBackup: EXPECT_EQ(bytes, kOldBackup); break;
        case TState::Absent:
        case TState::Folder: break;
    }
}

void RunFaultCases(const std::vector<TFaultCase>& cases) {
    // The messages name files by their full path: the table was written in the folder of the
    // caller, each case runs in a folder of its own.
    const std::string tableFolder = std::filesystem::current_path().string();
    for (const TFaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        std::vector<TMessage> expected = c.messages;
        for (TMessage& message : expected) {
            for (std::size_t at = message.text.find(tableFolder); at != std::string::npos;
                 at = message.text.find(tableFolder, at + 1)) {
                message.text.replace(at, tableFolder.size(), std::filesystem::current_path().string());
            }
        }
        if (c.rateFile) WriteFile(kRateFile, Former());
        WriteFile(kBackupFile, kOldBackup);
        if (c.page != nullptr) WriteFile(kPageFile, Page(c.page));
        if (c.arrange) c.arrange();

        TRun run;
        Extract(run);
        // A message names a temporary file by its name of this run; the table by the plain one.
        std::vector<TMessage> told = run.host.messages;
        for (TMessage& message : told) message.text = WithPlainTempNames(message.text);
        EXPECT_EQ(told, expected);
        // A file that failed is what the update comes to, whatever verdict came before; the
        // first failure tells it.
        const auto failure = std::find_if(expected.begin(), expected.end(), [](const TMessage& message) {
            return message.kind == TMsgKind::Error && message != kTooFew;
        });
        if (failure != expected.end()) {
            EXPECT_EQ(run.result.outcome, TExtractOutcome::InOutError);
            EXPECT_EQ(WithPlainTempNames(run.result.text), failure->text);
        } else if (expected.empty()) {
            EXPECT_EQ(run.result.outcome, TExtractOutcome::Written);
        }
        ExpectFile(kRateFile, c.rateAfter);
        ExpectFile(kBackupFile, c.backupAfter);
        // A failed temporary file is gone.
        EXPECT_EQ(TemporariesOf(kRateFile), std::vector<std::string>());
        EXPECT_EQ(TemporariesOf(kBackupFile), std::vector<std::string>());
        ExpectWindowAgreesWithDisk(run.host, run.date, run.rates, TNumberFormat::French());
        EXPECT_EQ(run.rates.empty(), c.rateAfter == TState::Absent);
    }
}

}  // namespace testing_support
