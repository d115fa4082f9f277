// Failures that only POSIX systems let a test bring about: a full disk (the /dev/full device,
// written in a file's place) and a folder closed by its permission bits to a user who is not
// root. Windows has no counterpart of either, so this file is built on POSIX systems alone; the
// failures that every system can show are in core_extraction_test.cpp.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>
#include <optional>
#include <string>

#include "core/atomicfile.h"
#include "core/extraction.h"
#include "extraction_support.h"
#include "core/ratefile.h"
#include "test_support.h"
#include "core/textfile.h"

using namespace kalvores;
using namespace testing_support;

namespace fs = std::filesystem;

namespace {

bool HaveDevFull() {
    std::error_code ec;
    return fs::is_character_file("/dev/full", ec);
}

const std::string kWriting = "Impossible d'écrire le fichier";

// Puts the full disk where the extraction writes the temporary file of `target`. The temporary
// file is created as always, and nothing can be put in its place beforehand: its lines go to the
// device instead.
std::function<void()> FullDiskAt(const char* target) {
    return [target] {
        SetTempStreamForTests([target](const std::string& written) -> std::FILE* {
            return written == target ? std::fopen("/dev/full", "wb") : nullptr;
        });
    };
}

}  // namespace

TEST(TextWriter, ADiskFullRaisesTheInOutError) {
    if (!HaveDevFull()) GTEST_SKIP() << "no /dev/full to fill the disk with";
    TTempDir dir;
    // The disk-full error shows at the latest when the buffered bytes go out.
    TTextWriter writer("/dev/full");
    EXPECT_THROW(
        {
            for (int i = 0; i < 100000; ++i) writer.WriteLine("0123456789");
            writer.Close();
        },
        TInOutError);
}

TEST(ExtractRatesFaults, ADiskFullIsToldAndLeavesCompleteFiles) {
    if (!HaveDevFull()) GTEST_SKIP() << "no /dev/full to fill the disk with";
    RunFaultCases({
        {"disk full writing the backup", "realistic.html", true, FullDiskAt("kalvores.bak"),
         {UpdateError(InOutMessage(kWriting, "kalvores.bak.new", ENOSPC) + ".")}, TState::Former, TState::OldBackup},
        {"disk full writing the new rate file", "realistic.html", true, FullDiskAt("kalvores.txt"),
         {UpdateError(InOutMessage(kWriting, "kalvores.txt.new", ENOSPC) + ".")}, TState::Former,
         TState::FormerCopied},
        {"disk full writing the restore", "rows-15.html", true, FullDiskAt("kalvores.txt"),
         {kTooFew, UpdateError(InOutMessage(kWriting, "kalvores.txt.new", ENOSPC) + ".")}, TState::Former,
         TState::FormerCopied},
    });
    SetTempStreamForTests({});
    EXPECT_TRUE(HaveDevFull());  // the temporary files went, not the device
}

namespace {

// The child's exit status when it cannot become the unprivileged user.
constexpr int kCannotSwitchUser = 77;

struct TChildRun {
    bool cannotSwitchUser = false;
    std::string report;  // the child's dialogs and what it showed
};

// Runs an extraction in a child process under an unprivileged user (root ignores the folder's
// permission bits); the child sends back its dialogs and what it showed. Anything that goes
// wrong but the switch of user is a failure of the test.
TChildRun ExtractAsNobody() {
    TChildRun run;
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return run;
    }
    if (child == 0) {
        close(channel[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0)) {
            _exit(kCannotSwitchUser);
        }
        TRun run;
        Extract(run);
        std::string report;
        for (const TMessage& m : run.host.messages) report += m.caption + "|" + m.text + "\n";
        report += "shown " + run.host.shownDate + " " + std::to_string(run.host.shownRates.size()) + "\n";
        report += "list " + run.date + " " + std::to_string(run.rates.size()) + "\n";
        const ssize_t written = write(channel[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(channel[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) run.report.append(buffer, got);
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "waitpid: " << std::strerror(errno);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotSwitchUser) {
        run.cannotSwitchUser = true;
    } else if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the extraction's child process was killed by signal " << WTERMSIG(status);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the extraction's child process ended with status " << WEXITSTATUS(status);
    }
    return run;
}

}  // namespace

// Unlike a folder standing in one file's place, a closed folder lets no file at all be created.
TEST(ExtractRatesFaults, AFolderThatCannotBeWrittenChangesNothing) {
    TTempDir dir;
    WriteFile(kRateFile, Former());
    WriteFile(kBackupFile, kOldBackup);
    WriteFile(kPageFile, Page("realistic.html"));
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const TChildRun run = ExtractAsNobody();
    if (run.cannotSwitchUser) GTEST_SKIP() << "cannot run the extraction as a user without write access to the folder";

    EXPECT_EQ(WithPlainTempNames(run.report), std::string(kUpdateErrorCaption) + "|" +
                           InOutMessage("Impossible de créer le fichier", "kalvores.bak.new", EACCES) + ".\n" +
                           "shown 04.03.2019 31\nlist 04.03.2019 31\n");
    ExpectFile(kRateFile, TState::Former);
    ExpectFile(kBackupFile, TState::OldBackup);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 3u);  // no temporary file left behind
}

// The wording of the input/output error, with the reasons that Linux gives.
TEST(TextFiles, ErrorsSayInFrenchWhatFailedOnWhichFileByItsFullPath) {
    const std::string opening = "Impossible d'ouvrir le fichier";
    struct Case {
        const char* what;
        std::function<void()> run;  // in a fresh working folder
        std::function<std::string()> message;
    };
    const std::vector<Case> cases = {
        {"missing file", [] { TTextReader reader("kalvores.txt"); },
         [&] { return InOutMessage(opening, "kalvores.txt", ENOENT); }},
        {"name through the current folder", [] { TTextReader reader("./kalvores.tmp"); },
         [&] { return InOutMessage(opening, "kalvores.tmp", ENOENT); }},
        // Opening a folder for reading succeeds on Linux; the first read fails.
        {"unreadable file",
         [] {
             std::filesystem::create_directory("kalvores.txt");
             TTextReader reader("kalvores.txt");
             reader.Eof();
         },
         [] { return InOutMessage("Impossible de lire le fichier", "kalvores.txt", EISDIR); }},
        {"file in a missing folder", [] { TTextWriter writer("no-such-folder/kalvores.bak"); },
         [] { return InOutMessage("Impossible de créer le fichier", "no-such-folder/kalvores.bak", ENOENT); }},
        // The disk-full error shows when the buffered bytes go out; an absolute name stays as given.
        {"full disk",
         [] {
             TTextWriter writer("/dev/full");
             for (int i = 0; i < 100000; ++i) writer.WriteLine("0123456789");
             writer.Close();
         },
         [] { return "Impossible d'écrire le fichier \"/dev/full\" : " + std::string(std::strerror(ENOSPC)); }},
        {"rename of a missing file", [] { ReplaceFile("kalvores.txt.new", "kalvores.txt"); },
         [] {
             const std::filesystem::path here = std::filesystem::current_path();
             return "Impossible de renommer le fichier \"" + (here / "kalvores.txt.new").string() + "\" en \"" +
                    (here / "kalvores.txt").string() + "\" : " + std::strerror(ENOENT);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const TInOutError& e) {
            EXPECT_EQ(e.what(), c.message());
        }
    }
}
