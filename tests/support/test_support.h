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

// The input/output error's message as the user reads it, for a file of the current folder:
// `doing` ("Impossible d'ouvrir le fichier") and the system's reason for `errorNumber`.
std::string InOutMessage(const std::string& doing, const std::string& name, int errorNumber);
// This process's memory in physical use, now and at its peak since the last restart, in KiB;
// -1 when the system does not tell.
long ResidentKb();
long PeakResidentKb();
void RestartPeakResident();

// Whether the process `id` is there and has not ended; ending it at once, as a crash would.
bool ProcessRunning(std::int64_t id);
void KillProcess(std::int64_t id);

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
