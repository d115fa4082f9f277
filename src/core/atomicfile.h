// Files replaced whole or not at all: the new lines go to a temporary file beside the target,
// which is pushed to the disk and then renamed over the target in one step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/textfile.h"

namespace kalvores {

// The temporary file that stands in for `target` while it is written: the target's name with
// ".new" appended, so in the same folder (a rename never crosses file systems). A file left by
// an interrupted run is simply overwritten next time.
std::string TempNameFor(const std::string& target);

// Renames `from` over `to` in one step, replacing it (on Windows too); raises TInOutError.
void ReplaceFile(const std::string& from, const std::string& to);

class TAtomicWriter final {
public:
    explicit TAtomicWriter(std::string target);  // creates the temporary file, or raises
    // Removes the temporary file unless Commit went through; the target is then untouched.
    ~TAtomicWriter();
    TAtomicWriter(const TAtomicWriter&) = delete;
    TAtomicWriter& operator=(const TAtomicWriter&) = delete;

    void WriteLine(std::string_view line);  // the line and CR LF
    // Flushes the lines to the disk, closes, and puts the file in the target's place.
    void Commit();

private:
    std::string m_target;
    std::string m_temp;
    TTextWriter m_writer;
    bool m_committed = false;
};

// Replaces `target` with these lines, each ending CR LF.
void WriteLinesAtomically(const std::string& target, const std::vector<std::string>& lines);
// Replaces `target` with a line-by-line copy of `source` (line ends become CR LF, a Ctrl-Z ends it).
void CopyLinesAtomically(const std::string& source, const std::string& target);

}  // namespace kalvores
