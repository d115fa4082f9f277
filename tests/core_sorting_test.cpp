// The display orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/sorting.h"
#include "printers.h"

using namespace kalvores;

namespace {

// The 31 table currencies in default order, country from the table, name "N" + code.
TKalvores FullList() {
    TKalvores list;
    for (std::size_t i = 0; i < kDefaultCount; ++i) {
        // The rate is the table position plus one, so each record has its own number and a
        // comparison of whole lists notices a rate that didn't move with its code.
        list.push_back({std::string(Countries[i]), std::string(DefaultCodes[i]), std::string("N").append(DefaultCodes[i]),
                        static_cast<double>(i + 1)});
    }
    return list;
}

std::vector<std::string> Codes(const TKalvores& list) {
    std::vector<std::string> codes;
    for (const auto& e : list) codes.push_back(e.Code);
    return codes;
}

// The pointer to member lets one helper pull out the country, the code or the name; it accepts
// only the string fields of TDevise.
std::vector<std::string> Field(const TKalvores& list, std::string TDevise::*field) {
    std::vector<std::string> values;
    for (const auto& e : list) values.push_back(e.*field);
    return values;
}

std::vector<std::string> DefaultOrder() { return {DefaultCodes.begin(), DefaultCodes.end()}; }

}  // namespace

TEST(SortRates, DefaultOrderOfAnyShuffle) {
    // The seed is fixed, so a failure can be repeated. The generator is shared by the rounds and
    // carries its state on, giving each round a new shuffle.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        TKalvores list = FullList();
        std::shuffle(list.begin(), list.end(), random);
        SortRates("default", list);
        EXPECT_EQ(Codes(list), DefaultOrder());
        EXPECT_EQ(list, FullList());  // whole records move
    }
    // One more entry with a code outside the table ends at index 31.
    TKalvores list = FullList();
    list.insert(list.begin() + 5, TDevise{"Pays inconnu", "XAU", "Or", 1});
    std::shuffle(list.begin(), list.end(), random);
    SortRates("default", list);
    ASSERT_EQ(list.size(), 32u);
    EXPECT_EQ(list[31].Code, "XAU");
}

// The default order comes from exchanges, not comparisons: an entry whose code is in the table
// trades places with whatever stands at that code's table position. In the short list USD at 2
// trades with SEK at 0, and XAU in the middle is never touched.
TEST(SortRates, DefaultOrderStepByStep) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    // With all other codes already at their table positions, the foreign entry at index 5 is never
    // displaced.
    std::vector<std::string> foreignSixth = DefaultOrder();
    foreignSixth[5] = "XAU";  // NOK replaced by a code not in the table
    const std::vector<Case> cases = {
        {"a foreign entry keeps its place", foreignSixth, foreignSixth},
        {"empty list", {}, {}},
        {"short list", {"SEK", "XAU", "USD"}, {"USD", "XAU", "SEK"}},
        // USD's step exchanges 0<->0, then meets the second USD at 2: the one met last ends first.
        {"duplicates", {"USD", "CAD", "USD"}, {"USD", "CAD", "USD"}},
        {"missing codes leave entries where the exchanges put them", {"XAU", "CHF", "XAG", "USD"},
         {"USD", "CHF", "XAG", "XAU"}},
    };
    for (const auto& c : cases) {
        TKalvores list;
        for (std::size_t i = 0; i < c.before.size(); ++i) list.push_back({"", c.before[i], std::to_string(i), 0});
        SortRates("default", list);
        EXPECT_EQ(Codes(list), c.after) << c.what;
    }
    // Which of two equal codes ends first: the one met last in the scan.
    TKalvores dup = {{"", "USD", "first", 0}, {"", "CAD", "", 0}, {"", "USD", "second", 0}};
    SortRates("default", dup);
    EXPECT_EQ(Field(dup, &TDevise::Name), (std::vector<std::string>{"second", "", "first"}));
}

TEST(SortRates, ExchangeSortsInByteOrder) {
    TKalvores list = FullList();
    SortRates("devise", list);
    auto codes = Codes(list);
    // std::string compares bytes as unsigned values, which is the order the sort must give.
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(codes.front(), "AUD");
    EXPECT_EQ(codes[1], "BGN");
    EXPECT_EQ(codes.back(), "ZAR");

    SortRates("country", list);
    const auto countries = Field(list, &TDevise::Country);
    EXPECT_EQ(countries.front(), "Afrique du Sud");
    EXPECT_EQ(countries.back(), "Turquie");
    // Compares positions in the sorted list, not the names themselves, so the checks below test
    // what SortRates did.
    auto before = [&](const std::string& a, const std::string& b) {
        return std::find(countries.begin(), countries.end(), a) < std::find(countries.begin(), countries.end(), b);
    };
    EXPECT_TRUE(before("Br\xC3\xA9sil", "Bulgarie"));
    // The hyphen (0x2D) comes before "r" (0x72), so no language rule that skips punctuation is
    // applied.
    EXPECT_TRUE(before("Hong-Kong", "Hongrie"));
    // The first byte of a two-byte é or è is 0xC3, above every ASCII letter. "Ru" therefore comes
    // before "Ré", and below "Sui" before "Suè", unlike in a French dictionary.
    EXPECT_TRUE(before("Russie", "R\xC3\xA9publique tch\xC3\xA8que"));
    EXPECT_TRUE(before("Suisse", "Su\xC3\xA8" "de"));

    TKalvores names = {{"", "A", "euro", 0}, {"", "B", "Zloty", 0}, {"", "C", "Yen", 0}, {"", "D", "Yen du", 0}};
    SortRates("currency", names);
    // Upper case before lower case; a proper prefix first.
    EXPECT_EQ(Field(names, &TDevise::Name), (std::vector<std::string>{"Yen", "Yen du", "Zloty", "euro"}));
}

// A stable sort would fail here. Putting "A" in front exchanges index 0 with index 2, which
// carries "first" behind "second"; the two "B" entries are equal, so nothing swaps them back.
TEST(SortRates, EqualKeysAreNotKeptInOrder) {
    TKalvores list = {{"B", "X1", "first", 0}, {"B", "X2", "second", 0}, {"A", "X3", "", 0}};
    SortRates("country", list);
    EXPECT_EQ(Field(list, &TDevise::Name), (std::vector<std::string>{"", "second", "first"}));
}

TEST(SortRates, OtherKeysLeaveTheListAlone) {
    // Keys must match exactly: a capital letter or a trailing blank makes an unknown key, and so
    // does "code", since the key for sorting by code is "devise".
    for (const char* key : {"", "Default", "pays", "code", "default "}) {
        // The list is out of order both by the default table and by name, so falling back to
        // either of those sorts would show.
        TKalvores list = {{"", "SEK", "b", 0}, {"", "USD", "a", 0}};
        const TKalvores before = list;
        SortRates(key, list);
        EXPECT_EQ(list, before) << key;
    }
}
