// The conversion (see conversion.h).
#include "core/conversion.h"

#include "core/texts.h"

#include <cmath>

namespace kalvores {

namespace {
// Turns an amount typed as text into a result text by way of the euro. Convert parses the text,
// has RateOf vet both rates, computes, and passes the figure to FormatAmount. A refusal goes
// through the caller's messages and returns an empty string, while equal codes only bring a
// warning.
constexpr const char* kInvalidData = kInvalidDataCaption;

// 1 for the euro, else the rate of the list; none when the list lacks a usable rate.
std::optional<double> RateOf(std::string_view code, const TKalvores& rates) {
    if (code == kEuroCode) return 1.0;
    const std::optional<double> rate = FindRate(code, rates);
    // The rate may become a divisor, so a zero, negative or non-finite one counts as missing.
    if (!rate || !std::isfinite(*rate) || *rate <= 0) return std::nullopt;
    return rate;
}
}  // namespace

std::optional<double> FindRate(std::string_view code, const TKalvores& rates) {
    std::optional<double> rate;
    for (const TDevise& entry : rates) {
        if (entry.Code == code) rate = entry.Rate;
    }
    return rate;
}

std::string FormatAmount(double value, TNumberFormat format) {
    std::string text = FormatFixed(value, 2, format);
    // Only zeros and separators after the sign mean a rounded zero: "-0,00" becomes "0,00", while
    // "-0,01" keeps its sign.
    if (!text.empty() && text.front() == '-' &&
        text.find_first_not_of(std::string("0") + format.Decimal + format.Thousands, 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string Convert(std::string_view amountText, std::string_view fromCode, std::string_view toCode,
                    const TKalvores& rates, TNumberFormat format, IMessages& messages) {
    // Empty text counts as zero and meets the refusal below instead of ParseFloat's error.
    const double amount = amountText.empty() ? 0.0 : ParseFloat(amountText, format);
    if (amount == 0) {
        messages.ShowMessage(kInvalidData, kNoAmountText, TMsgKind::Error);
        return {};
    }
    double result = amount;
    // Equal codes leave the amount as it is and need no rate in the list.
    if (fromCode == toCode) {
        messages.ShowMessage(kInvalidData,
                             kSameCurrencyLead + std::string(fromCode) + " en " + std::string(toCode) + "!",
                             TMsgKind::Warning);
    } else {
        for (std::string_view code : {fromCode, toCode}) {
            if (!RateOf(code, rates)) {
                messages.ShowMessage(kInvalidData,
                                     kNoRateLead + std::string(code) + "!",
                                     TMsgKind::Error);
                return {};
            }
        }
        // 100 at a source rate of 1.25 is 80 euros; at a target rate of 0.8 that gives 64.
        result = (1 / *RateOf(fromCode, rates)) * amount * *RateOf(toCode, rates);
        if (!std::isfinite(result)) {
            messages.ShowMessage(kInvalidData, kTooLargeText,
                                 TMsgKind::Error);
            return {};
        }
    }
    return FormatAmount(result, format);
}

}  // namespace kalvores
