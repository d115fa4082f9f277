// The text-file layer: line ends, Ctrl-Z, reading past the end, CR LF on writing, and errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/atomicfile.h"
#include "test_support.h"
#include "core/textfile.h"

using namespace kalvores;
using testing_support::InOutMessage;
using testing_support::ReadFile;
using testing_support::TTempDir;
using testing_support::WriteFile;

namespace {

std::vector<std::string> ReadAllLines(const std::string& name) {
    TTextReader reader(name);
    std::vector<std::string> lines;
    while (!reader.Eof()) lines.emplace_back(reader.ReadLine());
    reader.Close();
    return lines;
}

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

}  // namespace

TEST(TextReader, SplitsLinesAtEveryKindOfLineEnd) {
    const std::vector<LineCase> cases = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nbb\r\n", {"a", "bb"}},
        {"LF", "a\nbb\n", {"a", "bb"}},
        {"CR alone", "a\rbb\r", {"a", "bb"}},
        {"mixed ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"last line without end", "x\r\ny", {"x", "y"}},
        {"empty lines kept", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        {"Ctrl-Z ends the file", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
        {"Ctrl-Z first", "\x1A" "abc", {}},
        {"zero bytes are text", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
        {"lone CR before Ctrl-Z", "a\r\x1A\n", {"a"}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile("f.txt", c.bytes);
        EXPECT_EQ(ReadAllLines("f.txt"), c.lines) << c.what;
    }
}

TEST(TextReader, LineEndsAcrossTheReadBufferAndLongLines) {
    TTempDir dir;
    // A CR LF pair split exactly at the 1 MB read chunk, then a line far longer than the chunk.
    std::string first(1024 * 1024 - 1, 'a');
    std::string longLine(3 * 1024 * 1024 + 17, 'b');
    WriteFile("f.txt", first + "\r\n" + longLine + "\rz");
    const auto lines = ReadAllLines("f.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "z");
}

// A line read with a limit: its first `limit` bytes, and whether it was longer; the lines
// after it are read as without the limit, whichever line end it had and wherever the read
// buffer ended.
TEST(TextReader, ALimitedLineKeepsItsStartAndReadsPastTheRest) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t limit;
        std::vector<std::pair<std::string, bool>> lines;  // each line read, and whether it was cut
    };
    const std::string chunkLess1(1024 * 1024 - 1, 'a');  // a CR after it ends the first read
    const std::string big(3 * 1024 * 1024 + 17, 'b');
    const std::vector<Case> cases = {
        {"short lines", "ab\r\ncd\nef\rg", 2, {{"ab", false}, {"cd", false}, {"ef", false}, {"g", false}}},
        {"one byte over", "abc\r\nde\nfgh\rijk", 2, {{"ab", true}, {"de", false}, {"fg", true}, {"ij", true}}},
        {"empty lines", "\r\n\n\rabc", 0, {{"", false}, {"", false}, {"", false}, {"", true}}},
        {"LF CR is two ends", "abc\n\rd", 1, {{"a", true}, {"", false}, {"d", false}}},
        {"Ctrl-Z in a long line", "abcdef\x1A" "gh\r\n", 3, {{"abc", true}}},
        {"CR LF split at the read buffer", chunkLess1 + "\r\nz", 10, {{std::string(10, 'a'), true}, {"z", false}}},
        {"CR alone at the read buffer", chunkLess1 + "\rz", 10, {{std::string(10, 'a'), true}, {"z", false}}},
        {"lines longer than the buffer", big + "\r" + big + "\r\n" + big + "\nz" + big, 4,
         {{"bbbb", true}, {"bbbb", true}, {"bbbb", true}, {"zbbb", true}}},
        {"a long line kept whole", big + "\rz", big.size(), {{big, false}, {"z", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        WriteFile("f.txt", c.bytes);
        TTextReader reader("f.txt");
        std::vector<std::pair<std::string, bool>> lines;
        while (!reader.Eof()) {
            bool cut = true;
            const std::string_view line = reader.ReadLine(c.limit, cut);
            lines.emplace_back(line, cut);
        }
        bool cut = true;
        EXPECT_EQ(reader.ReadLine(c.limit, cut), "");  // past the end
        EXPECT_FALSE(cut);
        reader.Close();
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(TextReader, ManyCrOnlyLinesStayLinear) {
    TTempDir dir;
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += "line\r";
    WriteFile("f.txt", bytes);
    const auto lines = ReadAllLines("f.txt");
    ASSERT_EQ(lines.size(), 200000u);
    EXPECT_EQ(lines.back(), "line");
}

TEST(TextReader, ReadingPastTheEndGivesEmptyLines) {
    TTempDir dir;
    WriteFile("f.txt", "only\r\n");
    TTextReader reader("f.txt");
    EXPECT_EQ(reader.ReadLine(), "only");
    EXPECT_TRUE(reader.Eof());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_TRUE(reader.Eof());
}

TEST(TextReader, MissingFileRaisesAnErrorNamingFileAndReason) {
    TTempDir dir;
    try {
        TTextReader reader("kalvores.txt");
        FAIL() << "no error";
    } catch (const TInOutError& e) {
        EXPECT_EQ(e.what(), InOutMessage("Impossible d'ouvrir le fichier", "kalvores.txt", ENOENT));
    }
}

TEST(TextReader, ReadingAFolderRaisesTheInOutError) {
    TTempDir dir;
    std::filesystem::create_directory("kalvores.txt");
    // Opening a folder for reading succeeds on Linux, and the first read fails; on Windows the
    // opening fails already. The message names the file, then gives the system's reason.
    try {
        TTextReader reader("kalvores.txt");
        reader.Eof();
        FAIL() << "no error";
    } catch (const TInOutError& e) {
        const std::string text = e.what();
        const std::string quotedEnd = "kalvores.txt\"";
        const std::size_t name = text.find(quotedEnd);
        ASSERT_NE(name, std::string::npos) << text;
        EXPECT_NE(text.find_first_not_of(" :", name + quotedEnd.size()), std::string::npos) << "no reason in: " << text;
    }
}

TEST(TextWriter, EndsEveryLineWithCrLf) {
    TTempDir dir;
    TTextWriter writer("out.txt");
    writer.WriteLine("05.03.2019");
    writer.WriteLine("");
    writer.WriteLine("USD a\rb");
    writer.Close();
    EXPECT_EQ(ReadFile("out.txt"), "05.03.2019\r\n\r\nUSD a\rb\r\n");
}

TEST(TextWriter, FailuresRaiseTheInOutError) {
    TTempDir dir;
    EXPECT_THROW(TTextWriter("no-such-folder/out.txt"), TInOutError);
    // The disk-full error: core_posix_test.cpp.
}
