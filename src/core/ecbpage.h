// The second source of the rates: the European Central Bank's daily reference file
// (eurofxref-daily.xml) read and written as a page in the shape of the bank's, which the page
// extraction reads as it reads the bank's own. The download scripts run it as kalvores-ecb.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalvores {

// Why a file was refused, in one line. It never quotes the file's own bytes (only a code that
// has been checked, or a line number), so that nothing of a download can pass for a marker of
// the script's output.
class TEcbError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxEcbFileSize = 64 * 1024 * 1024;  // the real file is under 2 kB

struct TEcbRate {
    std::string Code;    // three capital letters
    std::string Figure;  // as the bank writes it: "16 007,3100"
    bool operator==(const TEcbRate&) const = default;
};

struct TEcbDay {
    std::string Date;              // DD/MM/YYYY
    std::vector<TEcbRate> Rates;   // in the file's order
};

// Reads the file's bytes: one day of rates, each code once; raises TEcbError.
TEcbDay ReadEcbRates(std::string_view xml);

// The ECB's rate text ("0.86358": digits, then optionally a full stop and digits) as the bank
// writes it: rounded half up to four decimals, decimal comma, a space between thousands.
// Raises TEcbError, naming `code`, for any other text, a rate of 1e11 or more and one that
// rounds to zero.
std::string BankFigure(std::string_view rateText, std::string_view code);

// The name the bank gives the currency; the code itself for one it has no name for.
std::string BankName(std::string_view code);

// The bank's order: the currencies of its page in its order, then the codes it has no place
// for in the order given (stable).
void SortInBankOrder(std::vector<TEcbRate>& rates);

// The page: the publication date line, then the table of one row per currency, in the bank's
// order. Its only texts from the file are the checked date, codes and figures.
std::vector<std::string> EcbPageLines(const TEcbDay& day);

// All of kalvores-ecb: reads `input`, writes the page to `output` whole or not at all, and
// returns the line that tells what was converted. Raises TEcbError or TInOutError; `output` is
// then left as it was.
std::string ConvertEcbFile(const std::string& input, const std::string& output);

}  // namespace kalvores
