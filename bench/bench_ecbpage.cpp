// The speed of the ECB file's converter: the real file, and 10 MB files that it takes (every
// code there is, spread with blanks) or reads to the end (a long comment).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/ecbpage.h"

namespace {

// 10 × 1,048,576 = 10,485,760 bytes, the length of the comment's filler alone; EveryCode reaches
// its size by its own padding.
constexpr std::size_t kFileSize = 10u << 20;

std::string RealFile() {
    std::ifstream in(std::filesystem::path(KALVORES_FIXTURES) / "ecb/eurofxref-2019-03-05.xml", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // A failed open leaves the fail bit set, so this one test after the read covers a missing file
    // too.
    if (!in) throw std::runtime_error("cannot read the ECB fixture");
    return s.str();
}

std::string EveryCode() {
    std::string cubes;
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            for (char c = 'A'; c <= 'Z'; ++c) {
                const std::string code{a, b, c};
                // Each entry is 40 characters plus 560 blanks, and 26³ − 1 = 17,575 codes are
                // written: 17,575 × 600 = 10,545,000 bytes.
                if (code != "EUR") cubes += "<Cube currency='" + code + "' rate='1234.56789'/>" + std::string(560, ' ');
            }
        }
    }
    return "<Envelope><Cube><Cube time='2019-03-05'>" + cubes + "</Cube></Cube></Envelope>";
}

std::string LongComment() {
    std::string file = RealFile();
    // The comment goes just before the first rate, so no rate is reached without passing it.
    // Without a match, insert throws std::out_of_range.
    return file.insert(file.find("<Cube currency"), "<!--" + std::string(kFileSize, 'x') + "-->");
}

// The caller builds `xml` before the loop, so only the reading and the making of the lines are
// timed.
void Convert(benchmark::State& state, const std::string& xml) {
    for (auto _ : state) {
        const kalvores::TEcbDay day = kalvores::ReadEcbRates(xml);
        benchmark::DoNotOptimize(kalvores::EcbPageLines(day));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void BM_RealFile(benchmark::State& state) { Convert(state, RealFile()); }
void BM_EveryCode10MB(benchmark::State& state) { Convert(state, EveryCode()); }
void BM_LongComment10MB(benchmark::State& state) { Convert(state, LongComment()); }

}  // namespace

BENCHMARK(BM_RealFile);
BENCHMARK(BM_EveryCode10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongComment10MB)->Unit(benchmark::kMillisecond);
