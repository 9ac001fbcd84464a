// Where the program and its settings live on POSIX, and the system's conventions for paths and errors.

#include "core/platform/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvane::platform {

// Supplies the settings folder, the executable's path and the path conventions. The settings
// folder comes back with a trailing slash, or empty when neither the environment nor the user
// database gives a home; it is neither created nor checked here.
const std::uint32_t kInvalidParameterError = EINVAL;

std::string LocalAppDataFolder() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            const struct passwd* pw = getpwuid(getuid());
            home = pw != nullptr ? pw->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] == '\0') {
            return {};
        }
        folder = home;
        // A home of "/home/jan//" gives "/home/jan/.config/", and a home of "/" gives "/.config/"
        // without a doubled slash.
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        if (folder != "/") {
            folder += '/';
        }
        folder += ".config";
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string ProgramFilePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // readlink cuts a long path silently and adds no terminating zero, so a result that fills
        // the buffer counts as cut off and is read again into twice the room.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

char PathSeparator() {
    return '/';
}

PathStyle NativePathStyle() {
    return PathStyle::Posix;
}

} // namespace morvane::platform
