#pragma once

// File times for the tests, on every platform, through the system's own calls rather than the code
// under test: utimensat and stat on POSIX, SetFileTime and GetFileTime on Windows.

#include <ctime>
#include <string>

namespace morvane::test {

// The finest step of a last-write time the platform keeps, in nanoseconds: 1 on POSIX, 100 on Windows.
extern const long kFileTimeStepNs;

// The file's last-write time (links followed) as seconds since 1970 and nanoseconds; both 0 when
// there is none.
struct timespec MTime(const std::string& path);
// Sets only the file's last-write time (the access time is left alone), dropping the nanoseconds
// below the platform's step. False when it cannot; it asserts nothing, so any thread may call it.
bool SetMTime(const std::string& path, const struct timespec& time);

inline bool SameMTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace morvane::test
