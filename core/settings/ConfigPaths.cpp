#include "core/settings/ConfigPaths.h"

namespace morvane {

ConfigLocation ConfigLocationFor(const std::string& programFile, const std::string& appDataFolder,
                                 platform::PathStyle style) {
    const std::size_t nameStart = platform::FileNameStart(programFile, style);
    const std::string fileName = programFile.substr(nameStart);
    // The application name is the file name without its extension ("Morvane.exe" -> "Morvane").
    const std::size_t extDot = fileName.rfind('.');
    const std::string appName = extDot == std::string::npos ? fileName : fileName.substr(0, extDot);

    ConfigLocation loc;
    if (appDataFolder.empty()) {
        loc.dir = programFile.substr(0, nameStart);
    } else {
        loc.dir = appDataFolder + appName + platform::SeparatorOf(style);
    }
    // A name that still holds a dot keeps only the part before its last dot for the file.
    const std::size_t nameDot = appName.rfind('.');
    loc.file = loc.dir + (nameDot == std::string::npos ? appName : appName.substr(0, nameDot)) + ".ini";
    return loc;
}

} // namespace morvane
