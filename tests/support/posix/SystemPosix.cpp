// The test support's POSIX side: file times, the wall clock, the environment.

#include "tests/support/FileTimes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnderWine.h"
#include "tests/support/WallClock.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace morvane::test {

const long kFileTimeStepNs = 1;

struct timespec MTime(const std::string& path) {
    // Zeroed first, so when stat fails the caller gets 0 seconds and 0 nanoseconds.
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim;
}

bool SetMTime(const std::string& path, const struct timespec& time) {
    // The first entry is the access time; with UTIME_OMIT its seconds are ignored and the file
    // keeps what it has.
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

long OffsetNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // Includes daylight saving while it is in force: UTC+1 in summer time gives 7200.
    return local.tm_gmtoff;
}

void SetEnv(const char* name, const char* value) {
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
}

bool RunningUnderWine() {
    return false;
}

} // namespace morvane::test
