// Fuzzes the text of a cell line and the fields of a rate line built from it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/extraction.h"
#include "fuzz_support.h"
#include "core/ratefile.h"

using namespace kalvores;

namespace {

std::size_t WideLetters(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const auto second = static_cast<unsigned char>(s[i + 1]);
        count += static_cast<unsigned char>(s[i]) == 0xC3 &&
                 (second == 0xA9 || second == 0xA8 || second == 0xAB || second == 0xAF);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    const std::string text = CellText(line);
    FUZZ_CHECK(text.size() <= line.size());
    FUZZ_CHECK(text.find('#') == std::string::npos, text);
    // Without both a "<" and a ">" after it there is no tag: only the "#" go.
    const std::size_t open = line.find('<');
    if (open == std::string_view::npos || line.find('>', open) == std::string_view::npos) {
        std::string plain(line);
        std::erase(plain, '#');
        FUZZ_CHECK(text == plain, text);
    } else {
        FUZZ_CHECK(text.size() < line.size(), text);  // a tag went
    }

    const std::string name = NameField(text);
    FUZZ_CHECK(name.size() == kNameField + WideLetters(name.substr(0, kNameField)), name);
    FUZZ_CHECK(CodeField(text).size() == 3, text);
    // A figure's rate text reads back: digits, then at most one comma.
    if (const std::optional<std::string> figure = FigureOf(text)) {
        FUZZ_CHECK(!figure->empty() && figure->front() != ',', *figure);
        FUZZ_CHECK(figure->find_first_not_of("0123456789,") == std::string::npos, *figure);
        FUZZ_CHECK(std::count(figure->begin(), figure->end(), ',') <= 1, *figure);
    }
    return 0;
}
