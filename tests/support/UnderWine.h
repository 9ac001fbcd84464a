#pragma once

// Whether this Windows program runs under Wine rather than on Windows itself (never so on POSIX), for
// the few checks Wine cannot meet; each test that skips for it says why.

namespace morvane::test {

bool RunningUnderWine();

} // namespace morvane::test
