// The four display orders of the rate list.
#pragma once

#include <string>

#include "core/devise.h"

namespace kalvores {

inline constexpr const char* kSortDefault = "default";
inline constexpr const char* kSortDevise = "devise";
inline constexpr const char* kSortCurrency = "currency";
inline constexpr const char* kSortCountry = "country";

// Reorders `list` in place: "default" follows DefaultCodes step by step; "devise", "currency" and
// "country" are an exchange sort on Code, Name or Country in plain unsigned byte order (equal keys
// do not keep their order). Any other key leaves the list as it is.
void SortRates(std::string key, TKalvores& list);

}  // namespace kalvores
