// The display orders (see sorting.h).
#include "core/sorting.h"

#include <utility>

namespace kalvores {

namespace {

// Plain byte order: std::string compares through char_traits<char>, which compares as unsigned
// char, so é (C3 A9) comes after every ASCII letter and a proper prefix comes first.
void ExchangeSort(TKalvores& list, std::string TDevise::*field) {
    for (std::size_t i = 1; i < list.size(); ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            if (list[j].*field > list[i].*field) std::swap(list[i], list[j]);
        }
    }
}

void DefaultSort(TKalvores& list) {
    for (std::size_t i = 0; i < kDefaultCount; ++i) {
        for (std::size_t j = i; j < list.size(); ++j) {
            if (list[j].Code == DefaultCodes[i] && j != i) std::swap(list[i], list[j]);
        }
    }
}

}  // namespace

void SortRates(std::string key, TKalvores& list) {
    if (key == kSortDefault) {
        DefaultSort(list);
    } else if (key == kSortDevise) {
        ExchangeSort(list, &TDevise::Code);
    } else if (key == kSortCurrency) {
        ExchangeSort(list, &TDevise::Name);
    } else if (key == kSortCountry) {
        ExchangeSort(list, &TDevise::Country);
    }
}

}  // namespace kalvores
