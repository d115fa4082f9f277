// The page extraction: the downloaded bank page kalvores.tmp becomes the new rate file
// kalvores.txt, after a backup kalvores.bak; too few rows bring the former file back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/devise.h"
#include "core/messages.h"
#include "core/numformat.h"
#include "core/textfile.h"
#include "core/texts.h"

namespace kalvores {

// What the extraction asks of the main window, besides its dialogs.
class IExtractHost : public IMessages {
public:
    // The user's click on the sort item "Défaut" (does nothing when it is already checked).
    virtual void ClickSortDefault() = 0;
    // Rewrites the title and tables, then refills the selection lists, from the list and date.
    virtual void ShowRates(const TKalvores& rates, const std::string& ratesDate) = 0;
};

// The scan keeps this much of a page's line and reads past the rest, so that a page costs
// bounded memory whatever its line lengths. A line of the bank's page is well under 1 kB and the
// whole page about 100 kB; a row with a cell line this long is left out.
inline constexpr std::size_t kMaxPageLine = 64 * 1024;

inline constexpr std::size_t kMinRows = 16;     // fewer: the page is refused
inline constexpr std::size_t kExpectedRows = 31;  // also the most rows written

// The text of a cell line: every complete tag (a "<", the next ">", and what lies between)
// removed, then every "#"; nothing trimmed.
std::string CellText(std::string_view line);
// The name as a rate line holds it: cut to 25 bytes at a character boundary, padded with blanks
// to 25 bytes, then one more blank for each é, è, ë or ï, so that it looks 25 characters wide.
std::string NameField(std::string_view name);
// The code as a rate line holds it: exactly 3 bytes (cut at a character boundary, padded with
// blanks), so that the name and the rate stay where the reader takes them.
std::string CodeField(std::string_view code);
// The rate text of a cell text that is a figure: its digits and decimal comma, so "1 234,5678"
// gives "1234,5678". A figure holds nothing but digits, at most one comma after a digit, and
// blanks (spaces, tabs, no-break and narrow no-break spaces, also as HTML entities); any other
// text ("1e308", "-1,1442", "0.8765", "1,2,3", "", letters) gives nothing.
std::optional<std::string> FigureOf(std::string_view cellText);

// The date line, the empty line and the rate lines (at most 31) of a page, in file order.
struct TScanResult {
    std::vector<std::string> lines;
    std::size_t rows = 0;  // complete data rows whose rate cell is a figure, also those beyond 31
};

// Scans the page line by line to its end or to the line that closes the table body.
TScanResult ScanPage(TTextReader& page);

// The count of rows that the update would find in a downloaded page: the scan's own. The
// download scripts ask it before they take the bank's page, and take it only with at least
// kMinRows, so that a page the update would refuse brings the ECB's file instead.
std::size_t PageRows(const std::string& pageFile);

// What an extraction came to, from the best to the worst.
enum class TExtractOutcome {
    Written,             // the new rate file, with all 31 rows
    WrittenRowsMissing,  // written with 16 to 30 rows
    WrittenExtraRows,    // written with the first 31 of more rows
    RefusedTooFewRows,   // fewer than 16 rows: the former rate file is back
    RateFileUnreadable,  // the rate file read back at the end is no rate file (a conversion error)
    InOutError,          // a file could not be opened, read or written
};

// The worst outcome of an extraction and the French text that its dialog gave (empty for
// Written). An extraction that meets two (too few rows, then a failing restore) tells the worse.
struct TExtractResult {
    TExtractOutcome outcome = TExtractOutcome::Written;
    std::string text;
};

// The text of the verdict on the rows (the dialog's text); empty for the other outcomes, whose
// text is the error's own.
const char* OutcomeText(TExtractOutcome outcome);

// Runs the whole extraction in the current folder and ends with the reload: `ratesDate` and
// `rates` (the window's fields) are filled again from the rate file on disk and shown in the
// default order. Every verdict and failure is shown through `host`, in this order, and the
// worst is returned; nothing is raised.
TExtractResult ExtractRates(std::string& ratesDate, TKalvores& rates, TNumberFormat format, IExtractHost& host);

}  // namespace kalvores
