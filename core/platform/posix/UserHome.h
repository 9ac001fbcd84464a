#pragma once

// The user's home folder, below which the POSIX side keeps its defaults (~/.cache, ~/.wine).

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace morvane::platform {

// $HOME when it is an absolute path, else the home in the user's password entry; empty when neither
// gives one. Without the slashes at the end, the root kept. A relative home would make every
// default depend on the folder the program was started in.
inline std::string UserHome() {
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else if (const struct passwd* pw = ::getpwuid(::getuid());
               pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    return home;
}

} // namespace morvane::platform
