// The speed of the page scan on a 10 MB page, against plain line splitting of the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/extraction.h"
#include "core/textfile.h"

namespace {

constexpr std::size_t kPageSize = 10u << 20;

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return s.str();
}

// The two large pages, written once to a temporary folder removed at the end.
class TPages {
public:
    TPages() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kalvores-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        const std::string page = ReadWhole(std::filesystem::path(KALVORES_FIXTURES) / "pages/realistic.html");

        // The rate table grown with data rows (all counted, 31 written): every line goes
        // through the row rules and each rate cell through the cell text.
        const std::size_t titleRow = page.find("<tr>", page.find("<tbody>"));
        const std::size_t firstRow = page.find("<tr>", titleRow + 1);
        const std::size_t bodyEnd = page.find("</tbody>");
        const std::string rows = page.substr(firstRow, bodyEnd - firstRow);
        std::string grown = page.substr(0, bodyEnd);
        while (grown.size() < kPageSize) grown += rows;
        Write("rows.html", grown + page.substr(bodyEnd));
        Write("realistic.html", page);

        // The site's markup (menus and the like) repeated before and after the date line: every
        // line is searched for the date phrase, then for "<table".
        const std::size_t dateStart = page.rfind('\n', page.find("Mise en ligne le")) + 1;
        const std::size_t dateEnd = page.find('\n', dateStart) + 1;
        const std::size_t bodyStart = page.find("<body");
        const std::string filler = page.substr(bodyStart, dateStart - bodyStart);
        std::string half;
        while (half.size() < kPageSize / 2) half += filler;
        Write("markup.html", page.substr(0, dateStart) + half + page.substr(dateStart, dateEnd - dateStart) + half +
                                 page.substr(dateEnd));
    }
    ~TPages() {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string Path(const char* name) const { return (m_folder / name).string(); }

private:
    void Write(const char* name, const std::string& bytes) {
        std::ofstream out(m_folder / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write the page");
    }
    std::filesystem::path m_folder;
};

const TPages& Pages() {
    static const TPages pages;
    return pages;
}

void SetBytes(benchmark::State& state, const std::string& path) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_SplitLines(benchmark::State& state, const char* page) {
    const std::string path = Pages().Path(page);
    for (auto _ : state) {
        kalvores::TTextReader reader(path);
        std::size_t lines = 0;
        while (!reader.Eof()) {
            benchmark::DoNotOptimize(reader.ReadLine().data());
            ++lines;
        }
        reader.Close();
        benchmark::DoNotOptimize(lines);
    }
    SetBytes(state, path);
}

void BM_ScanPage(benchmark::State& state, const char* page) {
    const std::string path = Pages().Path(page);
    std::size_t rows = 0;
    for (auto _ : state) {
        kalvores::TTextReader reader(path);
        const kalvores::TScanResult result = kalvores::ScanPage(reader);
        reader.Close();
        rows = result.rows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    SetBytes(state, path);
}

}  // namespace

BENCHMARK_CAPTURE(BM_SplitLines, realistic, "realistic.html")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanPage, realistic, "realistic.html")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SplitLines, rows, "rows.html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanPage, rows, "rows.html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitLines, markup, "markup.html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanPage, markup, "markup.html")->Unit(benchmark::kMillisecond);
