#pragma once

// How the POSIX side splits a path into its folder and its last name: by the Posix path style, at
// the last '/' and only there ('\' is a character of a name).

#include "core/platform/Platform.h"

#include <string>
#include <string_view>

namespace morvane::platform {

// The folder to open for the path's last name: "." when the path holds no '/', "/" for a name in
// the root.
inline std::string FolderOf(std::string_view path) {
    const std::size_t nameStart = FileNameStart(path, PathStyle::Posix);
    if (nameStart == 0) {
        return ".";
    }
    return nameStart == 1 ? std::string("/") : std::string(path.substr(0, nameStart - 1));
}

// The text after the last '/'; the whole path when there is none.
inline std::string_view NameOf(std::string_view path) {
    return path.substr(FileNameStart(path, PathStyle::Posix));
}

} // namespace morvane::platform
