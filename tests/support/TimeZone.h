#pragma once

// Running code under a chosen TZ (POSIX; a Windows program cannot choose its own zone), and what the
// rule "the offset in force now" expects, worked out without the code under test (WallClock.h).

#include "tests/support/WallClock.h"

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

} // namespace morvane::test
