// The speed of the core's everyday work: reading the sample rate file, the table text of a
// rate, and the four display orders on the full list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/devise.h"
#include "core/numformat.h"
#include "core/ratefile.h"
#include "core/sorting.h"

namespace {

using namespace kalvores;

const std::string& SampleFile() {
    static const std::string path = (std::filesystem::path(KALVORES_DIST) / "kalvores.txt").string();
    return path;
}

// The 31 currencies of the sample file, in the reverse of the file's (default) order, so that
// every order has work to do.
const TKalvores& ReversedRates() {
    static const TKalvores rates = [] {
        std::string date;
        TKalvores list;
        ReadRateFile(date, list, TNumberFormat::French(), SampleFile());
        std::reverse(list.begin(), list.end());
        return list;
    }();
    return rates;
}

void BM_ReadRateFile(benchmark::State& state) {
    std::string date;
    TKalvores rates;
    for (auto _ : state) {
        ReadRateFile(date, rates, TNumberFormat::French(), SampleFile());
        benchmark::DoNotOptimize(rates.data());
    }
    state.counters["rates"] = static_cast<double>(rates.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(SampleFile())));
}
BENCHMARK(BM_ReadRateFile);

// The 31 rate texts of one table refill.
void BM_FormatRate(benchmark::State& state, TNumberFormat format) {
    const TKalvores& rates = ReversedRates();
    for (auto _ : state) {
        for (const TDevise& entry : rates) benchmark::DoNotOptimize(FormatRate(entry.Rate, format));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rates.size()));
}
BENCHMARK_CAPTURE(BM_FormatRate, french, TNumberFormat::French());
BENCHMARK_CAPTURE(BM_FormatRate, english, TNumberFormat::English());

// A copy of the list, as every sort below starts with: what the sorts cost on top of it.
void BM_CopyList(benchmark::State& state) {
    for (auto _ : state) {
        TKalvores list = ReversedRates();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CopyList);

void BM_SortRates(benchmark::State& state, const char* key) {
    for (auto _ : state) {
        TKalvores list = ReversedRates();
        SortRates(key, list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK_CAPTURE(BM_SortRates, default, kSortDefault);
BENCHMARK_CAPTURE(BM_SortRates, devise, kSortDevise);
BENCHMARK_CAPTURE(BM_SortRates, currency, kSortCurrency);
BENCHMARK_CAPTURE(BM_SortRates, country, kSortCountry);

}  // namespace
