// Files replaced whole or not at all (see atomicfile.h).
#include "core/atomicfile.h"

#include "core/osfile.h"

namespace kalvores {

std::string TempNameFor(const std::string& target) { return target + ".new"; }

void ReplaceFile(const std::string& from, const std::string& to) {
    const std::string reason = MoveReplacing(from, to);
    if (!reason.empty()) {
        throw TInOutError("Impossible de renommer le fichier \"" + FullPathOf(from) + "\" en \"" + FullPathOf(to) +
                          "\" : " + reason);
    }
}

TAtomicWriter::TAtomicWriter(std::string target)
    : m_target(std::move(target)), m_temp(TempNameFor(m_target)), m_writer(m_temp) {}

TAtomicWriter::~TAtomicWriter() {
    if (m_committed) return;
    try {
        m_writer.Close();
    } catch (const TInOutError&) {
        // The file is being thrown away.
    }
    RemoveFile(m_temp);
}

void TAtomicWriter::WriteLine(std::string_view line) { m_writer.WriteLine(line); }

void TAtomicWriter::Commit() {
    m_writer.Sync();
    m_writer.Close();
    ReplaceFile(m_temp, m_target);
    m_committed = true;
}

void WriteLinesAtomically(const std::string& target, const std::vector<std::string>& lines) {
    TAtomicWriter file(target);
    for (const std::string& line : lines) file.WriteLine(line);
    file.Commit();
}

void CopyLinesAtomically(const std::string& source, const std::string& target) {
    TTextReader from(source);
    TAtomicWriter to(target);
    while (!from.Eof()) to.WriteLine(from.ReadLine());
    from.Close();
    to.Commit();
}

}  // namespace kalvores
