// Fuzzes ReadRateFile on any bytes as kalvores.txt: only an input/output or a conversion error
// may come out, and what is read keeps the layout's limits.
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "core/devise.h"
#include "fuzz_support.h"
#include "core/numformat.h"
#include "core/ratefile.h"
#include "core/textfile.h"

using namespace kalvores;

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

void CheckRead(TNumberFormat format) {
    std::string date;
    TKalvores rates;
    bool refused = false;
    try {
        ReadRateFile(date, rates, format);
    } catch (const TInOutError&) {
    } catch (const TConvertError&) {
        refused = true;
    } catch (const std::exception& error) {
        fuzzing::Fail("unexpected error", error.what());
    }
    if (refused) {
        // The refused line's entry stays last, with its code and name, no country and no rate.
        FUZZ_CHECK(!rates.empty() && rates.back().Country.empty() && rates.back().Rate == 0.0);
        rates.pop_back();
    }
    // Complete or not, the entries follow the byte layout.
    FUZZ_CHECK(rates.empty() || !date.empty());
    for (const TDevise& entry : rates) {
        FUZZ_CHECK(entry.Code.size() <= 3, entry.Code);
        FUZZ_CHECK(entry.Name.size() <= kNameField, entry.Name);
        FUZZ_CHECK(entry.Name.empty() || (!IsBlankOrControl(entry.Name.front()) && !IsBlankOrControl(entry.Name.back())),
                   entry.Name);
        FUZZ_CHECK(std::isfinite(entry.Rate));
        FUZZ_CHECK(entry.Country == CountryOf(entry.Code), entry.Country);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::EnterWorkFolder();
    fuzzing::WriteBytes(kRateFile, std::string_view(reinterpret_cast<const char*>(data), size));
    CheckRead(TNumberFormat::French());
    CheckRead(TNumberFormat::English());
    return 0;
}
