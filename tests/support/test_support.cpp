// Shared helpers of the tests; what differs between Windows and POSIX systems is at the end.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>
#else
#include <signal.h>
#include <sys/types.h>
#endif

namespace testing_support {

namespace {

// A name that no other run picks: random, since test processes run side by side.
std::filesystem::path NewTempFolder() {
    std::random_device seed;
    // Two 32-bit draws form the 64-bit seed, the first supplying the upper half.
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "kalvores-test-" << std::hex << random();
        const std::filesystem::path path = base / name.str();
        // create_directory makes the folder only if nothing stands there yet: a taken name is
        // never shared.
        if (std::filesystem::create_directory(path)) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            return path;
        }
    }
    throw std::runtime_error("no free temporary folder name in " + base.string());
}

}  // namespace

// The previous folder is read before the body changes it. The current folder belongs to the whole
// process, so relative paths used during this object's life resolve inside the temporary folder.
TTempDir::TTempDir() : m_path(NewTempFolder()), m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(m_path);
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // The folder is left first because Windows does not remove a process's current folder. Errors
    // go into ec throughout, since a destructor must not throw.
    std::filesystem::current_path(m_previous, ec);
    // Folders made read-only by a test must be writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator enters a folder only at the next increment, so the rights are added just
        // before they are needed.
        if (it->is_directory(ec)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                               std::filesystem::perm_options::add, ec);
    }
    // The iteration yields only what lies below m_path, so the top folder needs its own call.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps Windows from turning each line feed into CR LF; the file holds exactly the
    // given bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    // An empty file sets the fail bit of s, not an exception, and the result is an empty string.
    s << in.rdbuf();
    return s.str();
}

// Every line ends in CR LF afterwards, the last one too: "a\nb" and "a\r\nb\n" both give
// "a\r\nb\r\n". Only one CR is dropped per line, so a second one before the line feed survives.
// Empty text stays empty.
std::string LineByLineCopy(const std::string& text) {
    std::string copied;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // Taken while end still tells whether a line feed was found; the next statement overwrites
        // that.
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        copied += line + "\r\n";
        at = next;
    }
    return copied;
}

std::filesystem::path Fixture(const std::string& name) { return std::filesystem::path(KALVORES_FIXTURES) / name; }
std::filesystem::path DistFile(const std::string& name) { return std::filesystem::path(KALVORES_DIST) / name; }

// Builds the path without checking that the file exists; the fixed folder serves only when
// SystemRoot is unset.
std::filesystem::path SystemCurl() {
    const char* root = std::getenv("SystemRoot");
    return std::filesystem::path(root != nullptr ? root : "C:\\windows") / "System32" / "curl.exe";
}

namespace {

// What the atomic writes put between a target's name and ".new".
const std::regex& TempPart() {
    // A dot, decimal digits, a hyphen and exactly eight lower-case hexadecimal digits, as in
    // ".12-0a1b2c3d.new". Being static, the expression is compiled once.
    static const std::regex part("\\.[0-9]+-[0-9a-f]{8}\\.new");
    return part;
}

}  // namespace

std::vector<std::string> TemporariesOf(const std::string& target) {
    // Going through u8string makes the bytes count as UTF-8; a plain string would be read in the
    // code page on Windows.
    const std::filesystem::path path(std::u8string(target.begin(), target.end()));
    std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent, so the current folder is searched. The results are still
    // built from the original parent, and so come out without a leading "./".
    if (folder.empty()) folder = ".";
    const std::u8string base = path.filename().u8string();
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list through ec.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::u8string name = entry.path().filename().u8string();
        if (!name.starts_with(base)) continue;
        const std::string rest(name.begin() + static_cast<std::ptrdiff_t>(base.size()), name.end());
        // The whole rest must match: for the target rates.txt, rates.txt.12-0a1b2c3d.new is
        // listed, while rates.txt.new and rates.txt itself are not.
        if (!std::regex_match(rest, TempPart())) continue;
        const std::u8string named = (path.parent_path() / entry.path().filename()).u8string();
        names.emplace_back(named.begin(), named.end());
    }
    // Directory order is unspecified; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces every such part anywhere in the text, so "a.txt.12-0a1b2c3d.new" reads "a.txt.new" and
// messages with random names can be compared with fixed ones.
std::string WithPlainTempNames(std::string text) { return std::regex_replace(text, TempPart(), ".new"); }

bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link, std::string& why) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    if (ec) why = ec.message();
    return !ec;
}

// The path depends on the current folder at the time of the call; an absolute name replaces that
// folder altogether.
std::string InOutMessage(const std::string& doing, const std::string& name, int errorNumber) {
    return doing + " \"" + (std::filesystem::current_path() / name).string() + "\" : " + std::strerror(errorNumber);
}

#if defined(_WIN32)

namespace {
PROCESS_MEMORY_COUNTERS MemoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // A cb of zero marks the failure, which the two readers below turn into -1.
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) counters.cb = 0;
    return counters;
}
}  // namespace

long ResidentKb() {
    const PROCESS_MEMORY_COUNTERS counters = MemoryCounters();
    return counters.cb == 0 ? -1 : static_cast<long>(counters.WorkingSetSize / 1024);
}

long PeakResidentKb() {
    const PROCESS_MEMORY_COUNTERS counters = MemoryCounters();
    return counters.cb == 0 ? -1 : static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

// Windows keeps the peak for the process's whole life: it then includes the start-up.
void RestartPeakResident() {}

bool ProcessRunning(std::int64_t id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) return false;
    // A process handle is signalled once the process has ended, so a zero wait that times out
    // means it still runs. Opening alone proves nothing: an ended process can be opened while
    // someone holds a handle to it.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

bool AskToEnd(std::int64_t, TEndRequest) { return false; }

void KillProcess(std::int64_t id) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) throw std::runtime_error("cannot open process " + std::to_string(id));
    const BOOL killed = TerminateProcess(process, 9);
    CloseHandle(process);
    if (!killed) throw std::runtime_error("cannot end process " + std::to_string(id));
}

std::string ConsoleCodePage(const std::string& utf8) {
    // The conversion below fails on a length of zero, which would be reported as invalid UTF-8.
    if (utf8.empty()) return utf8;
    // Each conversion runs twice: with no buffer to learn the size, then into a string of that
    // size.
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
    if (wide <= 0) throw std::invalid_argument("not UTF-8: " + utf8);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), wide);
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_OEMCP, 0, text.data(), wide, nullptr, 0, nullptr, &lossy);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, text.data(), wide, bytes.data(), size, nullptr, &lossy);
    // Set when a character was replaced by the default one; throwing keeps a test from comparing
    // against a question mark.
    if (lossy) throw std::invalid_argument("the console's code page cannot hold " + utf8);
    return bytes;
}

#else

namespace {
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // For "VmRSS:    1234 kB" strtol skips the blanks, stops before the unit and gives 1234.
        // Without the file or the field the result is -1.
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::string(field).size(), nullptr, 10);
    }
    return -1;
}
}  // namespace

long ResidentKb() { return StatusKb("VmRSS:"); }
long PeakResidentKb() { return StatusKb("VmHWM:"); }
// On Linux, writing 5 here resets VmHWM to the present resident size, so a later peak covers only
// what follows. Where the file cannot be opened, nothing happens.
void RestartPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A child of ours that has ended counts as running until it is reaped (QProcess does that);
// where the system shows its processes' states (Linux), an ended one that is not ours, waiting
// for a parent that may never reap it, does not.
bool ProcessRunning(std::int64_t id) {
    // Signal 0 only tests for the process and sends nothing. Zero and negative ids are turned away
    // because kill would take them for process groups.
    if (id <= 0 || kill(static_cast<pid_t>(id), 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The line reads like "123 (my prog) S ...", and the name may itself hold blanks and
    // parentheses. The last ')' ends it, and the state letter stands two places on; Z marks an
    // ended process not yet reaped.
    const std::size_t name = line.rfind(')');
    return name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'Z';
}

bool AskToEnd(std::int64_t id, TEndRequest request) {
    return kill(static_cast<pid_t>(id), request == TEndRequest::Terminate ? SIGTERM : SIGINT) == 0;
}

void KillProcess(std::int64_t id) {
    if (kill(static_cast<pid_t>(id), SIGKILL) != 0) {
        throw std::runtime_error("cannot end process " + std::to_string(id) + ": " + std::strerror(errno));
    }
}

std::string ConsoleCodePage(const std::string& utf8) { return utf8; }

#endif

// Take beforeKb before the measured work: from 20000 to a peak of 26000 the growth is 6000, which
// passes a limit of 8000. Under the address sanitizer nothing is checked.
void ExpectPeakGrowthBelow(long beforeKb, long limitKb, const char* what) {
#if !defined(__SANITIZE_ADDRESS__)
    // Catches the -1 of a failed reading. ASSERT leaves only this function, so the calling test
    // runs on.
    ASSERT_GE(beforeKb, 0) << "the memory use cannot be read here";
    const long growthKb = PeakResidentKb() - beforeKb;
    ::testing::Test::RecordProperty("peak_growth_kb", static_cast<int>(growthKb));
    EXPECT_LT(growthKb, limitKb) << what;
#else
    (void)beforeKb, (void)limitKb, (void)what;
#endif
}

}  // namespace testing_support
