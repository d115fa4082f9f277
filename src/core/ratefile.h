// The rate file kalvores.txt: its reader and the table text of a rate.
#pragma once

#include <string>
#include <string_view>

#include "core/devise.h"
#include "core/numformat.h"

namespace kalvores {

inline constexpr const char* kRateFile = "kalvores.txt";
inline constexpr const char* kBackupFile = "kalvores.bak";
inline constexpr const char* kPageFile = "kalvores.tmp";

// Byte layout of a currency line: code in bytes 1-3, name in 5-29, rate text from 31 on.
inline constexpr std::size_t kNameField = 25;

// The rate of a currency line. The update writes digits with a decimal comma; that form is read
// the same under any settings, so that the file the program writes always reads back. Any other
// text follows the reading rule of `format`.
double ParseRateText(std::string_view rateText, TNumberFormat format);

// Empties both outputs, then fills them from `fileName` in file order. Raises TInOutError or
// TConvertError; what was read before the failure stays in the outputs.
void ReadRateFile(std::string& ratesDate, TKalvores& rates, TNumberFormat format,
                  const std::string& fileName = kRateFile);

// The table text of a rate: four decimals, grouping, and leading blanks that right-align it.
std::string FormatRate(double rate, TNumberFormat format);

}  // namespace kalvores
