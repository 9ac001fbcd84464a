#pragma once

// A fresh folder below the system's temporary folder, removed with everything in it when the
// object goes. Paths are UTF-8 text joined with the platform's separator, as the core takes them;
// a relative path may hold '/' on every platform.

#include <string>

namespace morvane::test {

class TempFolder {
public:
    // Throws std::runtime_error when no folder can be made, which fails the test that wanted one.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a separator at the end.
    const std::string& Path() const { return path_; }
    // Where `relative` lies in the folder; nothing is made.
    std::string operator/(const std::string& relative) const;

    // Makes the file, and the folders on its way, with `content`; gives its path.
    std::string MakeFile(const std::string& relative, const std::string& content = {}) const;
    // Makes the folder and the folders on its way; gives its path.
    std::string MakeFolder(const std::string& relative) const;

    // The names in the folder itself, as the free Listing gives them.
    std::string Listing() const;

private:
    std::string path_;
};

} // namespace morvane::test
