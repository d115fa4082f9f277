// The text-file layer: files read and written line by line, with no code-page conversion.
// A line read ends at CR LF, LF or CR; a byte 26 (Ctrl-Z) ends the file; reading past the end
// gives empty lines. Every line written ends with CR LF. Every failed operation raises
// TInOutError, whose message, in French, names the file by its full path and gives the system's
// reason.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalvores {

class TInOutError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The full path of `fileName` (UTF-8), as the messages name a file: a user who started the
// program from a desktop entry may not know which folder it works in.
std::string FullPathOf(std::string_view fileName);
// Raises TInOutError for the failed `what` ("open", "create", "read", "write" or "close") on
// `fileName`: « Impossible d'ouvrir le fichier "<full path>" : <the system's reason for errorNumber> ».
[[noreturn]] void RaiseInOutError(std::string_view what, std::string_view fileName, int errorNumber);

class TTextReader final {
public:
    explicit TTextReader(std::string fileName);  // opens for reading, or raises
    ~TTextReader();
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // True when no byte is left before the end of the file or a Ctrl-Z.
    bool Eof();
    // The next line without its line end; valid until the next call. Past the end: empty.
    std::string_view ReadLine();
    // The same, but of a line longer than `limit` bytes only its first `limit`: the rest is read
    // past without being kept, so that a line of any length costs no more memory than `limit`
    // (and the reader's buffer, which then never grows past its first size while `limit` is
    // below half of it). `cut` tells whether the line was longer.
    std::string_view ReadLine(std::size_t limit, bool& cut);
    // Closes the file; raises when the system reports a failure. The destructor closes quietly.
    void Close();

    const std::string& FileName() const { return m_fileName; }

private:
    bool Fill();  // reads more bytes behind the unread ones; false at the end of the data
    std::size_t FindFrom(std::size_t& cache, char byte);
    // Keeps the first `limit` bytes of the current line and reads past the rest of it.
    std::string_view KeepAndSkip(std::size_t limit);

    std::string m_fileName;
    std::FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_buffer;  // not zeroed: only bytes read are looked at
    std::size_t m_capacity = 0;
    std::size_t m_pos = 0;       // first unread byte
    std::size_t m_end = 0;       // end of the bytes held
    std::size_t m_nextCr = 0;    // cached search results, meaningful while >= m_pos
    std::size_t m_nextLf = 0;
    bool m_sourceDone = false;   // end of file or Ctrl-Z met: no more bytes to fetch
    std::string m_kept;          // the start of a line read past by KeepAndSkip
};

class TTextWriter final {
public:
    explicit TTextWriter(std::string fileName);  // creates or truncates, or raises
    // Writes to a stream already open for writing, which it then owns, as the file `fileName`.
    TTextWriter(std::string fileName, std::FILE* opened);
    ~TTextWriter();
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;

    void WriteLine(std::string_view line);  // the line and CR LF
    // Pushes the written bytes to the disk itself, not only to the system.
    void Sync();
    void Close();

    const std::string& FileName() const { return m_fileName; }

private:
    std::string m_fileName;
    std::FILE* m_file = nullptr;
};

}  // namespace kalvores
