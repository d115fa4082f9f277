// kalvores-test-helper: what the fake download scripts cannot say the same way in sh and in cmd
// (exact bytes in one write, a pause of milliseconds, a flood, a line count), in standard C++ so
// that both script forms call the same program.
//
//   sleep MS                        waits MS milliseconds
//   await FILE                      makes FILE.waiting (empty), waits until FILE exists (for 10
//                                   minutes at most, and no longer than its folder exists),
//                                   then makes FILE.seen (empty)
//   write out|err HEX               writes the bytes HEX spells, in one write
//   flood out|err COUNT HEX         writes the bytes HEX spells and a line end again and again,
//                                   COUNT bytes in all (cut inside a line as the count falls)
//   count FILE HEXBEFORE HEXAFTER   prints BEFORE, the number of lines of FILE, AFTER and a line end
//   linger FILE                     writes its process id into FILE (made whole), then waits for
//                                   10 minutes, or until its folder has gone: a slow download
//   record FILE                     copies its standard input, to its end, into FILE (made whole
//                                   at the end, so that FILE is there only once all is in)
//
// Texts come as hexadecimal, so that no quoting rule of either interpreter can change them.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

std::string FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) throw std::invalid_argument("odd hexadecimal text");
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::FILE* Stream(const std::string& name) {
    if (name == "out") return stdout;
    if (name == "err") return stderr;
    throw std::invalid_argument("no stream " + name);
}

// One write of the whole text: a buffer as large as the text holds it until the flush.
void WriteOnce(std::FILE* stream, const std::string& bytes) {
    std::setvbuf(stream, nullptr, _IOFBF, std::max<std::size_t>(bytes.size(), BUFSIZ));
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

void Flood(std::FILE* stream, long long count, const std::string& line) {
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += line + "\n";
    for (; count > 0; count -= static_cast<long long>(chunk.size())) {
        std::fwrite(chunk.data(), 1, static_cast<std::size_t>(std::min<long long>(count, chunk.size())), stream);
    }
    std::fflush(stream);
}

// A test lets the script go on by making the file: the script waits for the test, however slow
// the machine, and still ends some day if the test never does.
void AwaitFile(const std::string& file) {
    // Told first, so that a test can wait until the script has come this far: killing the
    // interpreter while it starts this program can leave, under Wine, a half-started process
    // that never runs and never ends, holding the test's output open.
    std::ofstream(file + ".waiting", std::ios::binary);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    // A test that has ended removes its folder: the file can come no more, and a helper that
    // waited on would keep the test's output open to its end (Wine's processes inherit it).
    // Under Wine the folder itself stays while it is this helper's current folder, emptied of
    // the test's files (the script among them): an empty folder is as good as gone.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    const auto folderGone = [&] {
        if (folder.empty()) return false;
        if (!std::filesystem::exists(folder, error)) return true;
        const bool empty = std::filesystem::is_empty(folder, error);
        return !error && empty;
    };
    while (!std::ifstream(file) && !folderGone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Told back, so that a test that lets a script go on can wait until it has before it removes
    // the folder (the file would go unseen, and the script wait on).
    if (std::ifstream(file)) std::ofstream(file + ".seen", std::ios::binary);
}

long ProcessId() {
#ifdef _WIN32
    return static_cast<long>(GetCurrentProcessId());
#else
    return static_cast<long>(getpid());
#endif
}

long LineCount(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return static_cast<long>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

int Run(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "sleep" && argc == 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argv[2])));
    } else if (command == "await" && argc == 3) {
        AwaitFile(argv[2]);
    } else if (command == "write" && argc == 4) {
        WriteOnce(Stream(argv[2]), FromHex(argv[3]));
    } else if (command == "flood" && argc == 5) {
        Flood(Stream(argv[2]), std::stoll(argv[3]), FromHex(argv[4]));
    } else if (command == "record" && argc == 3) {
        std::string input;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) input.append(buffer, got);
        const std::string part = std::string(argv[2]) + ".part";
        std::ofstream(part, std::ios::binary) << input;
        std::rename(part.c_str(), argv[2]);
    } else if (command == "linger" && argc == 3) {
        const std::string part = std::string(argv[2]) + ".part";
        std::ofstream(part, std::ios::binary) << ProcessId();
        std::rename(part.c_str(), argv[2]);
        AwaitFile(std::string(argv[2]) + ".never");
    } else if (command == "count" && argc == 5) {
        WriteOnce(stdout, FromHex(argv[3]) + std::to_string(LineCount(argv[2])) + FromHex(argv[4]) + "\n");
    } else {
        std::fputs("usage: kalvores-test-helper sleep|await|write|flood|count|record|linger ...\n", stderr);
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kalvores-test-helper: %s\n", error.what());
        return 2;
    }
}
