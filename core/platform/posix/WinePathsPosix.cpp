// Windows paths of a program run under Wine, found in the Wine prefix they belong to.

#include "core/platform/Utf8.h"
#include "core/platform/WinePaths.h"
#include "core/platform/posix/UserHome.h"
#include "core/platform/posix/WinePrefix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvane::platform {

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HoldsDosDevices(const std::string& folder) {
    return IsFolder(folder + (folder.ends_with('/') ? "" : "/") + "dosdevices");
}

// `folder` + '/' + `name`, without doubling the slash of the root.
std::string Join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// The drive letter of "X:", "X:\..." or "X:/..."; 0 for anything else ("X:name" is relative to
// the drive's current folder, which only a running Windows program has).
char DriveLetter(const std::string& path) {
    if (path.size() < 2 || path[1] != ':') {
        return 0;
    }
    const char letter = path[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!isLetter || (path.size() > 2 && path[2] != '\\' && path[2] != '/')) {
        return 0;
    }
    return static_cast<char>(letter | 0x20);
}

// The folder behind dosdevices/x:, or empty when the prefix has no such drive.
std::string DriveFolder(const std::string& prefix, char letter) {
    const std::string devices = Join(prefix, "dosdevices");
    const std::string link = Join(devices, std::string(1, letter) + ":");
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    std::string folder;
    if (length < 0) {
        // A real folder in dosdevices/ serves as well as a link.
        folder = link;
    } else if (buffer[0] == '/') {
        folder.assign(buffer.data(), static_cast<std::size_t>(length));
    } else {
        // Relative to dosdevices/: "../drive_c" becomes <prefix>/drive_c rather than a path that
        // shows "dosdevices/.." to the user.
        std::string_view target(buffer.data(), static_cast<std::size_t>(length));
        folder = devices;
        while (!target.empty()) {
            const std::size_t slash = target.find('/');
            const std::string_view part = target.substr(0, slash);
            target = slash == std::string_view::npos ? std::string_view() : target.substr(slash + 1);
            if (part.empty() || part == ".") {
                continue;
            }
            const std::size_t last = folder.rfind('/');
            if (part == ".." && last != std::string::npos && folder.substr(last + 1) != "..") {
                folder.erase(last == 0 ? 1 : last);
            } else {
                folder = Join(folder, part);
            }
        }
    }
    return IsFolder(folder) ? folder : std::string();
}

// The one entry of `folder` named `name` on disk: the exact name when it is there, else the only
// entry that differs from it in case alone. Empty when there is none, or more than one.
std::string EntryNamed(const std::string& folder, const std::string& name) {
    struct stat st {};
    if (::lstat(Join(folder, name).c_str(), &st) == 0) {
        return name;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        return {};
    }
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != ".." && SameNameIgnoringCase(entryName, name)) {
            found = entryName;
            ++matches;
        }
    }
    return matches == 1 ? found : std::string();
}

// Windows-1252's bytes 0x80..0x9F. The five it leaves undefined become the control characters of
// the same number, as Windows' own conversion gives them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The small letter for a capital of the European scripts (Latin-1, Latin Extended-A, Greek and
// Cyrillic), which is where the names of Aldfaer's users lie; Windows folds more. The Turkish dotted
// and dotless i are left alone: neither pairs with the plain i.
char32_t Lower(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    // Latin Extended-A pairs capital and small letter: even-odd, and odd-even in two runs.
    const bool evenFirst = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddFirst = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenFirst && c % 2 == 0) || (oddFirst && c % 2 == 1)) {
        return c + 1;
    }
    return c;
}

std::string Folded(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(name, at, cp);
        if (length == 0) {
            // A stray byte stays itself, and never equals a letter written in UTF-8.
            out += name[at];
            ++at;
            continue;
        }
        AppendUtf8(out, Lower(cp));
        at += length;
    }
    return out;
}

// Drops the trailing slashes, leaving the root its own.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Debian's home for a user who has none, which never exists: with no home, or a relative
// WINEPREFIX, Wine itself refuses to start, so no Windows path names anything.
constexpr const char* kNoPrefix = "/nonexistent/.wine";

// The names of "X:\rest" after the drive, with "." and ".." settled first, as Windows does, so the
// path never leaves its drive. Windows also drops a name's trailing dots and spaces
// ("Familie.aldf." is "Familie.aldf"); a name of nothing else is no name at all.
std::vector<std::string_view> NamesAfterDrive(const std::string& windowsPath) {
    std::vector<std::string_view> names;
    for (std::size_t at = 2; at < windowsPath.size();) {
        const std::size_t end = std::min(windowsPath.find_first_of("\\/", at), windowsPath.size());
        std::string_view written = std::string_view(windowsPath).substr(at, end - at);
        at = end + 1;
        if (written == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
            continue;
        }
        written = written.substr(0, written.find_last_not_of(". ") + 1);
        if (!written.empty()) {
            names.push_back(written);
        }
    }
    return names;
}

std::string PrefixAbove(std::string path) {
    path = WithoutTrailingSlash(std::move(path));
    while (!path.empty()) {
        if (HoldsDosDevices(path)) {
            return path;
        }
        if (path == "/") {
            break;
        }
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            break;
        }
        path.erase(slash == 0 ? 1 : slash);
    }
    return {};
}

} // namespace

std::string NameAsUtf8(std::string_view name) {
    bool valid = true;
    for (std::size_t at = 0; at < name.size() && valid;) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(name, at, cp);
        valid = length != 0;
        at += length;
    }
    if (valid) {
        return std::string(name);
    }
    std::string out;
    for (const char byte : name) {
        const auto b = static_cast<unsigned char>(byte);
        AppendUtf8(out, b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char32_t{b});
    }
    return out;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return Folded(a) == Folded(b);
}

std::string WinePrefixHolding(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    // A relative prefix would make every path in it depend on the working folder.
    std::string prefix = path.front() == '/' ? PrefixAbove(path) : std::string();
    if (prefix.empty()) {
        const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (real) {
            prefix = PrefixAbove(real.get());
        }
    }
    return prefix;
}

std::string DefaultWinePrefix() {
    if (const char* named = std::getenv("WINEPREFIX"); named != nullptr && named[0] != '\0') {
        return named[0] == '/' ? WithoutTrailingSlash(named) : kNoPrefix;
    }
    const std::string home = UserHome();
    return home.empty() ? kNoPrefix : Join(home, ".wine");
}

std::string MapIntoPrefix(const std::string& windowsPath, const std::string& prefix) {
    const char letter = DriveLetter(windowsPath);
    if (letter == 0) {
        return windowsPath;
    }
    const std::vector<std::string_view> names = NamesAfterDrive(windowsPath);
    std::string path = DriveFolder(prefix, letter);
    if (path.empty()) {
        // Where Wine would look, which is not there. Never the path as written: the working folder
        // could hold a name like that.
        path = Join(Join(prefix, "dosdevices"), std::string(1, letter) + ":");
        for (const std::string_view written : names) {
            path = Join(path, NameAsUtf8(written));
        }
        return path;
    }
    bool found = true;
    for (const std::string_view written : names) {
        const std::string name = NameAsUtf8(written);
        if (found) {
            const std::string onDisk = EntryNamed(path, name);
            found = !onDisk.empty();
            path = Join(path, found ? onDisk : name);
        } else {
            path = Join(path, name);
        }
    }
    return path;
}

std::string LocalPath(const std::string& path) {
    return DriveLetter(path) == 0 ? path : MapIntoPrefix(path, DefaultWinePrefix());
}

std::string LocalPath(const std::string& path, const std::string& readFrom) {
    if (DriveLetter(path) == 0) {
        return path;
    }
    std::string prefix = WinePrefixHolding(readFrom);
    if (prefix.empty()) {
        prefix = DefaultWinePrefix();
    }
    return MapIntoPrefix(path, prefix);
}

} // namespace morvane::platform
