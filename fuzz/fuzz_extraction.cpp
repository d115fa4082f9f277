// Fuzzes the whole page extraction: any page as kalvores.tmp beside the sample kalvores.txt.
// Whatever the page, the rate file left behind reads back without an error and holds at most
// 31 rates, the window shows what it holds, a refused page leaves the former rates, and every
// rate written is the figure of one of the page's rate cells, never one made up from a cell.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/devise.h"
#include "core/extraction.h"
#include "fuzz_support.h"
#include "core/numformat.h"
#include "core/ratefile.h"

using namespace kalvores;

namespace {

class TRecordingHost final : public IExtractHost {
public:
    void ShowMessage(const std::string& caption, const std::string& text, TMsgKind) override {
        messages.push_back(caption + ": " + text);
    }
    void ClickSortDefault() override {}
    void ShowRates(const TKalvores& rates, const std::string& ratesDate) override {
        shownRates = rates;
        shownDate = ratesDate;
    }

    std::vector<std::string> messages;
    TKalvores shownRates;
    std::string shownDate;
};

// The figures of the page's cell lines, worked out here on their own and more loosely than the
// extraction does: the cell text with every blank removed, when digits and at most one comma
// after a digit are all that is left.
std::set<std::string> PageFigures(std::string_view page) {
    page = page.substr(0, page.find('\x1A'));
    std::set<std::string> figures;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(page.find_first_of("\r\n", start), page.size());
        const std::string_view line = page.substr(start, end - start);
        if (line.starts_with("<td")) {
            std::string text = CellText(line);
            std::transform(text.begin(), text.end(), text.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; });
            for (const std::string_view blank : {"&nbsp;", "&160;", "&xa0;", "&8239;", "&x202f;", "\xC2\xA0",
                                                  "\xE2\x80\xAF", " ", "\t"}) {
                for (std::size_t at = text.find(blank); at != std::string::npos; at = text.find(blank, at)) {
                    text.erase(at, blank.size());
                }
            }
            if (!text.empty() && text.front() != ',' && text.find_first_not_of("0123456789,") == std::string::npos &&
                std::count(text.begin(), text.end(), ',') <= 1) {
                figures.insert(text);
            }
        }
        if (end == page.size()) break;
        start = end + 1;
    }
    return figures;
}

// The rate texts of the rate file's currency lines: what follows the last blank of each.
std::vector<std::string> WrittenRates(const std::string& file) {
    std::vector<std::string> rates;
    std::size_t start = 0;
    for (std::size_t line = 0;; ++line) {
        const std::size_t end = file.find("\r\n", start);
        if (end == std::string::npos) break;
        if (line >= 2) {
            const std::string text = file.substr(start, end - start);
            rates.push_back(text.substr(text.rfind(' ') + 1));
        }
        start = end + 2;
    }
    return rates;
}

const std::string& FormerFile() {
    static const std::string bytes = fuzzing::ReadBytes(KALVORES_DIST "/kalvores.txt");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::EnterWorkFolder();
    const TNumberFormat format = TNumberFormat::French();
    fuzzing::WriteBytes(kRateFile, FormerFile());
    std::error_code ec;
    std::filesystem::remove(kBackupFile, ec);
    fuzzing::WriteBytes(kPageFile, std::string_view(reinterpret_cast<const char*>(data), size));

    std::string ratesDate = "former";
    TKalvores rates(1);
    TRecordingHost host;
    const TExtractResult result = ExtractRates(ratesDate, rates, format, host);

    std::string fileDate;
    TKalvores fileRates;
    fuzzing::ReadBackRateFile(fileDate, fileRates, format);
    FUZZ_CHECK(fileRates.size() <= kExpectedRows);
    FUZZ_CHECK(host.shownRates == rates && host.shownDate == ratesDate);

    const std::string tooFew = std::string(kUpdateErrorCaption) + ": " + kTooFewRowsText;
    const std::string missing = std::string(kUpdateWarningCaption) + ": " + kMissingRowsText;
    const std::string extra = std::string(kUpdateWarningCaption) + ": " + kExtraRowsText;
    FUZZ_CHECK(host.messages.size() <= 1);
    // The outcome is the dialog's: none for a full success.
    FUZZ_CHECK(host.messages.empty() == (result.outcome == TExtractOutcome::Written));
    FUZZ_CHECK(host.messages.empty() || host.messages[0].ends_with(": " + result.text), result.text);
    for (const std::string& message : host.messages) {
        FUZZ_CHECK(message == tooFew || message == missing || message == extra, message);
    }
    if (!host.messages.empty() && host.messages[0] == tooFew) {
        // Refused: the former rates are back, line for line.
        FUZZ_CHECK(fuzzing::ReadBytes(kRateFile) == FormerFile());
    } else {
        // A new file, with a date line (never blank: the reader would skip it) and every row.
        FUZZ_CHECK(fileRates.size() >= kMinRows);
        FUZZ_CHECK(!fileDate.empty());
        const std::set<std::string> figures =
            PageFigures(std::string_view(reinterpret_cast<const char*>(data), size));
        const std::vector<std::string> written = WrittenRates(fuzzing::ReadBytes(kRateFile));
        FUZZ_CHECK(written.size() == fileRates.size());
        for (const std::string& rate : written) FUZZ_CHECK(figures.contains(rate), rate);
    }
    // The rates shown are the rates of the file, in the default order.
    FUZZ_CHECK(rates.size() == fileRates.size());
    return 0;
}
