// The reference tables of the currencies. Texts are UTF-8 with precomposed letters (é is C3 A9).
#include "core/devise.h"

namespace kalvores {

// Holds the fixed currency tables and finds a country by its code's position, so DefaultCodes and
// Countries must be changed together, at the same index.
const std::array<std::string_view, kDefaultCount> DefaultCodes = {
    "USD", "CAD", "GBP", "CHF", "DKK", "NOK", "SEK", "HUF", "PLN", "CZK", "JPY",
    "ZAR", "AUD", "NZD", "HKD", "SGD", "BGN", "RON", "HRK", "TRY", "MXN", "BRL",
    "CNY", "RUB", "ILS", "KRW", "INR", "IDR", "MYR", "PHP", "THB",
};

// Too few entries would still compile and leave empty texts at the end; too many would not
// compile.
const std::array<std::string_view, kDefaultCount> Countries = {
    "Etats-Unis", "Canada", "Grande-Bretagne", "Suisse",
    "Danmark", "Norvège", "Suède", "Hongrie",
    "Pologne", "République tchèque", "Japon", "Afrique du Sud",
    "Australie", "Nouvelle-Zélande", "Hong-Kong", "Singapour",
    "Bulgarie", "Roumanie", "Croatie", "Turquie",
    "Mexique", "Brésil", "Chine", "Russie",
    "Israël", "Corée du Sud", "Inde", "Indonésie",
    "Malaisie", "Philippines", "Thaïlande",
};

// Each of these codes also stands in DefaultCodes, in another order, so positions here don't index
// Countries.
const std::array<std::string_view, kMainCount> MainCodes = {
    "USD", "GBP", "CHF", "SEK", "NOK", "DKK", "CAD", "ZAR",
    "JPY", "AUD", "NZD", "HKD", "SGD", "PLN", "HUF", "CZK",
};

std::string CountryOf(std::string_view code) {
    // Stays the answer when no code matches, as for "EUR"; "CHF" matches at index 3 and gives
    // "Suisse".
    std::string_view country = kUnknownCountry;
    for (std::size_t i = 0; i < kDefaultCount; ++i) {
        if (code == DefaultCodes[i]) country = Countries[i];
    }
    return std::string(country);
}

}  // namespace kalvores
