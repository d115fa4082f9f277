// Helpers of the fuzz targets: a working folder in memory, whole-file reads and writes, and the
// check of a property (the rate file reads back, ...), which stops the run with the input saved.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/ratefile.h"

namespace fuzzing {

// Every run does file work: a folder on /dev/shm (memory) keeps that quick. It becomes the
// working folder once, and goes at the end; so the corpus folders must be given with absolute
// paths.
inline void EnterWorkFolder() {
    static std::filesystem::path folder;
    if (!folder.empty()) return;
    // KALVORES_FUZZ_WORK: where to make it (scripts/fuzz.sh gives a folder that it removes even
    // after a crash, which skips the removal below).
    const char* chosen = std::getenv("KALVORES_FUZZ_WORK");
    const std::filesystem::path base = chosen != nullptr                        ? std::filesystem::path(chosen)
                                       : std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                                    : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kalvores-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    folder = pattern;
    std::filesystem::current_path(folder);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(folder, ec);
    });
}

inline void WriteBytes(const char* name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::perror(name);
        std::abort();
    }
}

inline std::string ReadBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A broken property: libFuzzer saves the input that led here as a crash.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "property broken: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// The rate file of the current folder, which every extraction must leave readable.
inline void ReadBackRateFile(std::string& date, kalvores::TKalvores& rates, kalvores::TNumberFormat format) {
    try {
        kalvores::ReadRateFile(date, rates, format);
    } catch (const std::exception& error) {
        Fail("the rate file does not read back:", error.what());
    }
}

#define FUZZ_CHECK(condition, ...) \
    do {                           \
        if (!(condition)) ::fuzzing::Fail(#condition __VA_OPT__(, ) __VA_ARGS__); \
    } while (false)

}  // namespace fuzzing
