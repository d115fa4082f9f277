// The ECB's daily file turned into a page of the bank's shape (see ecbpage.h): a small XML
// reader, tolerant of the file's layout and strict on what it says, and the page writer.
#include "core/ecbpage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <set>

#include "core/atomicfile.h"
#include "core/numformat.h"
#include "platform/osfile.h"
#include "core/textfile.h"

namespace kalvores {

namespace {

struct TBankCurrency {
    std::string_view Code;
    std::string_view Name;
};

// The currencies of the bank's page in its order, named as it names them; then those the ECB
// has published since, which the page lacked.
constexpr std::array<TBankCurrency, 32> kBankCurrencies = {{
    {"USD", "Dollar des Etats-Unis"},  {"JPY", "Yen japonais"},
    {"DKK", "Couronne danoise"},       {"GBP", "Livre sterling"},
    {"SEK", "Couronne suédoise"},      {"CHF", "Franc suisse"},
    {"NOK", "Couronne norvégienne"},   {"BGN", "Lev bulgare"},
    {"CZK", "Couronne tchèque"},       {"HUF", "Forint hongrois"},
    {"PLN", "Zloty polonais"},         {"RON", "Nouveau leu roumain"},
    {"TRY", "Nouvelle livre turque"},  {"HRK", "Kuna croate"},
    {"RUB", "Rouble russe"},           {"AUD", "Dollar australien"},
    {"BRL", "Real brésilien"},         {"CAD", "Dollar canadien"},
    {"CNY", "Yuan renminbi chinois"},  {"HKD", "Dollar de Hong Kong"},
    {"IDR", "Roupie indonésienne"},    {"ILS", "Nouveau sheqel israëlien"},
    {"INR", "Roupie indienne"},        {"KRW", "Won coréen"},
    {"MXN", "Peso mexicain"},          {"MYR", "Ringgit malaisien"},
    {"NZD", "Dollar néo-zélandais"},   {"PHP", "Peso philippin"},
    {"SGD", "Dollar de Singapour"},    {"THB", "Baht thaïlandais"},
    {"ZAR", "Rand sud-africain"},      {"ISK", "Couronne islandaise"},
}};

constexpr std::size_t kMaxWholeDigits = 11;  // below 1e11 the four decimals stay exact in a double
constexpr int kDecimals = 4;
constexpr std::size_t kMaxDepth = 64;        // the real file nests 4 deep
constexpr std::string_view kEuro = "EUR";

// The position of a code in the bank's order; the table's size for a code it lacks.
std::size_t BankRank(std::string_view code) {
    for (std::size_t i = 0; i < kBankCurrencies.size(); ++i) {
        if (kBankCurrencies[i].Code == code) return i;
    }
    return kBankCurrencies.size();
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AllDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), IsDigit); }

// Ends a name in a tag: a blank, the tag's end, or a character no name holds.
bool EndsName(char c) {
    return IsXmlSpace(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == '\'' || c == '"';
}

bool IsCode(std::string_view s) {
    return s.size() == 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The name without its namespace prefix: the ECB's file puts its elements in a default
// namespace, which another writer may give a prefix.
std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

int Number(std::string_view digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

int DaysInMonth(int month, int year) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// "2019-03-05" as the bank writes it: "05/03/2019".
std::string BankDate(std::string_view iso) {
    const bool shaped = iso.size() == 10 && iso[4] == '-' && iso[7] == '-' && AllDigits(iso.substr(0, 4)) &&
                        AllDigits(iso.substr(5, 2)) && AllDigits(iso.substr(8, 2));
    const int month = shaped ? Number(iso.substr(5, 2)) : 0;
    const int day = shaped ? Number(iso.substr(8, 2)) : 0;
    if (!shaped || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, Number(iso.substr(0, 4)))) {
        throw TEcbError("the date of the rates is not a date of the form YYYY-MM-DD.");
    }
    std::string date;
    date.append(iso.substr(8, 2)).append("/").append(iso.substr(5, 2)).append("/").append(iso.substr(0, 4));
    return date;
}

struct TAttribute {
    std::string_view Name;
    std::string_view Value;
};

// What an open element is to the rates.
enum class TKind { Other, Cube, DayCube, RateCube };

// One pass over the bytes. Tags, attributes in either order and either quote, comments,
// processing instructions (the XML declaration) and blanks anywhere between are taken as XML
// allows; the file must be whole and well-formed, and its Cubes must say exactly one day.
class TEcbReader {
public:
    explicit TEcbReader(std::string_view xml) : m_xml(xml) {}

    TEcbDay Run() {
        if (m_xml.empty()) throw TEcbError("the file is empty.");
        if (m_xml.starts_with("\xEF\xBB\xBF")) m_pos = 3;  // a byte-order mark
        while (m_pos < m_xml.size()) {
            const std::size_t next = std::min(m_xml.find('<', m_pos), m_xml.size());
            if (m_open.empty()) CheckOutsideText(m_pos, next);
            m_pos = next;
            if (m_pos < m_xml.size()) ReadMarkup();
        }
        if (!m_open.empty()) {
            throw TEcbError("the file ends before its elements are closed (an incomplete download?).");
        }
        if (!m_rootSeen) throw TEcbError("the file holds no XML element.");
        if (m_day.Date.empty()) throw TEcbError("the file holds no date (no Cube with a time).");
        if (m_day.Rates.empty()) throw TEcbError("the file holds no currency.");
        return std::move(m_day);
    }

private:
    std::string Where(std::size_t at) const {
        return " (line " + std::to_string(1 + std::count(m_xml.begin(), m_xml.begin() + at, '\n')) + ").";
    }
    [[noreturn]] void Malformed(std::string_view what, std::size_t at) const {
        throw TEcbError("the file is not well-formed XML: " + std::string(what) + Where(at));
    }
    [[noreturn]] void Refuse(const std::string& what, std::size_t at) const { throw TEcbError(what + Where(at)); }

    // Before and after the root element only blanks, comments and processing instructions.
    void CheckOutsideText(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to; ++i) {
            if (!IsXmlSpace(m_xml[i])) Malformed("text outside the elements", i);
        }
    }

    bool At(std::string_view s) const { return m_xml.substr(m_pos).starts_with(s); }

    void SkipPast(std::string_view end, std::string_view what) {
        const std::size_t found = m_xml.find(end, m_pos);
        if (found == std::string_view::npos) Malformed(what, m_pos);
        m_pos = found + end.size();
    }

    void SkipSpaces() {
        while (m_pos < m_xml.size() && IsXmlSpace(m_xml[m_pos])) ++m_pos;
    }

    std::string_view ReadName() {
        const std::size_t start = m_pos;
        while (m_pos < m_xml.size() && !EndsName(m_xml[m_pos])) ++m_pos;
        return m_xml.substr(start, m_pos - start);
    }

    void ReadMarkup() {
        const std::size_t start = m_pos;
        if (At("<?")) {
            SkipPast("?>", "a processing instruction that is not closed");
        } else if (At("<!--")) {
            SkipPast("-->", "a comment that is not closed");
        } else if (At("<![CDATA[")) {
            if (m_open.empty()) Malformed("character data outside the elements", start);
            SkipPast("]]>", "character data that is not closed");
        } else if (At("<!")) {
            // A document type could declare entities; the ECB's file has none.
            Refuse("the file holds a declaration (\"<!\") that the ECB's file does not", start);
        } else if (At("</")) {
            ReadEndTag(start);
        } else {
            ReadStartTag(start);
        }
    }

    void ReadEndTag(std::size_t start) {
        m_pos += 2;
        const std::string_view name = ReadName();
        SkipSpaces();
        if (m_pos >= m_xml.size() || m_xml[m_pos] != '>') Malformed("an end tag that is not closed", start);
        ++m_pos;
        if (m_open.empty()) Malformed("an end tag without a start tag", start);
        if (m_open.back() != name) Malformed("an end tag that does not match its start tag", start);
        m_open.pop_back();
        m_kinds.pop_back();
    }

    void ReadStartTag(std::size_t start) {
        ++m_pos;
        const std::string_view name = ReadName();
        if (name.empty()) Malformed("a \"<\" that starts no tag", start);
        if (m_open.empty() && m_rootSeen) Malformed("a second root element", start);
        m_attributes.clear();
        bool empty = false;
        for (;;) {
            SkipSpaces();
            if (m_pos >= m_xml.size() || m_xml[m_pos] == '<') Malformed("a tag that is not closed", start);
            if (m_xml[m_pos] == '>') {
                ++m_pos;
                break;
            }
            if (At("/>")) {
                m_pos += 2;
                empty = true;
                break;
            }
            ReadAttribute(start);
        }
        m_rootSeen = true;
        const TKind kind = LocalName(name) == "Cube" ? OnCube(start) : TKind::Other;
        if (empty) return;
        if (m_open.size() >= kMaxDepth) Refuse("the file's elements are nested more than 64 deep", start);
        m_open.push_back(name);
        m_kinds.push_back(kind);
    }

    void ReadAttribute(std::size_t start) {
        const std::string_view name = ReadName();
        if (name.empty()) Malformed("an unexpected character in a tag", m_pos);
        SkipSpaces();
        if (m_pos >= m_xml.size() || m_xml[m_pos] != '=') Malformed("an attribute without a value", start);
        ++m_pos;
        SkipSpaces();
        const char quote = m_pos < m_xml.size() ? m_xml[m_pos] : '\0';
        if (quote != '\'' && quote != '"') Malformed("an attribute value without quotes", start);
        const std::size_t end = m_xml.find(quote, m_pos + 1);
        if (end == std::string_view::npos) Malformed("an attribute value that is not closed", start);
        const std::string_view value = m_xml.substr(m_pos + 1, end - m_pos - 1);
        if (value.find('<') != std::string_view::npos) Malformed("a \"<\" in an attribute value", start);
        for (const TAttribute& a : m_attributes) {
            if (a.Name == name) Malformed("an attribute given twice", start);
        }
        m_attributes.push_back({name, value});
        m_pos = end + 1;
    }

    const std::string_view* Attribute(std::string_view name) const {
        for (const TAttribute& a : m_attributes) {
            if (a.Name == name) return &a.Value;
        }
        return nullptr;
    }

    // The nearest open Cube's kind; Other outside every Cube.
    TKind EnclosingCube() const {
        for (auto it = m_kinds.rbegin(); it != m_kinds.rend(); ++it) {
            if (*it != TKind::Other) return *it;
        }
        return TKind::Other;
    }

    TKind OnCube(std::size_t start) {
        const std::string_view* time = Attribute("time");
        const std::string_view* currency = Attribute("currency");
        const std::string_view* rate = Attribute("rate");
        const TKind around = EnclosingCube();
        if (around == TKind::RateCube) Refuse("a Cube inside a currency's Cube", start);
        if (time != nullptr) {
            if (currency != nullptr || rate != nullptr) Refuse("a Cube holds both a date and a rate", start);
            if (!m_day.Date.empty()) Refuse("the file holds the rates of more than one day", start);
            m_day.Date = BankDate(*time);
            return TKind::DayCube;
        }
        if (currency == nullptr && rate == nullptr) return TKind::Cube;
        if (currency == nullptr) Refuse("a rate without a currency", start);
        if (rate == nullptr) Refuse("a currency without a rate", start);
        if (around != TKind::DayCube) Refuse("a rate outside the Cube of a day", start);
        if (!IsCode(*currency)) Refuse("a currency code is not three capital letters", start);
        if (*currency == kEuro) Refuse("the file gives a rate for the euro itself", start);
        const std::string code(*currency);
        if (!m_codes.insert(code).second) Refuse(code + " is given twice", start);
        m_day.Rates.push_back({code, BankFigure(*rate, code)});
        return TKind::RateCube;
    }

    std::string_view m_xml;
    std::size_t m_pos = 0;
    std::vector<std::string_view> m_open;  // the names of the open elements, innermost last
    std::vector<TKind> m_kinds;            // their kinds, alongside
    std::vector<TAttribute> m_attributes;  // of the tag being read
    bool m_rootSeen = false;
    TEcbDay m_day;
    std::set<std::string> m_codes;
};

// The whole file; larger than any ECB file could be is refused before it fills the memory.
std::string ReadFileBytes(const std::string& fileName) {
    struct TCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    errno = 0;
    const std::unique_ptr<std::FILE, TCloser> file(OpenFile(fileName, "rb"));
    if (!file) RaiseInOutError("open", fileName, errno);
    std::string bytes;
    std::array<char, 65536> buffer;
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (got == 0) {
            if (std::ferror(file.get())) RaiseInOutError("read", fileName, errno);
            return bytes;
        }
        if (bytes.size() + got > kMaxEcbFileSize) throw TEcbError("the file is larger than 64 MB.");
        bytes.append(buffer.data(), got);
    }
}

}  // namespace

TEcbDay ReadEcbRates(std::string_view xml) { return TEcbReader(xml).Run(); }

std::string BankFigure(std::string_view rateText, std::string_view code) {
    const std::string who(code);
    const std::size_t point = rateText.find('.');
    std::string_view whole = rateText.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : rateText.substr(point + 1);
    if (whole.empty() || !AllDigits(whole) || (point != std::string_view::npos && (fraction.empty() || !AllDigits(fraction)))) {
        throw TEcbError("the rate of " + who + " is not a positive decimal number.");
    }
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);

    // Rounded on the decimal text, not on the nearest double: 126.80005 gives 126,8001.
    std::string digits(whole);
    digits.append(fraction.substr(0, kDecimals));
    digits.append(kDecimals - std::min<std::size_t>(kDecimals, fraction.size()), '0');
    if (fraction.size() > kDecimals && fraction[kDecimals] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    if (digits.size() > kMaxWholeDigits + kDecimals) throw TEcbError("the rate of " + who + " is too large.");
    if (digits.find_first_not_of('0') == std::string::npos) {
        throw TEcbError("the rate of " + who + " rounds to zero at four decimals.");
    }
    // At most 15 significant digits: the double holds this figure exactly enough for FormatFixed
    // to give its four decimals back.
    digits.insert(digits.size() - kDecimals, 1, '.');
    double value = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return FormatFixed(value, kDecimals, TNumberFormat::French());
}

std::string BankName(std::string_view code) {
    const std::size_t rank = BankRank(code);
    return std::string(rank < kBankCurrencies.size() ? kBankCurrencies[rank].Name : code);
}

void SortInBankOrder(std::vector<TEcbRate>& rates) {
    std::stable_sort(rates.begin(), rates.end(),
                     [](const TEcbRate& a, const TEcbRate& b) { return BankRank(a.Code) < BankRank(b.Code); });
}

std::vector<std::string> EcbPageLines(const TEcbDay& day) {
    std::vector<TEcbRate> rates = day.Rates;
    SortInBankOrder(rates);
    // The lines the extraction looks for stand alone and from their first byte: the date
    // phrase, then "<table", "<tbody>", rows of "<tr>", "<td" lines and "</tr>", "</tbody>".
    std::vector<std::string> lines = {
        "<!DOCTYPE html>",
        "<html lang=\"fr\">",
        "<head><meta charset=\"utf-8\"><title>Cours de change de l'euro</title></head>",
        "<body>",
        "<p>Cours de référence de l'euro publiés par la Banque centrale européenne</p>",
        "<p>Mise en ligne le " + day.Date + "</p>",
        "<table>",
        "<tbody>",
        "<tr>",
        "<td>Devise</td>",
        "<td>Code</td>",
        "<td>Cours</td>",
        "</tr>",
    };
    for (const TEcbRate& rate : rates) {
        lines.emplace_back("<tr>");
        lines.push_back("<td>" + BankName(rate.Code) + "</td>");
        lines.push_back("<td>" + rate.Code + "</td>");
        lines.push_back("<td>" + rate.Figure + "</td>");
        lines.emplace_back("</tr>");
    }
    for (const char* end : {"</tbody>", "</table>", "</body>", "</html>"}) lines.emplace_back(end);
    return lines;
}

std::string ConvertEcbFile(const std::string& input, const std::string& output) {
    const TEcbDay day = ReadEcbRates(ReadFileBytes(input));
    WriteLinesAtomically(output, EcbPageLines(day));
    const std::size_t count = day.Rates.size();
    return "ECB rates of " + day.Date + " converted: " + std::to_string(count) + (count == 1 ? " currency." : " currencies.");
}

}  // namespace kalvores
