// The number format (see numformat.h).
#include "core/numformat.h"

#include <charconv>
#include <cmath>

namespace kalvores {

namespace {

// Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) about a literal put in front of a
// string with +.
std::string InvalidFloatMessage(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 22);
    message += '"';
    message += text;
    message += "\" is an invalid float";
    return message;
}

// The first code point of a UTF-8 text; -1 when the text is empty or malformed.
long FirstCodePoint(std::string_view s) {
    if (s.empty()) return -1;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0 || s.size() < static_cast<std::size_t>(extra) + 1) return -1;
    long cp = b0 & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number: optional sign, digits with an optional fraction (one digit at least),
// optional exponent.
bool IsPlainNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

TConvertError::TConvertError(std::string_view text) : std::runtime_error(InvalidFloatMessage(text)) {}

char MapSeparator(std::string_view setting, char fallback) {
    const long cp = FirstCodePoint(setting);
    if (cp < 0) return fallback;
    if (cp < 0x80) return static_cast<char>(cp);
    switch (cp) {
        case 0x00A0:  // no-break space
        case 0x2002:  // en space
        case 0x2003:  // em space
        case 0x2009:  // thin space
        case 0x202F:  // narrow no-break space
            return ' ';
        case 0x00B7:  // middle dot
            return '.';
        case 0x066B:  // Arabic decimal separator
            return ',';
        case 0x066C:  // Arabic thousands separator
        case 0x02D9:  // dot above
        case 0x2396:  // decimal separator key symbol
            return '\'';
        case 0x2014:  // em dash
            return '-';
        default:
            return fallback;
    }
}

TNumberFormat FormatFromSettings(std::string_view decimalSetting, std::string_view thousandsSetting) {
    const TNumberFormat defaults;
    return {MapSeparator(decimalSetting, defaults.Decimal), MapSeparator(thousandsSetting, defaults.Thousands)};
}

double ParseFloat(std::string_view text, TNumberFormat format) {
    if (text.size() >= 256) throw TConvertError(text);
    if (format.Thousands != format.Decimal && text.find(format.Thousands) != std::string_view::npos) {
        throw TConvertError(text);
    }
    if (format.Decimal != '.' && text.find('.') != std::string_view::npos) throw TConvertError(text);

    std::string s(text);
    if (const auto at = s.find(format.Decimal); at != std::string::npos) s[at] = '.';
    std::size_t first = 0, last = s.size();
    while (first < last && IsBlankOrControl(s[first])) ++first;
    while (last > first && IsBlankOrControl(s[last - 1])) --last;
    std::string_view number(s.data() + first, last - first);
    if (!IsPlainNumber(number)) throw TConvertError(text);

    // from_chars takes no plus sign and always reads the C form.
    bool negative = false;
    if (number.front() == '+' || number.front() == '-') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to be told from zero reads as zero; too large is refused.
        std::size_t mantissaEnd = number.find_first_of("eE");
        const std::string_view mantissa = number.substr(0, mantissaEnd);
        const bool allZero = mantissa.find_first_not_of("0.") == std::string_view::npos;
        const bool negativeExponent = mantissaEnd != std::string_view::npos &&
                                      mantissaEnd + 1 < number.size() && number[mantissaEnd + 1] == '-';
        if (!allZero && !negativeExponent) throw TConvertError(text);
        value = 0.0;
    } else if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        throw TConvertError(text);
    }
    return negative ? -value : value;
}

std::string FormatFixed(double value, int decimals, TNumberFormat format) {
    // Fixed notation never uses an exponent and keeps every integer digit; to_chars, unlike
    // printf, ignores the process locale, which Qt sets from the environment.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    const std::string_view plain(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);

    const std::size_t signLength = (!plain.empty() && plain.front() == '-') ? 1 : 0;
    const std::size_t point = plain.find('.');
    const std::size_t intEnd = point == std::string_view::npos ? plain.size() : point;
    const std::size_t intDigits = intEnd - signLength;

    std::string out;
    out.reserve(plain.size() + intDigits / 3 + 1);
    out.append(plain.substr(0, signLength));
    for (std::size_t i = 0; i < intDigits; ++i) {
        if (i > 0 && (intDigits - i) % 3 == 0) out.push_back(format.Thousands);
        out.push_back(plain[signLength + i]);
    }
    if (point != std::string_view::npos) {
        out.push_back(format.Decimal);
        out.append(plain.substr(point + 1));
    }
    return out;
}

}  // namespace kalvores
