/*
 * Makes a uniquely named folder on construction, hands out paths, files and folders inside it, and
 * deletes the whole tree on destruction.
 */
#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace morvane::test {

class TempFolder {
public:
    TempFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "morvane-platform-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in templ, so the string is copied
        // afterwards. On failure path_ stays empty and the destructor removes nothing.
        if (mkdtemp(templ.data()) != nullptr) {
            path_ = templ;
        }
    }
    ~TempFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            // Write bits back first so nothing inside resists removal.
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                         ignored);
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    std::string MakeFile(const std::string& name, const std::string& content = "x") const {
        const std::string full = *this / name;
        // The unnamed stream closes at the end of this statement, so the content is written out
        // before the path is returned.
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::string MakeFolder(const std::string& name) const {
        const std::string full = *this / name;
        std::filesystem::create_directories(full);
        return full;
    }

private:
    std::string path_;
};

} // namespace morvane::test
