// Shared helpers of the tests: a temporary working folder, file contents, recorded messages, the
// process's memory use, the console's code page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/messages.h"
#include "printers.h"

namespace testing_support {

// How long a test waits for what must come before it calls it a hang, in milliseconds. Waits end
// as soon as their condition holds, so this is never a measure of speed: it lies far above what
// the slowest run seen needs (Wine on two loaded cores).
inline constexpr int kHangMs = 300000;

// A fresh folder that is the working folder while the object lives.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
// `text` as the update's line-by-line copy leaves it: CR LF after every line, the last too.
std::string LineByLineCopy(const std::string& text);
// A file of the test fixtures (tests/fixtures) or of dist/.
std::filesystem::path Fixture(const std::string& name);
std::filesystem::path DistFile(const std::string& name);
// Where Windows 10 and later keep their curl.exe, which wget.bat falls back on (Windows only).
std::filesystem::path SystemCurl();

// The temporary files of `target` that the atomic writes left beside it: the names that they
// give for it alone ("kalvores.txt.<process id>-<random part>.new"), in name order. Not the
// target's name with ".new" alone, which is nobody's temporary file.
std::vector<std::string> TemporariesOf(const std::string& target);
// `text` with every such temporary name written as its target's name and ".new", so that a
// message that names one can be compared whole.
std::string WithPlainTempNames(std::string text);
// Makes `link` a symbolic link to `target`; false, with the system's reason in `why`, where the
// system refuses (Windows without the right to make links, some Wine set-ups).
bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link, std::string& why);

// The input/output error's message as the user reads it, for a file of the current folder:
// `doing` ("Impossible d'ouvrir le fichier") and the system's reason for `errorNumber`.
std::string InOutMessage(const std::string& doing, const std::string& name, int errorNumber);
// This process's memory in physical use, now and at its peak since the last restart, in KiB;
// -1 when the system does not tell.
long ResidentKb();
long PeakResidentKb();
void RestartPeakResident();
// Checks that the peak since RestartPeakResident() lies less than `limitKb` above `beforeKb`
// (ResidentKb() then), and records the growth as the test's property "peak_growth_kb". Not under
// AddressSanitizer, which keeps freed memory for a while.
void ExpectPeakGrowthBelow(long beforeKb, long limitKb, const char* what);

// Whether the process `id` is there and has not ended; ending it at once, as a crash would.
bool ProcessRunning(std::int64_t id);
void KillProcess(std::int64_t id);
// Asks the process `id` to end as a shutdown (SIGTERM) or Ctrl+C in its terminal (SIGINT)
// would; false where the system has no such request for another process (Windows: its console
// events reach only the processes of one's own console).
enum class TEndRequest { Terminate, Interrupt };
bool AskToEnd(std::int64_t id, TEndRequest request);

// A UTF-8 text as console programs write it: in the console's (OEM) code page on Windows, where
// cmd also reads batch files in it; unchanged elsewhere.
std::string ConsoleCodePage(const std::string& utf8);

struct TMessage {
    std::string caption;
    std::string text;
    kalvores::TMsgKind kind;
    bool operator==(const TMessage&) const = default;
};

class TRecordedMessages : public kalvores::IMessages {
public:
    void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind) override {
        messages.push_back({caption, text, kind});
    }
    std::vector<TMessage> messages;
};

}  // namespace testing_support
