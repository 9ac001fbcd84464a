#pragma once

// Running code under a chosen TZ, and what the rule "the offset in force now" expects, worked out
// without the code under test (POSIX). Header-only, so that the window tests can use it without
// linking the support library.

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace morvane::test {

// Sets TZ for its lifetime and puts the previous value back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Seconds east of UTC in force now.
inline long OffsetNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local.tm_gmtoff;
}

// Seconds since 1970 of a wall-clock time read as UTC.
inline std::int64_t WallSeconds(int y, int m, int d, int hh, int mm, int ss) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = hh;
    t.tm_min = mm;
    t.tm_sec = ss;
    return ::timegm(&t);
}

// Seconds between 1601-01-01 and 1970-01-01, the two epochs of file times and time_t.
constexpr std::int64_t kEpochDifference = 11'644'473'600LL;
constexpr std::int64_t kTicksPerSecond = 10'000'000LL;

} // namespace morvane::test
