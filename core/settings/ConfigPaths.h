#pragma once

// Where Morvane keeps its own settings: a folder named after the program file inside the per-user
// settings folder, holding the program's name with ".ini" as extension.

#include "core/platform/Platform.h"

#include <string>

namespace morvane {

struct ConfigLocation {
    std::string dir;  // ends in a separator
    std::string file; // inside dir
};

// `programFile` is the program's full path, split into folder and name by the rules of `style`;
// `appDataFolder` the per-user folder ending in a separator (empty when the platform has none: the
// program's own folder is used then). The folder made here ends in the style's separator.
ConfigLocation ConfigLocationFor(const std::string& programFile, const std::string& appDataFolder,
                                 platform::PathStyle style = platform::NativePathStyle());

} // namespace morvane
