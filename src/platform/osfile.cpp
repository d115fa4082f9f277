// The operating system's file calls (see osfile.h): what is the same on every system.
#include "platform/osfile.h"
#include "platform/osfile_path.h"

#include <filesystem>

namespace kalvores {

void RemoveFile(const std::string& fileName) {
    std::error_code ec;
    std::filesystem::remove(PathOf(fileName), ec);
}

}  // namespace kalvores
