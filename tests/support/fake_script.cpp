// A fake download script in sh or batch form (see fake_script.h).
#include "fake_script.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "platform/commandprocess.h"
#include "test_support.h"

namespace testing_support {

namespace {

void RequireOneLine(const std::string& text) {
    if (text.find_first_of("\r\n") != std::string::npos) throw std::invalid_argument("not one line: " + text);
}

void RequireName(const std::string& name) {
    const bool valid = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                       });
    if (!valid) throw std::invalid_argument("not a variable name: " + name);
}

std::string Hex(const std::string& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        hex.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
    }
    return hex.empty() ? "\"\"" : hex;  // an empty argument must still be there
}

const char* StreamName(TStream stream) { return stream == TStream::Out ? "out" : "err"; }

// ---- sh

std::string ShQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// ---- cmd

// A quoted argument; % would still be expanded inside the quotes.
std::string BatchQuote(const std::string& text) {
    if (text.find('"') != std::string::npos) throw std::invalid_argument("a double quote in " + text);
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '%' ? std::string("%%") : std::string(1, c);
    return quoted + "\"";
}

// The text of an echo command, built from literal texts and expansions (%CD%, %%i), so that cmd
// prints the literal texts as they are. Outside double quotes ^ & | < > and ! are taken by cmd
// unless a caret precedes them; inside them the caret would be printed, so the quote state is
// followed across the pieces. A percent sign is doubled everywhere.
class TEchoText {
public:
    TEchoText& Literal(const std::string& text) {
        for (const char c : text) {
            if (c == '"') m_quoted = !m_quoted;
            if (c == '%') {
                m_text += "%%";
            } else if (!m_quoted && std::string_view("^&|<>!").find(c) != std::string_view::npos) {
                m_text += std::string("^") + c;
            } else {
                m_text += c;
            }
        }
        return *this;
    }
    TEchoText& Expansion(const std::string& text) {
        m_text += text;
        return *this;
    }
    // "echo:" prints an empty text as an empty line and "/?" as it is; but some cmd take a lone
    // "on" or "off" after it for the switch still, so such a text is refused.
    std::string Command() const {
        const std::size_t first = m_text.find_first_not_of(" \t");
        std::string word = first == std::string::npos ? "" : m_text.substr(first, m_text.find_last_not_of(" \t") + 1 - first);
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "on" || word == "off") throw std::invalid_argument("echo cannot print " + m_text);
        return "echo:" + m_text;
    }

private:
    std::string m_text;
    bool m_quoted = false;
};

}  // namespace

TFakeScript& TFakeScript::Add(TStep step) {
    m_steps.push_back(std::move(step));
    return *this;
}

TFakeScript& TFakeScript::Copy(const std::string& from, const std::string& to) {
    return Add({TStep::Copy, from, to, {}});
}
TFakeScript& TFakeScript::Print(const std::string& line, TStream stream) {
    RequireOneLine(line);
    return Add({TStep::Print, line, {}, {}, 0, stream});
}
TFakeScript& TFakeScript::PrintFolder(const std::string& before) {
    RequireOneLine(before);
    return Add({TStep::Folder, before, {}, {}});
}
TFakeScript& TFakeScript::PrintVariable(const std::string& before, const std::string& name) {
    RequireOneLine(before);
    RequireName(name);
    return Add({TStep::Variable, before, name, {}});
}
TFakeScript& TFakeScript::PrintNumbered(int count, const std::string& before, const std::string& after) {
    RequireOneLine(before + after);
    if (count < 1) throw std::invalid_argument("no lines to print");
    return Add({TStep::Numbered, before, after, {}, static_cast<std::size_t>(count)});
}
TFakeScript& TFakeScript::PrintLineCount(const std::string& file, const std::string& before,
                                         const std::string& after) {
    return Add({TStep::LineCount, before, after, file});
}
TFakeScript& TFakeScript::Write(const std::string& bytes, TStream stream) {
    return Add({TStep::Write, bytes, {}, {}, 0, stream});
}
TFakeScript& TFakeScript::Flood(std::size_t bytes, const std::string& line, TStream stream) {
    RequireOneLine(line);
    return Add({TStep::Flood, line, {}, {}, bytes, stream});
}
TFakeScript& TFakeScript::Wait(int ms) { return Add({TStep::Wait, {}, {}, {}, static_cast<std::size_t>(ms)}); }
TFakeScript& TFakeScript::AwaitFile(const std::string& name) { return Add({TStep::Await, {}, {}, name}); }
TFakeScript& TFakeScript::MakeEmptyFile(const std::string& name) { return Add({TStep::Touch, name, {}, {}}); }
TFakeScript& TFakeScript::AppendLine(const std::string& file, const std::string& line) {
    RequireOneLine(line);
    return Add({TStep::Append, line, {}, file});
}
TFakeScript& TFakeScript::ReadInputLine() { return Add({TStep::Read, {}, {}, {}}); }
TFakeScript& TFakeScript::EndInterpreter() { return Add({TStep::End, {}, {}, {}}); }
TFakeScript& TFakeScript::Exit(int status) { return Add({TStep::Exit, {}, {}, {}, static_cast<std::size_t>(status)}); }
TFakeScript& TFakeScript::Linger(const std::string& file) { return Add({TStep::Linger, {}, {}, file}); }
TFakeScript& TFakeScript::Remove(const std::string& name) { return Add({TStep::Remove, name, {}, {}}); }

// The same call in both forms: only the quoting of the names differs.
std::string TFakeScript::HelperCall(const TStep& s, const std::string& tool,
                                    std::string (*quote)(const std::string&)) {
    const std::string n = std::to_string(s.n);
    switch (s.kind) {
        case TStep::LineCount: return tool + " count " + quote(s.c) + " " + Hex(s.a) + " " + Hex(s.b);
        case TStep::Write: return tool + " write " + StreamName(s.stream) + " " + Hex(s.a);
        case TStep::Flood: return tool + " flood " + StreamName(s.stream) + " " + n + " " + Hex(s.a);
        case TStep::Wait: return tool + " sleep " + n;
        case TStep::Await: return tool + " await " + quote(s.c);
        case TStep::Linger: return tool + " linger " + quote(s.c);
        default: throw std::logic_error("no step of kalvores-test-helper");
    }
}

std::string TFakeScript::Render(TScriptForm form, const std::string& helper) const {
    std::string script;
    if (form == TScriptForm::Sh) {
        for (const TStep& s : m_steps) {
            const std::string n = std::to_string(s.n);
            const std::string toErr = s.stream == TStream::Err ? " >&2" : "";
            switch (s.kind) {
                case TStep::Copy: script += "cp " + ShQuote(s.a) + " " + ShQuote(s.b); break;
                case TStep::Print: script += "printf '%s\\n' " + ShQuote(s.a) + toErr; break;
                case TStep::Folder: script += "printf '%s%s\\n' " + ShQuote(s.a) + " \"$(pwd -P)\""; break;
                case TStep::Variable: script += "printf '%s%s\\n' " + ShQuote(s.a) + " \"$" + s.b + "\""; break;
                case TStep::Numbered:
                    script += "i=0; while [ \"$i\" -lt " + n + " ]; do printf '%s%s%s\\n' " + ShQuote(s.a) +
                              " \"$i\" " + ShQuote(s.b) + "; i=$((i + 1)); done";
                    break;
                case TStep::LineCount:
                case TStep::Write:
                case TStep::Flood:
                case TStep::Wait:
                case TStep::Await:
                case TStep::Linger: script += HelperCall(s, ShQuote(helper), ShQuote); break;
                case TStep::Touch: script += ": > " + ShQuote(s.a); break;
                case TStep::Append: script += "printf '%s\\n' " + ShQuote(s.a) + " >> " + ShQuote(s.c); break;
                case TStep::Read: script += "read reply"; break;
                // The script runs in a shell of its own, a child of the interpreter.
                case TStep::End: script += "kill -KILL \"$PPID\""; break;
                case TStep::Exit: script += "exit " + n; break;
                case TStep::Remove: script += "rm -f " + ShQuote(s.a); break;
            }
            script += "\n";
        }
        return script;
    }

    // cmd echoes every command it runs unless told not to; its lines end with CR LF.
    script = "@echo off\r\n";
    for (const TStep& s : m_steps) {
        switch (s.kind) {
            case TStep::Copy: script += "copy /y " + BatchQuote(s.a) + " " + BatchQuote(s.b) + " >nul"; break;
            case TStep::Print:
                // cmd's echo writes the line end apart from the line: a marker on the line could
                // end the update before it comes. The helper writes both at once, in the
                // console's code page as a program in the console would.
                script += HelperCall({TStep::Write, ConsoleCodePage(s.a) + "\n", {}, {}, 0, s.stream},
                                     BatchQuote(helper), BatchQuote);
                break;
            case TStep::Folder: script += TEchoText().Literal(s.a).Expansion("%CD%").Command(); break;
            case TStep::Variable: script += TEchoText().Literal(s.a).Expansion("%" + s.b + "%").Command(); break;
            case TStep::Numbered:
                script += "for /l %%i in (0,1," + std::to_string(s.n - 1) + ") do " +
                          TEchoText().Literal(s.a).Expansion("%%i").Literal(s.b).Command();
                break;
            case TStep::LineCount:
            case TStep::Write:
            case TStep::Flood:
            case TStep::Wait:
            case TStep::Await:
            case TStep::Linger: script += HelperCall(s, BatchQuote(helper), BatchQuote); break;
            case TStep::Touch: script += "type nul > " + BatchQuote(s.a); break;
            case TStep::Append: script += ">>" + BatchQuote(s.c) + " " + TEchoText().Literal(s.a).Command(); break;
            case TStep::Read: script += "set /p reply="; break;
            case TStep::End: script += "exit"; break;
            case TStep::Exit: script += "exit /b " + std::to_string(s.n); break;
            case TStep::Remove: script += "if exist " + BatchQuote(s.a) + " del /f /q " + BatchQuote(s.a); break;
        }
        script += "\r\n";
    }
    return ConsoleCodePage(script);  // the code page that cmd reads it in
}

std::filesystem::path TestHelper() { return std::filesystem::path(KALVORES_TEST_HELPER).make_preferred(); }

void TFakeScript::Install() const {
    const std::string name = DownloadScriptName();
    const std::u8string helper = TestHelper().u8string();
    WriteFile(name, Render(name.ends_with(".bat") ? TScriptForm::Batch : TScriptForm::Sh,
                           std::string(helper.begin(), helper.end())));
}

}  // namespace testing_support
