// The operating system's file calls (see osfile.h): what is the same on every system.
#include "platform/osfile.h"

#include <filesystem>

namespace kalvores {

namespace {

// A UTF-8 name as the system's path type: wide on Windows, bytes elsewhere.
std::filesystem::path PathOf(const std::string& fileName) {
    return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

}  // namespace

void RemoveFile(const std::string& fileName) {
    std::error_code ec;
    std::filesystem::remove(PathOf(fileName), ec);
}

}  // namespace kalvores
