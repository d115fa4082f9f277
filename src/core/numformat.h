// The number format: the two separators taken from the user's regional settings, the rule for
// reading a number, and fixed-point text with grouping. The format is always passed in.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kalvores {

struct TNumberFormat {
    char Decimal = '.';
    char Thousands = ',';

    static constexpr TNumberFormat French() { return {',', ' '}; }
    static constexpr TNumberFormat English() { return {'.', ','}; }
    bool operator==(const TNumberFormat&) const = default;
};

// A text that is not a number: the message is the text in double quotes and " is an invalid float".
class TConvertError final : public std::runtime_error {
public:
    explicit TConvertError(std::string_view text);
};

// One separator as the settings give it (UTF-8, empty when the setting is missing), mapped to the
// one ASCII character that the program uses; `fallback` for a missing or unmapped setting.
char MapSeparator(std::string_view setting, char fallback);
// Both separators from the settings' texts.
TNumberFormat FormatFromSettings(std::string_view decimalSetting, std::string_view thousandsSetting);

// Reads a number by the reading rule; raises TConvertError with `text` as given.
double ParseFloat(std::string_view text, TNumberFormat format);

// Fixed point with `decimals` digits after the separator, rounded, never in exponent form, with
// the thousands separator between groups of three integer digits (none right after a minus sign).
std::string FormatFixed(double value, int decimals, TNumberFormat format);

}  // namespace kalvores
