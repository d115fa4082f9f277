// A fake download script as a list of steps, written in the interpreter's own language: a POSIX
// sh script wget.sh for /bin/sh, a batch file wget.bat for cmd, whichever the program runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

enum class TStream { Out, Err };
enum class TScriptForm { Sh, Batch };

class TFakeScript {
public:
    // Texts are UTF-8 and one line each; file names are plain names in the working folder.
    TFakeScript& Copy(const std::string& from, const std::string& to);
    // A line and its line end, in one write.
    TFakeScript& Print(const std::string& line, TStream stream = TStream::Out);
    // `before`, then the interpreter's working folder.
    TFakeScript& PrintFolder(const std::string& before);
    // `before`, then the value of the environment variable `name`.
    TFakeScript& PrintVariable(const std::string& before, const std::string& name);
    // `count` lines: `before`, the line's number from 0, `after`.
    TFakeScript& PrintNumbered(int count, const std::string& before, const std::string& after);
    // `before`, the number of lines in `file`, `after`.
    TFakeScript& PrintLineCount(const std::string& file, const std::string& before, const std::string& after);
    // Exactly these bytes (line ends, zero bytes and all), in one write.
    TFakeScript& Write(const std::string& bytes, TStream stream = TStream::Out);
    // `line` and a line end again and again, `bytes` in all; the last line may be cut short.
    TFakeScript& Flood(std::size_t bytes, const std::string& line, TStream stream = TStream::Out);
    TFakeScript& Wait(int ms);
    // Waits until the file `name` exists: the test makes it when the script may go on.
    TFakeScript& AwaitFile(const std::string& name);
    TFakeScript& MakeEmptyFile(const std::string& name);
    // A slow download: a child process that writes its process id into `file` and waits (for 10
    // minutes, or until the test's folder has gone).
    TFakeScript& Linger(const std::string& file);
    TFakeScript& AppendLine(const std::string& file, const std::string& line);
    // Reads a line of the interpreter's input; returns at the input's end too.
    TFakeScript& ReadInputLine();
    // Ends the interpreter that runs the script, as `exit` in a batch file does.
    TFakeScript& EndInterpreter();
    // Ends the script (not its interpreter) with the exit status `status`.
    TFakeScript& Exit(int status);
    // Removes the file `name` if it is there.
    TFakeScript& Remove(const std::string& name);

    // The script in the given form; `helper` is the path of kalvores-test-helper.
    std::string Render(TScriptForm form, const std::string& helper) const;
    // Writes the script under the name the program runs, in the working folder.
    void Install() const;

private:
    struct TStep {
        enum TKind {
            Copy, Print, Folder, Variable, Numbered, LineCount, Write, Flood, Wait, Await, Touch, Append, Read, End,
            Exit, Remove, Linger
        };
        TKind kind;
        std::string a, b, c;
        std::size_t n = 0;
        TStream stream = TStream::Out;
    };
    TFakeScript& Add(TStep step);
    static std::string HelperCall(const TStep& step, const std::string& tool, std::string (*quote)(const std::string&));
    std::vector<TStep> m_steps;
};

// kalvores-test-helper, which the fake scripts call.
std::filesystem::path TestHelper();

}  // namespace testing_support
