#include "tests/support/TempFolder.h"

#include "tests/support/Files.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace morvane::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    const fs::path base = fs::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("morvane-test-" + std::to_string(random()));
        std::error_code error;
        // False for a name already taken, so two tests never share a folder.
        if (fs::create_directory(candidate, error)) {
            path_ = FromFsPath(candidate);
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made below " + FromFsPath(base));
}

TempFolder::~TempFolder() {
    const fs::path root = ToFsPath(path_);
    std::error_code error;
    // Tests take write bits away; without them Windows keeps a read-only file and POSIX keeps the
    // entries of a folder. Links are left alone, so nothing outside the folder is changed.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(root, error);
}

std::string TempFolder::operator/(const std::string& relative) const {
    return path_ + static_cast<char>(fs::path::preferred_separator) + relative;
}

std::string TempFolder::MakeFile(const std::string& relative, const std::string& content) const {
    const std::string path = *this / relative;
    std::error_code ignored; // WriteBytes reports a folder that could not be made
    fs::create_directories(ToFsPath(path).parent_path(), ignored);
    WriteBytes(path, content);
    return path;
}

std::string TempFolder::MakeFolder(const std::string& relative) const {
    const std::string path = *this / relative;
    fs::create_directories(ToFsPath(path));
    return path;
}

std::string TempFolder::Listing() const {
    return test::Listing(path_);
}

} // namespace morvane::test
