// Files replaced whole or not at all: the new lines go to a temporary file beside the target,
// which is pushed to the disk and then renamed over the target in one step.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/textfile.h"

namespace kalvores {

// A fresh name for the temporary file that stands in for `target` while it is written: the
// target's name, this process's id and a random part, then ".new"
// ("kalvores.txt.4242-1f0c9a3e.new"), so in the same folder (a rename never crosses file systems).
// Each call gives another name. The file is created new under it (CreateNewFile), never opened
// through a name already there: whatever stands at any name, a link of someone else's above all,
// is left as it is and written through by nobody. A file that an interrupted run left stays.
std::string TempNameFor(const std::string& target);

// For the tests of write failures only: when set and it gives a stream for a target, the lines
// of that target's temporary file go to that stream (a full device, say) instead of the file,
// which is still created, named in the messages and removed as usual. Empty: no such stream.
using TTempStreamForTests = std::function<std::FILE*(const std::string& target)>;
void SetTempStreamForTests(TTempStreamForTests streamFor);

// Renames `from` over `to` in one step, replacing it (on Windows too); raises TInOutError.
void ReplaceFile(const std::string& from, const std::string& to);

class TAtomicWriter final {
public:
    // Creates the temporary file under a fresh name, or raises TInOutError: the creation's own
    // reason, or the name's being taken when a few fresh names in a row were all taken.
    explicit TAtomicWriter(std::string target);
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
    std::unique_ptr<TTextWriter> m_writer;
    bool m_committed = false;
};

// Replaces `target` with these lines, each ending CR LF.
void WriteLinesAtomically(const std::string& target, const std::vector<std::string>& lines);
// Replaces `target` with a line-by-line copy of `source` (line ends become CR LF, a Ctrl-Z ends it).
void CopyLinesAtomically(const std::string& source, const std::string& target);

}  // namespace kalvores
