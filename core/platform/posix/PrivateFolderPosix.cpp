// The user's private folder on POSIX: the runtime folder or one of the user's own in the cache
// folder, each trusted only after lstat shows it cannot have been planted or swapped by someone else.

#include "core/platform/PrivateFolder.h"
#include "core/platform/posix/PosixPaths.h"
#include "core/platform/posix/UserHome.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::platform {

namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string Join(const std::string& folder, std::string_view name) {
    return (folder == "/" ? std::string() : folder) + "/" + std::string(name);
}

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

void Add(std::string& problems, const std::string& problem) {
    problems += (problems.empty() ? "" : "; ") + problem;
}

// Empty when only root and this user can rename or replace what is in `real` (a path without
// links) or in any folder above it.
std::string WhyNotSafeAbove(std::string real) {
    for (;;) {
        struct stat st {};
        if (lstat(real.c_str(), &st) != 0) {
            return real + ": " + std::strerror(errno);
        }
        if (st.st_uid != 0 && st.st_uid != geteuid()) {
            return real + ": owned by uid " + std::to_string(st.st_uid);
        }
        // In a sticky folder (/tmp) others may add names but not rename or remove this user's.
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
            return real + ": mode " + ModeText(st.st_mode) + " lets others replace what is in it";
        }
        if (real == "/") {
            return {};
        }
        real = FolderOf(real);
    }
}

// Empty when `path` is a folder only this user can enter and no one else can swap; `trusted` is then
// the path to use from now on.
std::string WhyNotPrivate(const std::string& path, std::string& trusted) {
    const std::string_view name = NameOf(path);
    // A relative folder would be another one for every folder the program is started in.
    if (path.empty() || path.front() != '/') {
        return path + ": not an absolute path";
    }
    if (name.empty() || name == "." || name == "..") {
        return path + ": no folder of its own";
    }
    const std::string above = FolderOf(path);
    const std::unique_ptr<char, void (*)(void*)> real(realpath(above.c_str(), nullptr), &std::free);
    if (!real) {
        return above + ": " + std::strerror(errno);
    }
    const std::string folder = Join(real.get(), name);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        return folder + ": " + std::strerror(errno);
    }
    // A link could be turned to another folder after the check.
    if (!S_ISDIR(st.st_mode)) {
        return folder + ": not a folder";
    }
    if (st.st_uid != geteuid()) {
        return folder + ": owned by uid " + std::to_string(st.st_uid);
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return folder + ": mode " + ModeText(st.st_mode) + " lets others in";
    }
    if (std::string why = WhyNotSafeAbove(real.get()); !why.empty()) {
        return why;
    }
    trusted = folder;
    return {};
}

} // namespace

PrivateFolder FindPrivateFolder(const std::string& prefix) {
    std::string problems;
    std::string trusted;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string why = WhyNotPrivate(WithoutTrailingSlashes(runtime), trusted);
        if (why.empty()) {
            return {PrivateFolderKind::Lasting, trusted, {}};
        }
        Add(problems, why);
    }

    // The user's own cache folder, not the shared temporary folder: there no one else can take the
    // name first, and a folder made there is found again by every later start.
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        cache = WithoutTrailingSlashes(xdg);
    } else if (const std::string home = UserHome(); !home.empty()) {
        cache = Join(home, ".cache");
    } else {
        Add(problems, "no home folder for the cache folder");
        return {PrivateFolderKind::None, {}, problems};
    }
    const std::string own = Join(cache, prefix);
    // The cache folder is made as the XDG rules ask, with mode 0700. Whatever is there already, the
    // check below decides whether it was this user who made it.
    for (const std::string& folder : {cache, own}) {
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            Add(problems, folder + ": " + std::strerror(errno));
            return {PrivateFolderKind::None, {}, problems};
        }
    }
    const std::string why = WhyNotPrivate(own, trusted);
    if (why.empty()) {
        return {PrivateFolderKind::Lasting, trusted, {}};
    }
    Add(problems, why);
    return {PrivateFolderKind::None, {}, problems};
}

} // namespace morvane::platform
