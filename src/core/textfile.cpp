// The text-file layer (see textfile.h).
#include "core/textfile.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "core/texts.h"
#include "platform/osfile.h"

namespace kalvores {

namespace {
constexpr std::size_t kChunk = 1 << 20;
constexpr char kCtrlZ = 26;
}  // namespace

std::string FullPathOf(std::string_view fileName) {
    // Read as UTF-8 and given back as UTF-8, so that a folder outside ASCII shows right on Windows too.
    const std::u8string name(fileName.begin(), fileName.end());
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(name), ec);
    if (ec) return std::string(fileName);  // no current folder to go by
    const std::u8string text = full.lexically_normal().u8string();
    return std::string(text.begin(), text.end());
}

void RaiseInOutError(std::string_view what, std::string_view fileName, int errorNumber) {
    // The operations that the text-file layer names, and how the message says them.
    static constexpr std::pair<std::string_view, std::string_view> kDoing[] = {
        {"open", kCannotOpenFile}, {"create", kCannotCreateFile}, {"read", kCannotReadFile},
        {"write", kCannotWriteFile}, {"close", kCannotCloseFile},
    };
    std::string_view doing = kInOutErrorOnFile;
    for (const auto& [key, text] : kDoing) {
        if (key == what) doing = text;
    }
    std::string message(doing);
    message += " \"" + FullPathOf(fileName) + "\" : ";
    message += errorNumber != 0 ? std::strerror(errorNumber) : "erreur inconnue";
    throw TInOutError(message);
}

TTextReader::TTextReader(std::string fileName) : m_fileName(std::move(fileName)) {
    errno = 0;
    m_file = OpenFile(m_fileName, "rb");
    if (m_file == nullptr) RaiseInOutError("open", m_fileName, errno);
}

TTextReader::~TTextReader() {
    if (m_file != nullptr) std::fclose(m_file);
}

void TTextReader::Close() {
    if (m_file == nullptr) return;
    std::FILE* file = m_file;
    m_file = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) RaiseInOutError("close", m_fileName, errno);
}

bool TTextReader::Fill() {
    if (m_sourceDone || m_file == nullptr) return false;
    // Keep the unread bytes at the front, then read behind them; grow only for a line longer
    // than the buffer.
    if (m_pos > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_end - m_pos);
        m_nextCr -= std::min(m_nextCr, m_pos);
        m_nextLf -= std::min(m_nextLf, m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_capacity - m_end < kChunk / 2) {
        const std::size_t capacity = std::max(kChunk, m_capacity * 2);
        auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_end > 0) std::memcpy(buffer.get(), m_buffer.get(), m_end);
        m_buffer = std::move(buffer);
        m_capacity = capacity;
    }
    // The cached searches covered only the old end.
    m_nextCr = std::min(m_nextCr, m_end);
    m_nextLf = std::min(m_nextLf, m_end);

    errno = 0;
    const std::size_t got = std::fread(m_buffer.get() + m_end, 1, m_capacity - m_end, m_file);
    if (got == 0) {
        if (std::ferror(m_file)) RaiseInOutError("read", m_fileName, errno);
        m_sourceDone = true;
        return false;
    }
    const char* start = m_buffer.get() + m_end;
    if (const void* z = std::memchr(start, kCtrlZ, got)) {
        m_end += static_cast<std::size_t>(static_cast<const char*>(z) - start);
        m_sourceDone = true;
        return true;
    }
    m_end += got;
    return true;
}

// The position of the next `byte` at or after m_pos, or m_end; `cache` remembers the last
// answer so that a file with only CR line ends is not searched for LF again at every line.
std::size_t TTextReader::FindFrom(std::size_t& cache, char byte) {
    // After a search, no `byte` lies between the search start and `cache` (m_end when none was
    // found), so a later call only searches from there: the bytes that Fill added.
    if (cache < m_pos) cache = m_pos;
    if (cache < m_end && m_buffer[cache] == byte) return cache;
    const void* hit = cache < m_end ? std::memchr(m_buffer.get() + cache, byte, m_end - cache) : nullptr;
    cache = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - m_buffer.get()) : m_end;
    return cache;
}

bool TTextReader::Eof() {
    if (m_pos < m_end) return false;
    while (Fill()) {
        if (m_pos < m_end) return false;
    }
    return true;
}

std::string_view TTextReader::ReadLine() {
    bool cut = false;
    return ReadLine(std::numeric_limits<std::size_t>::max(), cut);
}

std::string_view TTextReader::ReadLine(std::size_t limit, bool& cut) {
    cut = false;
    if (Eof()) return {};
    for (;;) {
        const std::size_t cr = FindFrom(m_nextCr, '\r');
        const std::size_t lf = FindFrom(m_nextLf, '\n');
        const std::size_t stop = std::min(cr, lf);
        // A CR as the last byte held may be the first half of CR LF: look at the next byte first.
        const bool needMore = stop == m_end || (stop == cr && cr + 1 == m_end);
        if (needMore && !m_sourceDone) {
            if (stop - m_pos > limit) {
                cut = true;
                return KeepAndSkip(limit);
            }
            Fill();  // may move the held bytes: search again
            continue;
        }
        const std::size_t begin = m_pos;
        if (stop == m_end) {
            m_pos = m_end;
        } else if (stop == cr && cr + 1 < m_end && m_buffer[cr + 1] == '\n') {
            m_pos = cr + 2;
        } else {
            m_pos = stop + 1;
        }
        cut = stop - begin > limit;
        return {m_buffer.get() + begin, cut ? limit : stop - begin};
    }
}

std::string_view TTextReader::KeepAndSkip(std::size_t limit) {
    m_kept.assign(m_buffer.get() + m_pos, limit);
    m_pos += limit;
    for (;;) {
        const std::size_t cr = FindFrom(m_nextCr, '\r');
        const std::size_t lf = FindFrom(m_nextLf, '\n');
        const std::size_t stop = std::min(cr, lf);
        if (stop < m_end) {
            if (stop == cr && cr + 1 == m_end && !m_sourceDone) {
                m_pos = cr;  // whether an LF follows is in the next bytes
                Fill();
                continue;
            }
            m_pos = stop == cr && cr + 1 < m_end && m_buffer[cr + 1] == '\n' ? cr + 2 : stop + 1;
            return m_kept;
        }
        m_pos = m_end;  // more of the same line: dropped, and the buffer is free for the next bytes
        if (!Fill()) return m_kept;
    }
}

TTextWriter::TTextWriter(std::string fileName) : m_fileName(std::move(fileName)) {
    errno = 0;
    m_file = OpenFile(m_fileName, "wb");
    if (m_file == nullptr) RaiseInOutError("create", m_fileName, errno);
}

TTextWriter::TTextWriter(std::string fileName, std::FILE* opened) : m_fileName(std::move(fileName)), m_file(opened) {}

TTextWriter::~TTextWriter() {
    if (m_file != nullptr) std::fclose(m_file);
}

void TTextWriter::WriteLine(std::string_view line) {
    if (m_file == nullptr) RaiseInOutError("write", m_fileName, EBADF);
    errno = 0;
    if ((!line.empty() && std::fwrite(line.data(), 1, line.size(), m_file) != line.size()) ||
        std::fwrite("\r\n", 1, 2, m_file) != 2) {
        RaiseInOutError("write", m_fileName, errno);
    }
}

void TTextWriter::Sync() {
    if (m_file == nullptr) RaiseInOutError("write", m_fileName, EBADF);
    errno = 0;
    if (std::fflush(m_file) != 0) RaiseInOutError("write", m_fileName, errno);
    if (const int error = SyncFile(m_file); error != 0) RaiseInOutError("write", m_fileName, error);
}

void TTextWriter::Close() {
    if (m_file == nullptr) return;
    std::FILE* file = m_file;
    m_file = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) RaiseInOutError("close", m_fileName, errno);
}

}  // namespace kalvores
