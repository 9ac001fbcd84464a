#include "settings/ConfigPaths.h"

namespace morvane {

namespace {
bool EndsFolder(char c, platform::PathStyle style) {
    return c == '/' || (style == platform::PathStyle::Windows && (c == '\\' || c == ':'));
}
} // namespace

ConfigLocation ConfigLocationFor(const std::string& programFile, const std::string& appDataFolder,
                                 platform::PathStyle style) {
    std::size_t nameStart = programFile.size();
    while (nameStart > 0 && !EndsFolder(programFile[nameStart - 1], style)) {
        --nameStart;
    }
    const std::string fileName = programFile.substr(nameStart);
    // The application name is the file name without its extension ("Morvane.exe" -> "Morvane").
    const std::size_t extDot = fileName.rfind('.');
    const std::string appName = extDot == std::string::npos ? fileName : fileName.substr(0, extDot);

    ConfigLocation loc;
    if (appDataFolder.empty()) {
        loc.dir = programFile.substr(0, nameStart);
    } else {
        loc.dir = appDataFolder + appName + (style == platform::PathStyle::Windows ? '\\' : '/');
    }
    // A name that still holds a dot keeps only the part before its last dot for the file.
    const std::size_t nameDot = appName.rfind('.');
    loc.file = loc.dir + (nameDot == std::string::npos ? appName : appName.substr(0, nameDot)) + ".ini";
    return loc;
}

} // namespace morvane
