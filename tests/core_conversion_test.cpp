// The conversion through the euro and the text of its result.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "test_support.h"

using namespace kalvores;
using testing_support::TMessage;
using testing_support::TRecordedMessages;

namespace {

// Runs Convert over a small rate table and checks the two ways it answers: the returned text, and
// the dialogs caught by TRecordedMessages in place of a screen. Rates are units of a currency for
// one euro, so an amount is divided by the departure rate and multiplied by the arrival rate.
// Unusable amounts or rates give an empty result and an error dialog, equal codes give a figure
// and a warning, and text that is no number throws TConvertError with no dialog.
const TNumberFormat kFrench = TNumberFormat::French();
const TNumberFormat kEnglish = TNumberFormat::English();
// ZERO, NEG and NAN are present in the list but unusable. TINY is positive and so accepted, yet 1
// / 1e-300 times an amount of 1e300 goes beyond the range of a double, which brings out the "trop
// grand" dialog.
const TKalvores kRates = {{"Etats-Unis", "USD", "Dollar", 1.1435},
                          {"Grande-Bretagne", "GBP", "Livre", 0.8905},
                          {"Japon", "JPY", "Yen", 126.45},
                          {"", "ZERO", "", 0},
                          {"", "NEG", "", -2},
                          {"", "NAN", "", std::numeric_limits<double>::quiet_NaN()},
                          {"", "TINY", "", 1e-300}};

TMessage Invalid(const std::string& text) { return {"Données invalides", text, TMsgKind::Error}; }
// A warning, not an error: the amount is still formatted and returned.
TMessage Same(const std::string& code) {
    return {"Données invalides", "Pas sensé de convertir des " + code + " en " + code + "!", TMsgKind::Warning};
}

}  // namespace

// A later entry replaces an earlier one with the same code, the case of the code counts, and an
// absent code gives nullopt, not zero.
TEST(FindRate, LastOccurrenceWins) {
    const TKalvores rates = {{"", "USD", "", 1}, {"", "CAD", "", 2}, {"", "USD", "", 3}};
    EXPECT_EQ(FindRate("USD", rates), 3.0);
    EXPECT_EQ(FindRate("CAD", rates), 2.0);
    EXPECT_EQ(FindRate("usd", rates), std::nullopt);
    EXPECT_EQ(FindRate("USD", {}), std::nullopt);
}

TEST(Convert, ResultsAndDialogs) {
    struct Case {
        const char* amount;
        const char* from;
        const char* to;
        TNumberFormat format;
        std::string result;
        std::vector<TMessage> messages;
    };
    // 100 USD to GBP is 100 / 1.1435 * 0.8905 = 77.8749..., shown as 77,87. "-0" from EUR to EUR
    // gets the dialog about the amount only, so a zero amount is caught before equal codes are.
    const std::vector<Case> cases = {
        {"100", "EUR", "USD", kFrench, "114,35", {}},
        {"100", "USD", "GBP", kFrench, "77,87", {}},
        {"1234567", "EUR", "EUR", kFrench, "1 234 567,00", {Same("EUR")}},
        {"1000000000", "EUR", "EUR", kFrench, "1 000 000 000,00", {Same("EUR")}},
        {"1,5", "EUR", "USD", kFrench, "1,72", {}},
        {"1.5", "EUR", "USD", kEnglish, "1.72", {}},
        {"-100", "EUR", "USD", kFrench, "-114,35", {}},
        {"-0,001", "EUR", "USD", kFrench, "0,00", {}},  // rounds to zero: no minus sign
        {"-1000000", "EUR", "JPY", kEnglish, "-126,450,000.00", {}},
        {"", "EUR", "USD", kFrench, "", {Invalid("Il faut bien entrer un montant!")}},
        {"0", "EUR", "USD", kFrench, "", {Invalid("Il faut bien entrer un montant!")}},
        {"0,00", "EUR", "USD", kFrench, "", {Invalid("Il faut bien entrer un montant!")}},
        {"-0", "EUR", "EUR", kFrench, "", {Invalid("Il faut bien entrer un montant!")}},
        {"5", "USD", "USD", kEnglish, "5.00", {Same("USD")}},
        // Codes the list lacks or whose rate cannot be used: no figure at all.
        {"100", "EUR", "CZK", kFrench, "", {Invalid("Aucun cours valable pour la devise CZK!")}},
        {"100", "CZK", "USD", kFrench, "", {Invalid("Aucun cours valable pour la devise CZK!")}},
        {"100", "ZERO", "USD", kFrench, "", {Invalid("Aucun cours valable pour la devise ZERO!")}},
        {"100", "EUR", "NEG", kFrench, "", {Invalid("Aucun cours valable pour la devise NEG!")}},
        {"100", "NAN", "EUR", kFrench, "", {Invalid("Aucun cours valable pour la devise NAN!")}},
        {"1e300", "TINY", "EUR", kEnglish, "", {Invalid("Le montant converti est trop grand pour être affiché!")}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so the comparison also fails on a dialog too many.
        TRecordedMessages messages;
        EXPECT_EQ(Convert(c.amount, c.from, c.to, kRates, c.format, messages), c.result) << c.amount << " " << c.from;
        EXPECT_EQ(messages.messages, c.messages) << c.amount << " " << c.from;
    }
}

TEST(Convert, EveryFigureIsTheFormulaFormatted) {
    // (1 / departure) x amount x arrival, in that order, in 64-bit floating point.
    TRecordedMessages messages;
    for (const auto& from : kRates) {
        for (const auto& to : kRates) {
            // Written as !(Rate > 0) because a comparison with NaN is false, so NAN is skipped
            // along with ZERO and NEG. TINY is left out as departure only, where 1e12 would
            // overflow; as arrival it is kept. That leaves 9 pairs, 45 figures.
            if (from.Code == to.Code || !(from.Rate > 0) || !(to.Rate > 0) || from.Code == "TINY") continue;
            for (const char* amount : {"1", "100", "123456,78", "-0,5", "1e12"}) {
                const double a = ParseFloat(amount, kFrench);
                // Floating-point products depend on their order in the last bits, which can tip a
                // rounding, so the test multiplies in the order given above.
                const double expected = (1 / from.Rate) * a * to.Rate;
                EXPECT_EQ(Convert(amount, from.Code, to.Code, kRates, kFrench, messages), FormatAmount(expected, kFrench));
            }
        }
    }
    // The recorder is shared by the whole loop: none of the conversions may raise a dialog.
    EXPECT_TRUE(messages.messages.empty());
}

TEST(Convert, TextsThatAreNoNumberRaiseTheConversionError) {
    struct Case {
        const char* amount;
        TNumberFormat format;
    };
    // The decimal sign must be that of the format, and blanks or grouping signs are refused on
    // input even though results are written with groups: "1,000" fails in English.
    for (const Case& c : std::vector<Case>{{"1.5", kFrench}, {" 100", kFrench}, {"1,000", kEnglish}, {"abc", kFrench}}) {
        TRecordedMessages messages;
        try {
            Convert(c.amount, "EUR", "USD", kRates, c.format, messages);
            // Reached only when Convert returns instead of throwing.
            ADD_FAILURE() << c.amount;
        } catch (const TConvertError& e) {
            EXPECT_EQ(e.what(), "\"" + std::string(c.amount) + "\" is an invalid float");
        }
        EXPECT_TRUE(messages.messages.empty());
    }
}
