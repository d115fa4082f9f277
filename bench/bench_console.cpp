// The speed of the watch of the download's output with a console of 2,000 lines: the marker
// test over the whole console text (what a timer tick does when the console has changed), the
// same lines fed through the line stream, and a tick while the script is silent.
#include <benchmark/benchmark.h>

#include <string>

#include "core/console.h"

namespace {

using namespace kalvores;

constexpr int kLines = 2000;

// Lines such as wget writes while it works, with no marker among them.
std::string ConsoleText() {
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        text += "     " + std::to_string(i * 50) + "K .......... .......... .......... .......... ..........  " +
                std::to_string(i % 100) + "% 1,21M 0s\n";
    }
    return text;
}

const std::string& Console() {
    static const std::string text = ConsoleText();
    return text;
}

void BM_TestMarkers(benchmark::State& state) {
    const std::string& text = Console();
    for (auto _ : state) benchmark::DoNotOptimize(TestMarkers(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_TestMarkers);

// The interpreter's report of the script's end, of the length an update's has.
const std::string kEndLead = "kalvores-end-00112233445566778899aabbccddeeff";

// The 2,000 lines read in pieces of 64 KiB, as the timer reads the pipe, and taken for the console.
void BM_FeedLines(benchmark::State& state) {
    const std::string& text = Console();
    constexpr std::size_t kPiece = 65535;
    TConsoleWatch watch;
    for (auto _ : state) {
        watch.Reset();
        watch.SetEndLead(kEndLead);  // as every update sets one
        for (std::size_t at = 0; at < text.size(); at += kPiece) {
            watch.Feed(std::string_view(text).substr(at, kPiece));
            benchmark::DoNotOptimize(watch.TakeText());
        }
        benchmark::DoNotOptimize(watch.Markers());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_FeedLines);

// A tick with nothing new after 2,000 lines: no bytes, no text to take, the markers unchanged.
void BM_SilentTick(benchmark::State& state) {
    TConsoleWatch watch;
    watch.SetEndLead(kEndLead);
    watch.Feed(Console());
    benchmark::DoNotOptimize(watch.TakeText());
    for (auto _ : state) {
        watch.Feed({});
        benchmark::DoNotOptimize(watch.TakeText());
        benchmark::DoNotOptimize(watch.Markers());
    }
}
BENCHMARK(BM_SilentTick);

}  // namespace
