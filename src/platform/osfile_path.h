// A UTF-8 file name as the system's path type, for the file calls of osfile*.cpp alone.
#pragma once

#include <filesystem>
#include <string>

namespace kalvores {

// Wide on Windows, bytes elsewhere.
inline std::filesystem::path PathOf(const std::string& fileName) {
    return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

}  // namespace kalvores
