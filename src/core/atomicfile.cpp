// Files replaced whole or not at all (see atomicfile.h).
#include "atomicfile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kalvores {

namespace {

// Makes the rename itself durable. Best effort: some file systems refuse fsync on a folder, and
// by now the target is complete under one of its two names whatever happens.
void SyncFolderOf([[maybe_unused]] const std::string& fileName) {
#if !defined(_WIN32)
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#endif
}

}  // namespace

std::string TempNameFor(const std::string& target) { return target + ".new"; }

void ReplaceFile(const std::string& from, const std::string& to) {
    // std::filesystem::rename is rename(2) on POSIX and a replacing MoveFileEx on Windows.
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) {
        throw TInOutError("Impossible de renommer le fichier \"" + FullPathOf(from) + "\" en \"" + FullPathOf(to) +
                          "\" : " + ec.message());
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
    std::remove(m_temp.c_str());
}

void TAtomicWriter::WriteLine(std::string_view line) { m_writer.WriteLine(line); }

void TAtomicWriter::Commit() {
    m_writer.Sync();
    m_writer.Close();
    ReplaceFile(m_temp, m_target);
    m_committed = true;
    SyncFolderOf(m_target);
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
