// The user's private folder on POSIX: the runtime folder or one of the user's own under the
// temporary folder, each trusted only after lstat shows it cannot have been planted by someone else.

#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvane::platform {

namespace {

// Empty when the path is a folder only this user can enter, else what is wrong with it.
std::string WhyNotPrivate(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return path + ": " + std::strerror(errno);
    }
    // A link could be turned to another folder after the check.
    if (!S_ISDIR(st.st_mode)) {
        return path + ": not a folder";
    }
    if (st.st_uid != geteuid()) {
        return path + ": owned by uid " + std::to_string(st.st_uid);
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return path + ": mode " + mode + " lets others in";
    }
    return {};
}

} // namespace

PrivateFolder FindPrivateFolder(const std::string& prefix) {
    std::string problem;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string path = runtime;
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        problem = WhyNotPrivate(path);
        if (problem.empty()) {
            return {PrivateFolderKind::Lasting, path, {}};
        }
    }

    std::string temp = "/tmp";
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) {
        temp = tmpdir;
    }
    while (temp.size() > 1 && temp.back() == '/') {
        temp.pop_back();
    }
    const std::string own = (temp == "/" ? "" : temp) + "/" + prefix + "-" + std::to_string(geteuid());
    // When it is there already, the check below decides whether it was this user who made it.
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        problem += (problem.empty() ? "" : "; ") + own + ": " + std::strerror(errno);
    } else if (const std::string why = WhyNotPrivate(own); !why.empty()) {
        problem += (problem.empty() ? "" : "; ") + why;
    } else {
        return {PrivateFolderKind::Lasting, own, {}};
    }

    std::vector<char> fresh(own.begin(), own.end());
    for (const char c : std::string_view(".XXXXXX")) {
        fresh.push_back(c);
    }
    fresh.push_back('\0');
    if (mkdtemp(fresh.data()) == nullptr) {
        return {PrivateFolderKind::None, {}, problem + "; " + fresh.data() + ": " + std::strerror(errno)};
    }
    return {PrivateFolderKind::ThisRunOnly, fresh.data(), problem};
}

} // namespace morvane::platform
