// The seeding of a user's rate folder from the installed files: a missing file copied, a
// download script that the project shipped replaced by the installed one, an edited one kept and
// a newer one told once per installed version, the rates never replaced, a link never followed.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/userfolder.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::string Sum(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

const std::string kOldScript = "echo old\n";
const std::string kNewScript = "echo new\n";

// An installed folder of a sample rate file and a script, with the list of the shipped scripts
// (the old and the new script, both as wget.sh), and a user's folder beside it.
class UserFolderSeed : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(m_dir.Path() / "installed");
        WriteFile(Installed("kalvores.txt"), "sample rates\n");
        WriteFile(Installed("wget.sh"), kNewScript);
        WriteFile(Installed("wget.bat"), "rem new\r\n");
        WriteFile(Installed(kShippedScriptsFile),
                  Sum(kOldScript) + "  wget.sh\n" + Sum(kNewScript) + "  wget.sh\n" + Sum("rem new\r\n") + "  wget.bat\n");
    }
    fs::path Installed(const std::string& name) const { return m_dir.Path() / "installed" / name; }
    fs::path Mine(const std::string& name) const { return m_dir.Path() / "mine" / name; }

    // One seeding of the user's folder; what it said.
    QStringList Seed() {
        QStringList said;
        std::string reason;
        const TInstalledFiles installed{QString::fromStdString((m_dir.Path() / "installed").string()),
                                        {"kalvores.txt", "wget.sh", "wget.bat"}};
        EXPECT_TRUE(SeedUserFolder(QString::fromStdString((m_dir.Path() / "mine").string()), installed, said, reason))
            << reason;
        return said;
    }

    TTempDir m_dir;
};

TEST_F(UserFolderSeed, ReplacesOnlyTheShippedScriptsNobodyEdited) {
    struct TCase {
        const char* name;
        std::string file;     // the file of the user's folder
        std::string before;   // its bytes before the seeding
        std::string after;    // and after
        const char* said;     // what the seeding says, "" for nothing
    };
    const TCase cases[] = {
        {"a shipped old script is replaced", "wget.sh", kOldScript, kNewScript, "Le script wget.sh du dossier est remplacé"},
        {"the installed script stays", "wget.sh", kNewScript, kNewScript, ""},
        {"an edited script is kept and told", "wget.sh", "echo mine\n", "echo mine\n", "Un wget.sh plus récent est installé"},
        {"a sum shipped for wget.sh is not wget.bat's", "wget.bat", kOldScript, kOldScript, "Un wget.bat plus récent est installé"},
        {"the rates are never replaced", "kalvores.txt", "my rates\n", "my rates\n", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir.Path() / "mine");
        fs::create_directory(m_dir.Path() / "mine");
        WriteFile(Mine(c.file), c.before);
        const QStringList said = Seed();
        EXPECT_EQ(ReadFile(Mine(c.file)), c.after);
        if (*c.said == '\0') {
            EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        } else {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.said))) << said[0].toStdString();
        }
        EXPECT_TRUE(Seed().isEmpty()) << "the second seeding said something";
        EXPECT_EQ(ReadFile(Mine(c.file)), c.after);
    }
}

TEST_F(UserFolderSeed, CopiesWhatTheFolderLacks) {
    EXPECT_TRUE(Seed().isEmpty());
    EXPECT_EQ(ReadFile(Mine("kalvores.txt")), "sample rates\n");
    EXPECT_EQ(ReadFile(Mine("wget.sh")), kNewScript);
    EXPECT_EQ(ReadFile(Mine("wget.bat")), "rem new\r\n");
}

TEST_F(UserFolderSeed, TellsAnEditedScriptOncePerInstalledVersion) {
    fs::create_directory(m_dir.Path() / "mine");
    WriteFile(Mine("wget.sh"), "echo mine\n");
    const QStringList first = Seed();
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].contains(QString::fromStdString(Installed("wget.sh").string()))) << first[0].toStdString();
    EXPECT_TRUE(Seed().isEmpty());

    WriteFile(Installed("wget.sh"), "echo newer\n");
    EXPECT_EQ(Seed().size(), 1) << "a newer installed script is told again";
    EXPECT_TRUE(Seed().isEmpty());
    EXPECT_EQ(ReadFile(Mine("wget.sh")), "echo mine\n");
}

TEST_F(UserFolderSeed, LeavesALinkAsItIs) {
    fs::create_directory(m_dir.Path() / "mine");
    WriteFile(m_dir.Path() / "outside", kOldScript);
    std::error_code error;
    fs::create_symlink(m_dir.Path() / "outside", Mine("wget.sh"), error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    fs::create_symlink(m_dir.Path() / "nowhere", Mine("kalvores.txt"));

    EXPECT_TRUE(Seed().isEmpty());
    EXPECT_TRUE(fs::is_symlink(Mine("wget.sh")));
    EXPECT_EQ(ReadFile(m_dir.Path() / "outside"), kOldScript) << "the file the link points to was written";
    EXPECT_TRUE(fs::is_symlink(Mine("kalvores.txt")));
    EXPECT_FALSE(fs::exists(m_dir.Path() / "nowhere")) << "the link to nowhere was written through";
}

TEST_F(UserFolderSeed, SaysWhyTheFolderCannotBeMade) {
    WriteFile(m_dir.Path() / "mine", "a file in the folder's place\n");
    QStringList said;
    std::string reason;
    EXPECT_FALSE(SeedUserFolder(QString::fromStdString((m_dir.Path() / "mine").string()),
                                {QString::fromStdString((m_dir.Path() / "installed").string()), {"wget.sh"}}, said, reason));
    EXPECT_NE(reason.find("Impossible de créer le dossier"), std::string::npos) << reason;
}

}  // namespace
