// The start-up measure: starts the program and the bare Qt window alternately (each first in
// every other pair), each in a fresh folder holding the sample kalvores.txt, and times each
// from just before fork/exec to the first paint of its main window (the time the child
// prints). Prints every run, both medians and their ratio; and the processor time each has used
// by its first paint (all its threads), which a loaded machine inflates far less than the
// elapsed time, with its ratio. Needs an X display (scripts/bench.sh runs it under Xvfb).
//
//     startup_measure [runs]      (default 21, at least 10)
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutMs = 30000;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct TStart {
    double paintMs;       // from just before fork to the first paint
    double paintCpuMs;    // processor time of the child up to its first paint (all its threads)
    double cpuMs;         // processor time of the child's whole run (user and system)
};

// One start of `program` in a fresh folder, or none when it failed.
std::optional<TStart> TimeOneStart(const std::string& program) {
    std::string pattern = (fs::temp_directory_path() / "kalvores-startup-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return std::nullopt;
    }
    const fs::path folder = pattern;
    fs::copy_file(fs::path(KALVORES_DIST) / "kalvores.txt", folder / "kalvores.txt");

    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        return std::nullopt;
    }
    const long long start = NowNs();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        std::perror("fork");
        close(out[0]);
        return std::nullopt;
    }

    std::string text;
    char buffer[256];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, kTimeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            std::fprintf(stderr, "%s: no first paint within %d ms\n", program.c_str(), kTimeoutMs);
            kill(child, SIGKILL);
            break;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.find('\n') != std::string::npos) break;
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    fs::remove_all(folder);

    if (text.find('\n') == std::string::npos) {
        std::fprintf(stderr, "%s: printed no time (exit status %d)\n", program.c_str(), status);
        return std::nullopt;
    }
    long long painted = 0;
    long long paintCpu = 0;
    if (std::sscanf(text.c_str(), "%lld %lld", &painted, &paintCpu) != 2) {
        std::fprintf(stderr, "%s: printed no times (%s)\n", program.c_str(), text.c_str());
        return std::nullopt;
    }
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return TStart{static_cast<double>(painted - start) / 1e6, static_cast<double>(paintCpu) / 1e6,
                  ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 21;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "startup_measure: no DISPLAY; run it under xvfb-run\n");
        return 2;
    }
    // The children draw on the X display, whatever platform the caller's tests use.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::string runtime = (fs::temp_directory_path() / "kalvores-runtime-XXXXXX").string();
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr && mkdtemp(runtime.data()) != nullptr) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);  // Qt wants one, private to the user
    }

    const std::string programs[2] = {KALVORES_STARTUP_PROGRAM, KALVORES_STARTUP_BARE};
    const char* names[2] = {"kalvores", "bare Qt window"};
    std::vector<double> paint[2], paintCpu[2], cpu[2], ratios, cpuRatios;
    // One start of each first, not counted: it loads the libraries and fonts into the page cache.
    for (const std::string& program : programs) {
        if (!TimeOneStart(program)) return 1;
    }
    for (int i = 0; i < runs; ++i) {
        // Each goes first in every other pair, so that neither gains from its place.
        for (int turn = 0; turn < 2; ++turn) {
            const int k = (turn + i) % 2;
            const std::optional<TStart> start = TimeOneStart(programs[k]);
            if (!start) return 1;
            paint[k].push_back(start->paintMs);
            paintCpu[k].push_back(start->paintCpuMs);
            cpu[k].push_back(start->cpuMs);
        }
        ratios.push_back(paint[0].back() / paint[1].back());
        cpuRatios.push_back(paintCpu[0].back() / paintCpu[1].back());
        std::printf("run %2d: kalvores %7.2f ms (cpu %6.2f by the paint, %6.2f in all)   bare %7.2f ms (cpu %6.2f, %6.2f)\n",
                    i + 1, paint[0].back(), paintCpu[0].back(), cpu[0].back(), paint[1].back(), paintCpu[1].back(),
                    cpu[1].back());
    }
    double medians[2];
    for (int k = 0; k < 2; ++k) {
        medians[k] = Median(paint[k]);
        std::printf("%-15s exec to first paint: median %7.2f ms (min %.2f, max %.2f) over %d runs; cpu median %.2f ms\n",
                    names[k], medians[k], *std::min_element(paint[k].begin(), paint[k].end()),
                    *std::max_element(paint[k].begin(), paint[k].end()), runs, Median(cpu[k]));
    }
    if (runtime.find("XXXXXX") == std::string::npos) fs::remove_all(runtime);
    std::printf("start-up ratio kalvores / bare: %.3f of the medians, %.3f median run by run (target: at most 1.05)\n",
                medians[0] / medians[1], Median(ratios));
    std::printf("processor time by the first paint: kalvores median %.2f ms, bare %.2f ms; ratio %.3f of the medians, "
                "%.3f median run by run\n",
                Median(paintCpu[0]), Median(paintCpu[1]), Median(paintCpu[0]) / Median(paintCpu[1]), Median(cpuRatios));
    return 0;
}
