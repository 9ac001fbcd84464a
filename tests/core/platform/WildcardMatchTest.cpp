// The file-name wildcard rules, shared by the POSIX directory search and the tree search on every
// platform.

#include "core/platform/Platform.h"

#include <gtest/gtest.h>

namespace morvane::platform {
namespace {

TEST(WildcardMatch, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.ald*", "x.ALDF", true},
        {"*.ald*", "x.ald", true},
        {"*.ald*", "stamboom.aldfbak", true},
        {"*.ald*", "x.txt", false},
        {"*.ald*", "x.al", false},
        {"*.ald*", "aldf", false},
        {"*.ALD*", "x.aldf", true},
        // As on Windows, "*.*" and runs of '*' need no dot.
        {"*.*", "noext", true},
        {"*.*", ".hidden", true},
        {"**", "noext", true},
        {"*", "", true},
        {"*.*x", "noext", false},
        {"?.ald", "x.ald", true},
        {"?.ald", "xy.ald", false},
        {"?.ald", ".ald", false},
        {"?.txt", "\xC3\xA9.txt", true}, // '?' takes one character, not one byte
        {"\xC3\x89*", "\xC3\x89t\xC3\xA9", true},
        {"a?c", "ABC", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b", "aXbYc", false},
        {"*ab", "aab", true},
        {"*x", "xxxx", true},
        {"ab", "abc", false},
        {"abc", "ab", false},
        {"tree.aldf", "TREE.ALDF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern << " vs " << c.name);
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches);
    }
}

} // namespace
} // namespace morvane::platform
