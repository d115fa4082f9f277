// The page extraction: the scan of the bank's page, the new rate file with its backup and
// restore, the verdict on the number of rows, and the reload of the window.
#include "core/extraction.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/atomicfile.h"
#include "core/ratefile.h"
#include "core/sorting.h"

namespace kalvores {

namespace {

constexpr std::string_view kDatePhrase = "Mise en ligne le";
constexpr std::size_t kDateOffset = 17;  // the phrase, then one more byte (normally a space)
constexpr std::size_t kDateLength = 10;
constexpr std::string_view kUnknownDate = "date inconnue";
constexpr std::size_t kCodeField = 3;
// The reader refuses rate texts of 256 bytes or more, and the name field may put up to 12
// blanks in front of the figure; anything near that long is no rate anyway.
constexpr std::size_t kMaxRateDigits = 240;
constexpr const char* kUnknownError = "Unknown error";

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// At most `limit` bytes, without splitting a UTF-8 character (one is at most 4 bytes long; a
// text that is no UTF-8 there is cut at `limit`).
std::string_view CutAtCharacter(std::string_view s, std::size_t limit) {
    if (s.size() <= limit) return s;
    std::size_t cut = limit;
    while (cut > 0 && cut + 3 > limit && IsContinuationByte(s[cut])) --cut;
    return s.substr(0, IsContinuationByte(s[cut]) ? limit : cut);
}

std::string FitField(std::string_view text, std::size_t width) {
    std::string field(CutAtCharacter(text, width));
    field.resize(width, ' ');
    return field;
}

// é, è, ë, ï: C3 A9, C3 A8, C3 AB, C3 AF.
bool IsWideLetterAt(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size() || static_cast<unsigned char>(s[i]) != 0xC3) return false;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    return second == 0xA9 || second == 0xA8 || second == 0xAB || second == 0xAF;
}

void CellTextInto(std::string_view line, std::string& out) {
    out.clear();
    // Where the most recent "<" stands in `out`; a ">" drops it and all behind it, which is the
    // tag. Bytes between the two never hold an earlier "<", since a later one replaces it.
    std::size_t tagStart = std::string::npos;
    for (const char c : line) {
        if (c == '<') {
            tagStart = out.size();
            out.push_back(c);
        } else if (c == '>' && tagStart != std::string::npos) {
            out.resize(tagStart);
            tagStart = std::string::npos;
        } else if (c != '#') {
            out.push_back(c);
        }
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return x == y || (IsAsciiLetter(x) && IsAsciiLetter(y) && (x | 0x20) == (y | 0x20));
           });
}

// The blank that starts `s`, by its length; 0 when none does. A figure may hold plain spaces
// and tabs, the no-break space U+00A0 and the narrow no-break space U+202F that sites put
// between thousands, and those two as HTML entities. The cell text has lost every "#", so the
// entity "&#160;" reads "&160;" there.
std::size_t BlankAt(std::string_view s) {
    if (s.front() == ' ' || s.front() == '\t') return 1;
    if (s.starts_with("\xC2\xA0")) return 2;
    if (s.starts_with("\xE2\x80\xAF")) return 3;
    if (s.front() != '&') return 0;
    if (s.starts_with("&nbsp;")) return 6;
    // The numeric forms; hexadecimal digits in either case.
    for (const std::string_view entity : {"&160;", "&xA0;", "&8239;", "&x202F;"}) {
        if (SameIgnoringCase(s.substr(0, entity.size()), entity)) return entity.size();
    }
    return 0;
}

// The rate text of a cell that holds a figure and nothing else: its digits and its decimal
// comma, without the blanks. A figure is digits, then at most one comma (digits may follow),
// with blanks anywhere. False for any other cell: a sign, an exponent, a full stop, a second
// comma, letters, an empty cell, or more digits than a rate line can hold.
bool FigureInto(std::string_view cellText, std::string& digits) {
    digits.clear();
    bool comma = false;
    while (!cellText.empty()) {
        const char c = cellText.front();
        if (IsDigit(c) || (c == ',' && !comma && !digits.empty())) {
            if (digits.size() == kMaxRateDigits) return false;
            comma = comma || c == ',';
            digits.push_back(c);
            cellText.remove_prefix(1);
        } else if (const std::size_t blank = BlankAt(cellText)) {
            cellText.remove_prefix(blank);
        } else {
            return false;
        }
    }
    return !digits.empty();
}

class TPageScan {
public:
    explicit TPageScan(TTextReader& page) : m_page(page) {}

    TScanResult Run() {
        while (!m_bodyClosed && !m_page.Eof()) {
            bool cut = false;
            const std::string_view line = m_page.ReadLine(kMaxPageLine, cut);
            if (!m_dateFound) {
                if (const std::size_t p = line.find(kDatePhrase); p != std::string_view::npos) WriteDate(line, p);
            } else if (!m_inTable) {
                m_inTable = line.find("<table") != std::string_view::npos;
            }
            if (!m_inTable) continue;
            if (line.starts_with("<tbody>")) {
                m_bodyOpen = true;
            } else if (line.starts_with("</tbody>")) {
                m_bodyClosed = true;
            }
            if (m_bodyOpen && !m_bodyClosed && line.starts_with("<tr>")) ReadRow();
        }
        return std::move(m_result);
    }

private:
    void WriteDate(std::string_view line, std::size_t p) {
        std::string date(Trim(line.substr(std::min(line.size(), p + kDateOffset)).substr(0, kDateLength)));
        std::replace(date.begin(), date.end(), '/', '.');
        // An empty date line would be skipped by the reader, which would then take the first
        // currency line for the date.
        if (date.empty()) date = kUnknownDate;
        m_result.lines.push_back(std::move(date));
        m_result.lines.emplace_back();
        m_dateFound = true;
    }

    // The cell lines up to the first other line, which ends the row whatever it holds. Past the
    // end of the page the lines are empty, so an unfinished row ends there.
    void ReadRow() {
        std::size_t cells = 0;
        bool rowCut = false;  // a cell line longer than the scan keeps
        for (;;) {
            bool cut = false;
            const std::string_view line = m_page.ReadLine(kMaxPageLine, cut);
            if (!line.starts_with("<td")) {
                // Only the last rate cell of the row counts, complete row or not: its text is
                // worked out once, here.
                if (cells >= 3) {
                    CellTextInto(m_rateCell, m_rateText);
                    m_rateUsable = !m_rateCellCut && FigureInto(m_rateText, m_rateDigits);
                }
                if (line.starts_with("</tr>")) EndRow(rowCut);
                return;
            }
            if (m_headerPending) continue;
            ++cells;
            rowCut = rowCut || cut;
            if (cells >= 3) {
                m_rateCell.assign(line);
                m_rateCellCut = cut;
            } else if (m_result.rows < kExpectedRows) {
                // Names and codes matter only while rows are still written.
                CellTextInto(line, cells == 1 ? m_nameText : m_codeText);
            }
        }
    }

    void EndRow(bool cut) {
        if (m_headerPending) {
            m_headerPending = false;
            return;
        }
        // A row whose rate cell is no figure is left out, as if the page lacked it: its rate
        // would be made up, not read. So is a row with a cell line longer than the scan keeps,
        // whose texts are not the cells' own.
        if (!m_rateUsable || cut) return;
        if (++m_result.rows > kExpectedRows) return;
        std::string line = CodeField(m_codeText);
        line += ' ';
        line += NameField(m_nameText);
        line += ' ';
        line += m_rateDigits;
        m_result.lines.push_back(std::move(line));
    }

    TTextReader& m_page;
    TScanResult m_result;
    bool m_dateFound = false;
    bool m_inTable = false;
    bool m_bodyOpen = false;
    bool m_bodyClosed = false;
    bool m_headerPending = true;
    // The cell texts are kept from one row to the next: a short row reuses the former ones.
    std::string m_nameText;
    std::string m_codeText;
    std::string m_rateCell;  // the line of the latest rate cell of the current row
    bool m_rateCellCut = false;  // that line was longer than the scan keeps
    std::string m_rateText;
    std::string m_rateDigits;
    bool m_rateUsable = false;
};

bool RateFileExists() {
    std::error_code ec;
    const bool exists = std::filesystem::exists(kRateFile, ec);
    // A file that cannot even be looked at is not a first install: the open will say why.
    return exists || ec;
}

// The worst outcome met so far, and its text.
class TOutcome {
public:
    explicit TOutcome(IExtractHost& host) : m_host(host) {}

    // A verdict on the rows, in its dialog. It counts before the dialog is shown, which may fail.
    void Verdict(TExtractOutcome outcome) {
        Meet(outcome, OutcomeText(outcome));
        const bool error = outcome == TExtractOutcome::RefusedTooFewRows;
        m_host.ShowMessage(error ? kUpdateErrorCaption : kUpdateWarningCaption, OutcomeText(outcome),
                           error ? TMsgKind::Error : TMsgKind::Warning);
    }

    // An error that ended a step of the update, in the update's error dialog; it ends with a full
    // stop as in the error report, which this path does not pass through.
    void Error(TExtractOutcome outcome, const std::string& text) noexcept {
        try {
            const std::string sentence = AsSentence(text);
            Meet(outcome, sentence);
            m_host.ShowMessage(kUpdateErrorCaption, sentence, TMsgKind::Error);
        } catch (...) {
            // Called from the update timer: nothing may escape, not even a failing dialog.
            m_result.outcome = std::max(m_result.outcome, outcome);
        }
    }

    TExtractResult Result() { return std::move(m_result); }

private:
    void Meet(TExtractOutcome outcome, std::string_view text) {
        if (outcome <= m_result.outcome) return;  // the first of two alike says what ended the update
        m_result.outcome = outcome;
        m_result.text = text;
    }

    IExtractHost& m_host;
    TExtractResult m_result;
};

// Backup, scan, then the new rate file or the restore, and the verdict. The rate file is only
// ever replaced whole: the page is judged before it is written, so a refused page never
// reaches the disk, and the restore copies the backup over it as a whole too.
void Update(TOutcome& outcome) {
    const bool hadRateFile = RateFileExists();  // none yet on a first install: no backup
    if (hadRateFile) CopyLinesAtomically(kRateFile, kBackupFile);

    TTextReader page(kPageFile);
    const TScanResult scan = ScanPage(page);
    page.Close();

    if (scan.rows < kMinRows) {
        outcome.Verdict(TExtractOutcome::RefusedTooFewRows);
        if (hadRateFile) CopyLinesAtomically(kBackupFile, kRateFile);
        return;
    }
    WriteLinesAtomically(kRateFile, scan.lines);
    if (scan.rows < kExpectedRows) {
        outcome.Verdict(TExtractOutcome::WrittenRowsMissing);
    } else if (scan.rows > kExpectedRows) {
        outcome.Verdict(TExtractOutcome::WrittenExtraRows);
    }
}

// The window shows what the rate file on disk holds, so that it always agrees with the list the
// conversions use; a file that cannot be read whole shows as an empty list.
void Reload(std::string& ratesDate, TKalvores& rates, TNumberFormat format, IExtractHost& host, TOutcome& outcome) {
    std::string failure;
    TExtractOutcome failed = TExtractOutcome::InOutError;
    rates.clear();
    ratesDate.clear();
    try {
        ReadRateFile(ratesDate, rates, format);
    } catch (const std::exception& error) {
        rates.clear();
        ratesDate.clear();
        failure = error.what();
        if (dynamic_cast<const TConvertError*>(&error) != nullptr) failed = TExtractOutcome::RateFileUnreadable;
    }
    host.ClickSortDefault();
    SortRates(kSortDefault, rates);
    host.ShowRates(rates, ratesDate);
    if (!failure.empty()) outcome.Error(failed, failure);
}

}  // namespace

std::string CellText(std::string_view line) {
    std::string text;
    CellTextInto(line, text);
    return text;
}

std::string NameField(std::string_view name) {
    std::string field = FitField(name, kNameField);
    std::size_t extra = 0;
    for (std::size_t i = 0; i + 1 < field.size(); ++i) extra += IsWideLetterAt(field, i);
    field.append(extra, ' ');
    return field;
}

std::string CodeField(std::string_view code) { return FitField(code, kCodeField); }

std::optional<std::string> FigureOf(std::string_view cellText) {
    std::string digits;
    if (!FigureInto(cellText, digits)) return std::nullopt;
    return digits;
}

std::size_t PageRows(const std::string& pageFile) {
    TTextReader page(pageFile);
    const std::size_t rows = TPageScan(page).Run().rows;
    page.Close();
    return rows;
}

TScanResult ScanPage(TTextReader& page) { return TPageScan(page).Run(); }

const char* OutcomeText(TExtractOutcome outcome) {
    switch (outcome) {
        case TExtractOutcome::WrittenRowsMissing: return kMissingRowsText;
        case TExtractOutcome::WrittenExtraRows: return kExtraRowsText;
        case TExtractOutcome::RefusedTooFewRows: return kTooFewRowsText;
        case TExtractOutcome::Written:
        case TExtractOutcome::RateFileUnreadable:
        case TExtractOutcome::InOutError: break;
    }
    return "";
}

TExtractResult ExtractRates(std::string& ratesDate, TKalvores& rates, TNumberFormat format, IExtractHost& host) {
    TOutcome outcome(host);
    try {
        rates.clear();
        ratesDate.clear();
        Update(outcome);
    } catch (const std::exception& error) {
        outcome.Error(TExtractOutcome::InOutError, error.what());
    } catch (...) {
        outcome.Error(TExtractOutcome::InOutError, kUnknownError);
    }
    try {
        Reload(ratesDate, rates, format, host, outcome);
    } catch (const std::exception& error) {
        outcome.Error(TExtractOutcome::InOutError, error.what());
    } catch (...) {
        outcome.Error(TExtractOutcome::InOutError, kUnknownError);
    }
    return outcome.Result();
}

}  // namespace kalvores
