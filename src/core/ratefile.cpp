// The rate file reader and the table text of a rate.
#include "core/ratefile.h"

#include "core/textfile.h"

namespace kalvores {

namespace {

// The cast keeps UTF-8 bytes of 128 and up from being trimmed where char is signed and they would
// be negative.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

// Digits with at most one comma between or after them: the form the update writes.
bool IsWrittenRate(std::string_view s) {
    bool comma = false;
    std::size_t digitsBefore = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            if (!comma) ++digitsBefore;
        } else if (c == ',' && !comma && digitsBefore > 0) {
            comma = true;
        } else {
            return false;
        }
    }
    // "12" and "12," pass; ",5" and an empty text do not.
    return digitsBefore > 0;
}

std::string_view Bytes(std::string_view line, std::size_t from, std::size_t count) {
    // substr throws when `from` is past the end, so a line too short for a field gives an empty
    // one.
    if (from >= line.size()) return {};
    return line.substr(from, count);
}

}  // namespace

double ParseRateText(std::string_view rateText, TNumberFormat format) {
    if (rateText.size() < 256 && IsWrittenRate(Trim(rateText))) {
        try {
            return ParseFloat(Trim(rateText), TNumberFormat{',', '\0'});
        } catch (const TConvertError&) {
            throw TConvertError(rateText);  // too large: name the text as read
        }
    }
    return ParseFloat(rateText, format);
}

void ReadRateFile(std::string& ratesDate, TKalvores& rates, TNumberFormat format, const std::string& fileName) {
    // Cleared before the file is opened, so a failed open leaves both outputs empty.
    ratesDate.clear();
    rates.clear();
    TTextReader file(fileName);
    std::size_t count = 0;
    while (!file.Eof()) {
        const std::string_view line = file.ReadLine();
        if (line.empty()) continue;
        if (++count == 1) {
            ratesDate = line;
            continue;
        }
        // Added before its rate is parsed: when ParseRateText raises, this entry stays last in the
        // list with its code and name.
        TDevise& entry = rates.emplace_back();
        entry.Code = Bytes(line, 0, 3);
        entry.Name = Trim(Bytes(line, 4, kNameField));
        entry.Rate = ParseRateText(Bytes(line, 30, std::string_view::npos), format);
        entry.Country = CountryOf(entry.Code);
    }
    file.Close();
}

std::string FormatRate(double rate, TNumberFormat format) {
    std::string text = FormatFixed(rate, 4, format);
    // Pads to 12 characters, with the blank added below: 9.5 gives 6 + 6, 123.4 gives 4 + 8. From
    // 1000 on the thousands separator takes a place too, hence the step from 3 to 1: 2 + 10.
    const std::size_t spaces = rate < 10 ? 5 : rate < 100 ? 4 : rate < 1000 ? 3 : rate < 10000 ? 1 : 0;
    return std::string(spaces + 1, ' ') + text;
}

}  // namespace kalvores
