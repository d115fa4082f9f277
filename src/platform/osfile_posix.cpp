// The operating system's file calls (see osfile.h) on POSIX systems.
#include "platform/osfile.h"
#include "platform/osfile_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace kalvores {

std::string SystemReason(unsigned long code) {
    const char* text = std::strerror(static_cast<int>(code));
    return text != nullptr && *text != '\0' ? text : "error " + std::to_string(code);
}

std::FILE* OpenFile(const std::string& fileName, const char* mode) { return std::fopen(fileName.c_str(), mode); }

int SyncFile(std::FILE* file) { return fsync(fileno(file)) == 0 ? 0 : (errno != 0 ? errno : EIO); }

std::FILE* CreateNewFile(const std::string& fileName) {
    // O_EXCL alone already refuses a link at the name; O_NOFOLLOW says so where O_EXCL is weak
    // (some network file systems).
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno != 0 ? errno : ENOMEM;
        ::close(fd);
        ::unlink(fileName.c_str());
        errno = error;
    }
    return file;
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

std::string MoveReplacing(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return std::strerror(errno);
    // Makes the rename itself durable. Best effort: some file systems refuse fsync on a folder,
    // and by now the target is complete under one of its two names whatever happens.
    std::filesystem::path folder = PathOf(to).parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return {};
}

std::string ConsoleText(const std::string& utf8) { return utf8; }

}  // namespace kalvores
