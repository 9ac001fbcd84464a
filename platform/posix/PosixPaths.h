#pragma once

// How the POSIX side splits a path into its folder and its last name: at the last '/', and only
// there ('\' is a character of a name).

#include <string>
#include <string_view>

namespace morvane::platform {

// The folder to open for the path's last name: "." when the path holds no '/', "/" for a name in
// the root.
inline std::string FolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

// The text after the last '/'; the whole path when there is none.
inline std::string_view NameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace morvane::platform
