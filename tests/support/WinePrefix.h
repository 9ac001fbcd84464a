#pragma once

// A Wine prefix laid out as Wine lays it out: dosdevices/c: -> ../drive_c and dosdevices/z: -> /.

#include <filesystem>
#include <string>

namespace morvane::test {

// Makes the prefix at `folder` (and the folders on its way); gives its path.
inline std::string MakeWinePrefix(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder + "/dosdevices");
    fs::create_directories(folder + "/drive_c");
    fs::create_directory_symlink("../drive_c", folder + "/dosdevices/c:");
    fs::create_directory_symlink("/", folder + "/dosdevices/z:");
    return folder;
}

} // namespace morvane::test
