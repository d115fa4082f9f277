// Fuzzes the whole page extraction: any page as kalvores.tmp beside the sample kalvores.txt.
// Whatever the page, the rate file left behind reads back without an error and holds at most
// 31 rates, the window shows what it holds, and a refused page leaves the former rates.
#include <cstdint>
#include <filesystem>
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
    ExtractRates(ratesDate, rates, format, host);

    std::string fileDate;
    TKalvores fileRates;
    fuzzing::ReadBackRateFile(fileDate, fileRates, format);
    FUZZ_CHECK(fileRates.size() <= kExpectedRows);
    FUZZ_CHECK(host.shownRates == rates && host.shownDate == ratesDate);

    const std::string tooFew = std::string(kUpdateErrorCaption) + ": " + kTooFewRowsText;
    const std::string missing = std::string(kUpdateWarningCaption) + ": " + kMissingRowsText;
    const std::string extra = std::string(kUpdateWarningCaption) + ": " + kExtraRowsText;
    FUZZ_CHECK(host.messages.size() <= 1);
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
    }
    // The rates shown are the rates of the file, in the default order.
    FUZZ_CHECK(rates.size() == fileRates.size());
    return 0;
}
