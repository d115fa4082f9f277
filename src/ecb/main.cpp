// kalvores-ecb: the download scripts' converter of the ECB's daily reference file into a page
// of the bank's shape. Usage: kalvores-ecb INPUT.xml OUTPUT.html
// With --check-page PAGE it tells whether the update would take a downloaded bank page: the
// rows that the extraction's scan finds in it, at least the fewest the update keeps (exit
// status 0) or not (1), so that the download scripts fall back on the ECB's file for any page
// the update would refuse.
// One line on standard output says what was converted, or why nothing was; the exit status is
// 0 when the page was written and 1 when nothing was.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "core/console.h"
#include "core/ecbpage.h"
#include "core/extraction.h"
#include "platform/osfile.h"

namespace {

constexpr const char* kRefused = "ECB rates not converted: ";

// The console shows one line per report, whatever a system message or a file name holds; and
// only the download script speaks in the phrases of its report, so theirs lose their blank.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    for (const std::string_view phrase : {kalvores::kSuccessMarker, kalvores::kFailureMarker}) {
        for (std::size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + phrase.size())) {
            text[at + phrase.find(' ')] = '-';
        }
    }
    return text;
}

// In the console's code page, as cmd and the update's console read what console programs write.
int Report(const std::string& line, int status) {
    std::cout << kalvores::ConsoleText(OneLine(line)) << std::endl;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--check-page") {
        try {
            const std::size_t rows = kalvores::PageRows(argv[2]);
            const std::string found = "The page holds " + std::to_string(rows) + " rows of rates";
            return rows >= kalvores::kMinRows
                       ? Report(found + ".", 0)
                       : Report(found + ", fewer than " + std::to_string(kalvores::kMinRows) + ": the update would refuse it.", 1);
        } catch (const std::exception& error) {
            return Report(error.what(), 1);
        }
    }
    if (argc != 3) return Report(std::string(kRefused) + "usage: kalvores-ecb INPUT.xml OUTPUT.html, or kalvores-ecb --check-page PAGE", 1);
    try {
        return Report(kalvores::ConvertEcbFile(argv[1], argv[2]), 0);
    } catch (const std::exception& error) {
        return Report(kRefused + std::string(error.what()), 1);
    } catch (...) {
        return Report(std::string(kRefused) + "unknown error.", 1);
    }
}
