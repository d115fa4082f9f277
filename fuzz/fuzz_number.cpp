// Fuzzes the number reader: ParseFloat and ParseRateText under French, English and arbitrary
// separators, and the mapping of the settings' separators. The first byte picks the format.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "core/numformat.h"
#include "core/ratefile.h"

using namespace kalvores;

namespace {

void CheckRefusal(const TConvertError& error, std::string_view text) {
    std::string expected = "\"" + std::string(text) + "\" is an invalid float";
    expected.resize(std::min(expected.size(), expected.find('\0')));  // what() ends at a zero byte
    FUZZ_CHECK(error.what() == expected, error.what());
}

void CheckRead(std::string_view text, TNumberFormat format) {
    try {
        const double value = ParseFloat(text, format);
        FUZZ_CHECK(std::isfinite(value), text);
        FUZZ_CHECK(text.size() < 256, text);
        if (format.Thousands != format.Decimal) FUZZ_CHECK(text.find(format.Thousands) == std::string_view::npos, text);
        if (format.Decimal != '.') FUZZ_CHECK(text.find('.') == std::string_view::npos, text);
        // Whatever was read can be shown.
        const std::string shown = FormatRate(value, format);
        FUZZ_CHECK(!shown.empty(), text);
    } catch (const TConvertError& error) {
        CheckRefusal(error, text);
    }
    try {
        const double value = ParseRateText(text, format);
        FUZZ_CHECK(std::isfinite(value), text);
    } catch (const TConvertError& error) {
        CheckRefusal(error, text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned pick = static_cast<unsigned char>(input[0]);
    std::string_view text = input.substr(1);

    TNumberFormat format;
    switch (pick % 4) {
        case 0: format = TNumberFormat::French(); break;
        case 1: format = TNumberFormat::English(); break;
        case 2:
            // Two separators as the settings could give them, mapped to ASCII.
            if (text.size() < 2) return 0;
            format = FormatFromSettings(text.substr(0, 1), text.substr(1, 1));
            text.remove_prefix(2);
            break;
        default: format = TNumberFormat{',', ','}; break;
    }
    CheckRead(text, format);

    // The settings' texts, however odd, give ASCII separators.
    const std::size_t half = text.size() / 2;
    const TNumberFormat mapped = FormatFromSettings(text.substr(0, half), text.substr(half));
    FUZZ_CHECK(static_cast<unsigned char>(mapped.Decimal) < 0x80 && static_cast<unsigned char>(mapped.Thousands) < 0x80);
    return 0;
}
