// The number format: separators from the settings, the reading rule, fixed-point text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/numformat.h"
#include "printers.h"

using namespace kalvores;

TEST(NumberFormat, MapsTheSettingsSeparators) {
    struct Case {
        const char* setting;
        char decimal;    // as a decimal separator (default '.')
        char thousands;  // as a thousands separator (default ',')
    };
    const std::vector<Case> cases = {
        {",", ',', ','},
        {".", '.', '.'},
        {" ", ' ', ' '},
        {"'", '\'', '\''},
        {"\xC2\xA0", ' ', ' '},          // no-break space
        {"\xE2\x80\x82", ' ', ' '},      // en space
        {"\xE2\x80\x83", ' ', ' '},      // em space
        {"\xE2\x80\x89", ' ', ' '},      // thin space
        {"\xE2\x80\xAF", ' ', ' '},      // narrow no-break space
        {"\xC2\xB7", '.', '.'},          // middle dot
        {"\xD9\xAB", ',', ','},          // Arabic decimal separator
        {"\xD9\xAC", '\'', '\''},        // Arabic thousands separator
        {"\xCB\x99", '\'', '\''},        // dot above
        {"\xE2\x8E\x96", '\'', '\''},    // decimal separator key symbol
        {"\xE2\x80\x94", '-', '-'},      // em dash
        {"", '.', ','},                  // missing
        {"\xE2\x80\x93", '.', ','},      // en dash: not listed
        {"\xC3\xA9", '.', ','},          // any other letter outside ASCII
        {"\xE2\x80", '.', ','},          // malformed UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapSeparator(c.setting, '.'), c.decimal) << c.setting;
        EXPECT_EQ(MapSeparator(c.setting, ','), c.thousands) << c.setting;
    }
    EXPECT_EQ(FormatFromSettings(",", "\xE2\x80\xAF"), TNumberFormat::French());
    EXPECT_EQ(FormatFromSettings(".", ","), TNumberFormat::English());
    EXPECT_EQ(FormatFromSettings("", ""), TNumberFormat::English());
}

TEST(NumberFormat, ReadsPlainNumbers) {
    struct Case {
        const char* text;
        TNumberFormat format;
        double value;
    };
    const auto fr = TNumberFormat::French();
    const auto en = TNumberFormat::English();
    const std::vector<Case> cases = {
        {"1,5", fr, 1.5},
        {"1.5", en, 1.5},
        {"\t1,1320\r\n", fr, 1.132},
        {"  1.5 ", en, 1.5},
        {"-12", fr, -12},
        {"+7", en, 7},
        {",5", fr, 0.5},
        {"5,", fr, 5},
        {"1e3", en, 1000},
        {"2,5E-2", fr, 0.025},
        {"1E+2", fr, 100},
        {"0", fr, 0},
        {"-0", fr, -0.0},
        {"1e-400", en, 0},  // too small to be told from zero
        {"1,5", TNumberFormat{',', ','}, 1.5},  // thousands equal to decimal: not refused
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ParseFloat(c.text, c.format), c.value) << c.text;
    }
}

TEST(NumberFormat, RefusesWithTheConversionError) {
    struct Case {
        std::string text;
        TNumberFormat format;
    };
    const auto fr = TNumberFormat::French();
    const auto en = TNumberFormat::English();
    const std::vector<Case> cases = {
        {"1.5", fr},          // full stop while the decimal separator is a comma
        {" 100", fr},         // the blank is the thousands separator
        {"1 000", fr},
        {"1,000", en},        // thousands separator
        {"", fr},
        {"   ", en},
        {"-", en},
        {".", en},
        {"abc", en},
        {"1.5.2", en},
        {"1,5,2", fr},        // a second decimal separator is not a decimal point
        {"1e", en},
        {"1e+", en},
        {"e5", en},
        {"1.5x", en},
        {"0x10", en},
        {"inf", en},
        {"nan", en},
        {"1e400", en},        // outside the range of a 64-bit float
        {"-1e309", en},
        {std::string(256, '1'), en},  // 256 bytes or more
        {"1" + std::string(254, '0') + "x", en},
        {"1\xC2\xA0" "5", fr},
    };
    for (const auto& c : cases) {
        try {
            ParseFloat(c.text, c.format);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TConvertError& e) {
            EXPECT_EQ(e.what(), "\"" + c.text + "\" is an invalid float");
        }
    }
    // 255 bytes are still read.
    EXPECT_DOUBLE_EQ(ParseFloat(std::string(254, '0') + "1", en), 1.0);
}

TEST(NumberFormat, WritesFixedPointWithGrouping) {
    struct Case {
        double value;
        int decimals;
        TNumberFormat format;
        const char* text;
    };
    const auto fr = TNumberFormat::French();
    const auto en = TNumberFormat::English();
    const std::vector<Case> cases = {
        {1234.5, 4, fr, "1 234,5000"},
        {16876.43, 4, fr, "16 876,4300"},
        {1234.5, 4, en, "1,234.5000"},
        {-1234567.125, 2, fr, "-1 234 567,12"},  // half-way on an exact binary value rounds to even
        {-123.456, 2, fr, "-123,46"},           // no separator after the minus sign
        {-123456.0, 2, en, "-123,456.00"},
        {0.00005, 4, fr, "0,0001"},
        {9.99996, 4, fr, "10,0000"},
        {1e20, 2, en, "100,000,000,000,000,000,000.00"},
        {0, 2, fr, "0,00"},
        {999, 0, en, "999"},
        {1000, 0, en, "1,000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.format), c.text) << c.value;
    }
}
