// On Windows, Aldfaer's paths are this system's own paths.

#include "core/platform/WinePaths.h"

namespace morvane::platform {

std::string LocalPath(const std::string& path) {
    return path;
}

std::string LocalPath(const std::string& path, const std::string& /*readFrom*/) {
    return path;
}

} // namespace morvane::platform
