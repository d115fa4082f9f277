// The cost of the update's timer in the real windows: CPU time and wake-ups (voluntary context
// switches) per second while an update waits (empty console, 2,000 lines) against a bare 1 ms
// timer, the same for kalvores-update waiting on a silent script, the same while new output keeps coming
// into a full console, the whole console test that a tick would do if it tested every line, and
// a flood of 100 MB (its time, the longest pause between ticks, peak memory).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/console.h"
#include "engine/update.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/startup.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "ui_mainwindow.h"
#include "ui_consolewindow.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long WakeUps() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// A process's voluntary context switches (its threads' together) and CPU seconds, from /proc.
long ProcessWakeUps(qint64 pid) {
    long total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::strtol(line.c_str() + 24, nullptr, 10);
        }
    }
    return total;
}
double ProcessCpuSeconds(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::string(field).size(), nullptr, 10);
    }
    return -1;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

template <typename F>
bool RunUntil(F done, int ms) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    poll.start(50);
    loop.exec();
    return done();
}

// Runs the event loop for ten seconds: the CPU time it took per second, and the ticks counted
// meanwhile in `ticks` per second.
void RunTenSeconds(benchmark::State& state, const long& ticks) {
    const long ticksBefore = ticks;
    const long wakeUpsBefore = WakeUps();
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = Clock::now();
    RunUntil([] { return false; }, 10000);
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    state.SetIterationTime(wall);
    state.counters["cpu_s_per_s"] = (CpuSeconds() - cpuBefore) / wall;
    state.counters["ticks_per_s"] = static_cast<double>(ticks - ticksBefore) / wall;
    state.counters["wakeups_per_s"] = static_cast<double>(WakeUps() - wakeUpsBefore) / wall;
}

// The dialogs answer at once, as in the window tests: a box would block the benchmark. Each one
// is counted and said on standard error, so that a figure taken with one shown is known.
class TAnsweringDialogs {
public:
    TAnsweringDialogs() : m_saved(Dialogs()) {
        Dialogs().message = [this](const std::string& caption, const std::string& text, kalvores::TMsgKind, QWidget*) {
            ++shown;
            std::fprintf(stderr, "dialog: %s: %s\n", caption.c_str(), text.c_str());
        };
        Dialogs().errorReport = [this](const std::string& title, const std::string& text) {
            ++shown;
            std::fprintf(stderr, "error report: %s: %s\n", title.c_str(), text.c_str());
            return TReportAnswer::Ok;
        };
    }
    ~TAnsweringDialogs() { Dialogs() = m_saved; }
    TAnsweringDialogs(const TAnsweringDialogs&) = delete;
    TAnsweringDialogs& operator=(const TAnsweringDialogs&) = delete;

    int shown = 0;

private:
    TDialogs m_saved;
};

// A working folder with the sample rates and a fake wget.sh, the three windows as the program
// makes them, and the interpreter left to end by itself at the end. The script, told to end,
// ends without a marker: the update then fails, and its dialog answers at once.
class TSession {
public:
    explicit TSession(const std::string& script) : m_previous(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "kalvores-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_dir = pattern;
        fs::current_path(m_dir);
        WriteFile("kalvores.txt", ReadFile(fs::path(KALVORES_DIST) / "kalvores.txt"));
        WriteFile("page.src", ReadFile(fs::path(KALVORES_FIXTURES) / "download/page.html"));
        WriteFile("wget.sh", script + "\n: > stopped\n");
        CreateWindows();
        fKalvores->show();
    }
    ~TSession() {
        WriteFile("stop", "");
        RunUntil([] { return fs::exists("stopped"); }, 10000);
        DestroyWindows();
        std::error_code ec;
        fs::current_path(m_previous, ec);
        fs::remove_all(m_dir, ec);
    }

    int DialogsShown() const { return m_dialogs.shown; }

private:
    TAnsweringDialogs m_dialogs;
    fs::path m_previous;
    fs::path m_dir;
};

QPlainTextEdit* Memo() { return fDownload->Form().memoCmd; }

// An update that waits, its script silent after `lines` lines: the timer ticks every millisecond.
void BM_UpdateWait(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        long ticks = 0;  // before the session, whose end still runs ticks
        TSession session("i=0\nwhile [ $i -lt " + std::to_string(lines) +
                         " ]; do echo \"--12:00:00-- line $i of the wait, like a message of wget\"; i=$((i+1)); done\n"
                         "while [ ! -e stop ]; do sleep 0.1; done");
        fKalvores->Form().mFileUpdate->trigger();
        RunUntil([&] { return Memo()->blockCount() >= lines + 1; }, 20000);
        RunUntil([] { return false; }, 300);
        if (Memo()->blockCount() < lines + 1) state.SkipWithError("the lines did not arrive");

        QObject::connect(UpdateEngine().CommandTimer(), &QTimer::timeout, [&] { ++ticks; });
        RunTenSeconds(state, ticks);
        state.counters["console_lines"] = Memo()->blockCount() - 1;
        if (!UpdateEngine().CommandTimer()->isActive()) state.SkipWithError("the update ended");
        if (session.DialogsShown() > 0) state.SkipWithError("a dialog came while the update waited");
    }
}
BENCHMARK(BM_UpdateWait)->Arg(0)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// kalvores-update waiting on a silent script: its wake-ups and CPU time per second, over ten
// seconds after a second's settling.
void BM_UpdaterWait(benchmark::State& state) {
    for (auto _ : state) {
        std::string pattern = (fs::temp_directory_path() / "kalvores-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        const fs::path dir = pattern;
        WriteFile(dir / "kalvores.txt", ReadFile(fs::path(KALVORES_DIST) / "kalvores.txt"));
        WriteFile(dir / "wget.sh", "echo waiting\nwhile [ ! -e stop ]; do sleep 0.1; done\necho 'WGET error: stopped'\n");
        QProcess updater;
        updater.setWorkingDirectory(QString::fromStdString(dir.string()));
        updater.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        updater.start(QStringLiteral(KALVORES_UPDATE), {});
        if (!updater.waitForStarted(10000) || !updater.waitForReadyRead(10000)) state.SkipWithError("no start");
        RunUntil([] { return false; }, 1000);
        const qint64 pid = updater.processId();
        const long wakeUpsBefore = ProcessWakeUps(pid);
        const double cpuBefore = ProcessCpuSeconds(pid);
        const auto wallBefore = Clock::now();
        RunUntil([] { return false; }, 10000);
        const long wakeUps = ProcessWakeUps(pid) - wakeUpsBefore;
        const double cpu = ProcessCpuSeconds(pid) - cpuBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        if (updater.state() != QProcess::Running) state.SkipWithError("kalvores-update ended");
        state.SetIterationTime(wall);
        state.counters["cpu_s_per_s"] = cpu / wall;
        state.counters["wakeups_per_s"] = static_cast<double>(wakeUps) / wall;
        WriteFile(dir / "stop", "");
        updater.waitForFinished(20000);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}
BENCHMARK(BM_UpdaterWait)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// An update whose console holds `lines` lines of `bytes` bytes, while the script goes on writing
// a short line every 10 ms: every tick with new output tests the console for the markers.
void BM_UpdateWithOutput(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    const auto bytes = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        long ticks = 0;  // before the session, whose end still runs ticks
        TSession session("while [ ! -e stop ]; do echo '--12:00:00-- progress'; sleep 0.01; done");
        fKalvores->Form().mFileUpdate->trigger();
        // The console as a long download leaves it, put there at once: lines of wget's progress
        // dots, as long as asked.
        std::string line;
        while (line.size() < bytes - 1) line += "  8450K .......... .......... .......... .......... 45% 1,21M 0s";
        line.resize(bytes - 1);
        line += "\n";
        std::string text;
        text.reserve(lines * bytes);
        for (std::size_t i = 0; i < lines; ++i) text += line;
        fDownload->AppendOutput(text);
        RunUntil([] { return false; }, 500);

        QObject::connect(UpdateEngine().CommandTimer(), &QTimer::timeout, [&] { ++ticks; });
        RunTenSeconds(state, ticks);
        state.counters["console_lines"] = Memo()->blockCount();
        if (!UpdateEngine().CommandTimer()->isActive()) state.SkipWithError("the update ended");
        if (session.DialogsShown() > 0) state.SkipWithError("a dialog came while the update went on");
    }
}
BENCHMARK(BM_UpdateWithOutput)
    ->Args({2000, 200})
    ->Args({5000, 200})
    ->Args({2000, 16000})
    ->Args({5000, 16000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The floor: a bare 1 ms timer with an empty slot, in the same event loop, for ten seconds.
void BM_BareTimerWait(benchmark::State& state) {
    for (auto _ : state) {
        long ticks = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(1);
        RunTenSeconds(state, ticks);
    }
}
BENCHMARK(BM_BareTimerWait)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// One test of every console line, as each tick would run it if it tested more than the lines
// that changed.
void BM_WholeConsoleTest(benchmark::State& state) {
    TSession session("while [ ! -e stop ]; do sleep 0.1; done");
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += "--12:00:00-- line " + std::to_string(i) + " of the console\n";
    fDownload->AppendOutput(text);
    for (auto _ : state) {
        const QByteArray whole = Memo()->document()->toRawText().toUtf8();
        benchmark::DoNotOptimize(
            kalvores::TestMarkers(std::string_view(whole.constData(), static_cast<std::size_t>(whole.size()))));
    }
}
BENCHMARK(BM_WholeConsoleTest)->Arg(2000)->Arg(kalvores::kConsoleLines)->Unit(benchmark::kMicrosecond);

// 100 MB of output, then the marker: how long it takes, the longest pause between two ticks
// (while the window cannot react), and the growth of the peak memory.
void BM_Flood(benchmark::State& state) {
    for (auto _ : state) {
        double longestGap = 0;  // before the session, whose end still runs ticks
        auto last = Clock::now();
        TSession session(
            "cp page.src kalvores.tmp\n"
            "yes 'a line of the flood, written again and again' | head -c 100000000\n"
            "echo 'successfully downloaded'");
        const long rssBefore = StatusKb("VmRSS:");
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        QObject::connect(UpdateEngine().CommandTimer(), &QTimer::timeout, [&] {
            if (!UpdateEngine().CommandTimer()->isActive()) return;  // the last tick, with the extraction
            const auto now = Clock::now();
            longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
            last = now;
        });
        const auto start = Clock::now();
        last = start;
        fKalvores->Form().mFileUpdate->trigger();
        RunUntil([] { return !UpdateEngine().CommandTimer()->isActive(); }, 300000);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["longest_tick_gap_ms"] = longestGap * 1000;
        state.counters["peak_growth_MB"] = static_cast<double>(StatusKb("VmHWM:") - rssBefore) / 1024;
        state.counters["MB_per_s"] = 100 / wall;
        if (fKalvores->RatesDateText() != "12.03.2019") state.SkipWithError("the update did not succeed");
    }
}
BENCHMARK(BM_Flood)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
