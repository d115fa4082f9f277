// Fuzzes the converter of the ECB's daily file: any bytes as the downloaded file. A refused
// file leaves no page and a one-line reason that holds no marker of the script's output; a
// converted one gives a page whose extraction writes a rate file that reads back, holding the
// converter's currencies in its order, with its figures.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/ecbpage.h"
#include "core/extraction.h"
#include "fuzz_support.h"
#include "core/numformat.h"
#include "core/ratefile.h"

using namespace kalvores;

namespace {

class TQuietHost final : public IExtractHost {
public:
    void ShowMessage(const std::string&, const std::string&, TMsgKind) override {}
    void ClickSortDefault() override {}
    void ShowRates(const TKalvores&, const std::string&) override {}
};

const std::string& FormerFile() {
    static const std::string bytes = fuzzing::ReadBytes(KALVORES_DIST "/kalvores.txt");
    return bytes;
}

constexpr const char* kInput = "ecb.xml";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::EnterWorkFolder();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TNumberFormat format = TNumberFormat::French();
    fuzzing::WriteBytes(kInput, bytes);
    fuzzing::WriteBytes(kRateFile, FormerFile());
    std::error_code ec;
    std::filesystem::remove(kPageFile, ec);

    std::string said;
    bool converted = false;
    try {
        said = ConvertEcbFile(kInput, kPageFile);
        converted = true;
    } catch (const TEcbError& error) {
        said = error.what();
    } catch (const std::exception& error) {
        fuzzing::Fail("not a refusal:", error.what());  // the files themselves are sound
    }
    FUZZ_CHECK(said.find('\n') == std::string::npos && said.find('\r') == std::string::npos, said);
    FUZZ_CHECK(said.find("WGET error") == std::string::npos, said);
    FUZZ_CHECK(said.find("successfully downloaded") == std::string::npos, said);
    if (!converted) {
        FUZZ_CHECK(!std::filesystem::exists(kPageFile));
        return 0;
    }

    TEcbDay day = ReadEcbRates(bytes);
    SortInBankOrder(day.Rates);
    std::string ratesDate;
    TKalvores rates;
    TQuietHost host;
    ExtractRates(ratesDate, rates, format, host);

    std::string fileDate;
    TKalvores fileRates;
    fuzzing::ReadBackRateFile(fileDate, fileRates, format);
    if (day.Rates.size() < kMinRows) {
        FUZZ_CHECK(fuzzing::ReadBytes(kRateFile) == FormerFile());
        return 0;
    }
    std::string date = day.Date;
    for (char& c : date) c = c == '/' ? '.' : c;
    FUZZ_CHECK(fileDate == date, fileDate);
    FUZZ_CHECK(fileRates.size() == std::min(day.Rates.size(), kExpectedRows));
    for (std::size_t i = 0; i < fileRates.size(); ++i) {
        FUZZ_CHECK(fileRates[i].Code == day.Rates[i].Code, fileRates[i].Code);
        const std::optional<std::string> figure = FigureOf(day.Rates[i].Figure);
        FUZZ_CHECK(figure.has_value(), day.Rates[i].Figure);
        FUZZ_CHECK(fileRates[i].Rate == ParseRateText(*figure, format), day.Rates[i].Figure);
        FUZZ_CHECK(fileRates[i].Rate > 0.0, day.Rates[i].Figure);
    }
    return 0;
}
