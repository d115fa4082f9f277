// The conversion of an amount between two currencies through the euro.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/devise.h"
#include "core/messages.h"
#include "core/numformat.h"

namespace kalvores {

// The rate of `code` in `rates`: the last entry with that exact code wins; none when absent.
std::optional<double> FindRate(std::string_view code, const TKalvores& rates);

// The text for the result box, empty when the conversion is refused (the reason then went
// through `messages`). A text that is not a number raises TConvertError.
std::string Convert(std::string_view amountText, std::string_view fromCode, std::string_view toCode,
                    const TKalvores& rates, TNumberFormat format, IMessages& messages);

// Two decimals with grouping; a result that rounds to zero shows without a minus sign.
std::string FormatAmount(double value, TNumberFormat format);

}  // namespace kalvores
