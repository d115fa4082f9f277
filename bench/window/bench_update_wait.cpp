// The processor time that the program spends while an update waits: the console holds 2,000
// lines from the script, which then writes nothing and no marker, and the update timer ticks on
// every millisecond. Reports the processor seconds per second of the whole process and the
// ticks per second. Runs on the X display when there is one (scripts/bench.sh uses Xvfb), else
// offscreen.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "dialogs.h"
#include "kalvores_u1.h"
#include "kalvores_u2.h"
#include "kalvores_u3.h"
#include "ui_kalvores_u1.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 2000;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

void Copy(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    if (!in || !out) throw std::runtime_error("cannot copy " + from.string());
}

// Runs the event loop until `done` holds or `ms` have passed.
template <typename F>
bool RunUntil(F done, int ms) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(10);
    loop.exec();
    return done();
}

// The program's three windows in a fresh folder, an update started, its 2,000 lines arrived.
class TWaitingUpdate {
public:
    TWaitingUpdate() : m_previous(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "kalvores-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        fs::current_path(m_folder);
        Copy(fs::path(KALVORES_DIST) / "kalvores.txt", "kalvores.txt");
        // The script's input is the interpreter's, which the program closes at its end: so the
        // script waits, silent, until then.
        std::ofstream("wget.sh") << "i=0\nwhile [ $i -lt " << kLines
                                 << " ]; do echo \"line $i of a download that gives no news\"; i=$((i+1)); done\n"
                                    "read reply\n";
        Dialogs().message = [](const std::string& caption, const std::string& text, kalvores::TMsgKind) {
            std::fprintf(stderr, "unexpected dialog: %s: %s\n", caption.c_str(), text.c_str());
        };

        fKalvores = new TfKalvores;
        RunGuarded([] { fKalvores->FormCreate(); });
        fDownload = new TfDownload;
        fHelp = new TfHelp;
        fKalvores->show();
        fKalvores->Form().mFileUpdate->trigger();
        QObject::connect(fKalvores->CommandTimer(), &QTimer::timeout, [this] { ++ticks; });
        const std::string last = "line " + std::to_string(kLines - 1) + " of";
        if (!RunUntil([&] { return fDownload->ConsoleText().find(last) != std::string::npos; }, 30000)) {
            throw std::runtime_error("the script's lines did not arrive");
        }
    }
    ~TWaitingUpdate() {
        delete fHelp;
        delete fDownload;
        delete fKalvores;
        std::error_code ec;
        fs::current_path(m_previous, ec);
        fs::remove_all(m_folder, ec);
    }

    long long ticks = 0;

private:
    fs::path m_previous;
    fs::path m_folder;
};

void BM_UpdateWait(benchmark::State& state) {
    TWaitingUpdate update;
    double cpu = 0, wall = 0;
    long long ticks = 0;
    for (auto _ : state) {
        const long long ticksBefore = update.ticks;
        const double cpuBefore = ProcessCpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        RunUntil([] { return false; }, 1000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall += seconds;
        ticks += update.ticks - ticksBefore;
        state.SetIterationTime(seconds);
        if (!fKalvores->CommandTimer()->isActive()) state.SkipWithError("the update ended");
    }
    state.counters["cpu_s_per_s"] = cpu / wall;
    state.counters["ticks_per_s"] = static_cast<double>(ticks) / wall;
    state.counters["console_lines"] = kLines;
}
BENCHMARK(BM_UpdateWait)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
