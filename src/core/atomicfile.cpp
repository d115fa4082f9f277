// Files replaced whole or not at all (see atomicfile.h).
#include "core/atomicfile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>

#include "platform/osfile.h"

namespace kalvores {

namespace {

// Fresh names in a row that may be found taken before the creation gives up: only a folder
// filled on purpose takes one name after another.
constexpr int kNameTries = 8;

TTempStreamForTests& StreamForTests() {
    static TTempStreamForTests streamFor;
    return streamFor;
}

std::string RandomPart() {
    static std::mutex guard;
    static std::mt19937_64 engine = [] {
        std::seed_seq seed{static_cast<unsigned long long>(std::random_device{}()),
                           static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()),
                           static_cast<unsigned long long>(ProcessId())};
        return std::mt19937_64(seed);
    }();
    const std::lock_guard<std::mutex> hold(guard);
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(engine() & 0xffffffffu));
    return text;
}

}  // namespace

std::string TempNameFor(const std::string& target) {
    return target + "." + std::to_string(ProcessId()) + "-" + RandomPart() + ".new";
}

void SetTempStreamForTests(TTempStreamForTests streamFor) { StreamForTests() = std::move(streamFor); }

void ReplaceFile(const std::string& from, const std::string& to) {
    const std::string reason = MoveReplacing(from, to);
    if (!reason.empty()) {
        throw TInOutError("Impossible de renommer le fichier \"" + FullPathOf(from) + "\" en \"" + FullPathOf(to) +
                          "\" : " + reason);
    }
}

TAtomicWriter::TAtomicWriter(std::string target) : m_target(std::move(target)) {
    std::FILE* file = nullptr;
    for (int tries = 1; file == nullptr; ++tries) {
        m_temp = TempNameFor(m_target);
        errno = 0;
        file = CreateNewFile(m_temp);
        if (file == nullptr && (errno != EEXIST || tries == kNameTries)) RaiseInOutError("create", m_temp, errno);
    }
    if (StreamForTests()) {
        if (std::FILE* instead = StreamForTests()(m_target)) {
            std::fclose(file);
            file = instead;
        }
    }
    m_writer = std::make_unique<TTextWriter>(m_temp, file);
}

TAtomicWriter::~TAtomicWriter() {
    if (m_committed) return;
    try {
        m_writer->Close();
    } catch (const TInOutError&) {
        // The file is being thrown away.
    }
    // Only the file that this writer created: its name is of this run alone.
    RemoveFile(m_temp);
}

void TAtomicWriter::WriteLine(std::string_view line) { m_writer->WriteLine(line); }

void TAtomicWriter::Commit() {
    m_writer->Sync();
    m_writer->Close();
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
