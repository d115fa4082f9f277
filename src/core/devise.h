// The rate data: one currency, the rate list, and the three fixed reference tables.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kalvores {

// One currency. A plain value: copying copies all four fields, the sorts exchange whole records.
struct TDevise {
    std::string Country;
    std::string Code;
    std::string Name;
    double Rate = 0.0;  // units of this currency for one euro

    bool operator==(const TDevise&) const = default;
};

// The rate list; its order is the display order.
using TKalvores = std::vector<TDevise>;

inline constexpr std::size_t kDefaultCount = 31;
inline constexpr std::size_t kMainCount = 16;

// The 31 codes in the default display order.
extern const std::array<std::string_view, kDefaultCount> DefaultCodes;
// The country of each code of DefaultCodes, position by position (stored precomposed UTF-8).
extern const std::array<std::string_view, kDefaultCount> Countries;
// The 16 principal codes, in the order of the limited selection lists.
extern const std::array<std::string_view, kMainCount> MainCodes;

inline constexpr std::string_view kUnknownCountry = "Pays inconnu";
inline constexpr std::string_view kEuroCode = "EUR";

// The country of a code: exact byte comparison with every entry of DefaultCodes.
std::string CountryOf(std::string_view code);

}  // namespace kalvores
