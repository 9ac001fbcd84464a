// Reading keys: header and key lines, trimming, name equality, quotes, numbers and flags.

#include "core/settings/MyIniFiles.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace morvane {
namespace {

// Goes through the same parsing as any other bytes. The tests here only read keys, so nothing is
// saved under the name given.
TIniFile FromText(const std::string& text) {
    return TIniFile::FromBytes("unused.ini", text);
}

struct StringCase {
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    // That text occurs in none of the contents, so a missing key cannot be confused with a stored
    // value, not even an empty one.
    std::string expected; // the default is always "<default>"
};

// The value is everything after the first "=", trimmed first and then stripped of at most one
// quote at each end. The order matters: the spaces outside the quotes must go before the quotes
// can be found, and those inside must stay. So ""x"" reads as "x" with one pair left. Trimming
// takes spaces and control characters below them, but not 0x7F. Names in the file are trimmed, the
// caller's are not.
TEST(IniRead, ReadStringFollowsTheLineRules) {
    const StringCase cases[] = {
        {"plain", "[Window]\r\nTop=10\r\n", "Window", "Top", "10"},
        {"indented key, spaces around =, spaced lower-case header", "[  window\t]\n \t Top  =  10 \n", "Window", "Top",
         "10"},
        {"key names fold a-z", "[WINDOW]\ntop=1\n", "window", "TOP", "1"},
        {"no folding beyond a-z", "[\xC3\xA9t\xC3\xA9]\nk=1\n", "\xC3\x89T\xC3\x89", "k", "<default>"},
        {"caller's section is not trimmed", "[Window]\nTop=1\n", " Window", "Top", "<default>"},
        {"caller's key is not trimmed", "[Window]\nTop=1\n", "Window", "Top ", "<default>"},
        {"missing key gives the default", "[Window]\nLeft=1\n", "Window", "Top", "<default>"},
        {"missing section gives the default", "[Options]\nTop=1\n", "Window", "Top", "<default>"},
        {"empty value is not the default", "[Window]\nTop=\n", "Window", "Top", ""},
        {"value holding =", "[A]\nk=a=b = c\n", "A", "k", "a=b = c"},
        {"quotes removed, inner spaces kept", "[A]\nk= \"  a b  \" \n", "A", "k", "  a b  "},
        {"only an opening quote", "[A]\nk=\"abc\n", "A", "k", "abc"},
        {"only a closing quote", "[A]\nk=abc\"\n", "A", "k", "abc"},
        {"a single quote reads as empty", "[A]\nk=\"\n", "A", "k", ""},
        {"one quote pair only", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
        {"control characters are trimmed", "[A]\n\x01k\x1F=\x0B v\x7F\x1F\n", "A", "k", "v\x7F"},
        {"lines before the first header never match", "Top=1\n[Window]\nLeft=2\n", "Window", "Top", "<default>"},
        {"a line without = has an empty key", "[Window]\nTop\n", "Window", "Top", "<default>"},
        {"name ends at the first ]", "[Win]dow]\nk=1\n", "Win", "k", "1"},
        {"text after ] is ignored", "[Window] ; main\nk=1\n", "Window", "k", "1"},
        {"a later header ends the section", "[Window]\n[Options]\nTop=1\n", "Window", "Top", "<default>"},
        {"first match in file order wins", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        {"a comment is just a key line", "[A]\n;k=1\nk=2\n", "A", "k", "2"},
        {"Windows path", "[Options]\ncAldfaerMap=C:\\Aldfaer\\sub dir\r\n", "Options", "cAldfaerMap",
         "C:\\Aldfaer\\sub dir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromText(c.content).ReadString(c.section, c.key, "<default>"), c.expected);
    }
}

// Trimming and quote removal apply to stored text only; the same characters stored in the file
// would read as a bare x.
TEST(IniRead, DefaultIsReturnedUnchanged) {
    EXPECT_EQ(FromText("").ReadString("A", "k", " \"x\" "), " \"x\" ");
}

TEST(IniRead, DuplicateSectionsAreSearchedInBothPlaces) {
    const TIniFile ini = FromText(test::Fixture("duplicate_sections.ini"));
    EXPECT_EQ(ini.ReadString("Window", "Top", "-"), "1");
    // The default "-" is none of the expected values, so a search that gave up too early would
    // show here.
    EXPECT_EQ(ini.ReadString("Window", "Left", "-"), "3");
    EXPECT_EQ(ini.ReadString("Options", "GrKl", "-"), "1");
}

TEST(IniRead, HeaderWithoutBracketMatchesNoSection) {
    const TIniFile ini = FromText(test::Fixture("header_without_bracket.ini"));
    EXPECT_EQ(ini.ReadString("Window", "Top", "-"), "-");
    // A broken header does not stop the search: a section with a proper header is still found.
    EXPECT_EQ(ini.ReadString("Options", "GrKl", "-"), "1");
}

// The whole value, once trimmed and unquoted, must be a decimal number that fits 32 bits. Anything
// else gives the default, never a partial, wrapped or clamped number: "4x2" is not 4, and
// 2147483648, one past INT32_MAX, is not INT32_MIN. Leading zeros do not mean octal.
TEST(IniRead, ReadInteger) {
    struct Case {
        const char* stored; // nullptr: no such key
        std::int32_t expected;
    };
    // Differs from every number stored below, so a fallback cannot pass for a parsed value.
    constexpr std::int32_t def = -77;
    const Case cases[] = {
        {nullptr, def},
        {" 42 ", 42},
        {"\t-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"+7", 7},
        {"007", 7},
        {"\"12\"", 12},
        {"4x2", def},
        {"", def},
        {"-", def},
        {"1 2", def},
        {"0x10", def},
        {"1e3", def},
        {"2147483648", def},
        {"-2147483649", def},
        {"99999999999999999999999", def},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        // The pointer is tested first because a std::string must not be built from a null one. The
        // header stays in either case, so only the key is missing.
        const std::string text = c.stored ? "[A]\nk=" + std::string(c.stored) + "\n" : "[A]\n";
        EXPECT_EQ(FromText(text).ReadInteger("A", "k", def), c.expected);
    }
}

// Only the exact texts "0" and "1" count, after trimming and unquoting. "01" gives the default
// although ReadInteger accepts leading zeros, and so do "-1" and "2": being non-zero does not make
// a value true.
TEST(IniRead, ReadBool) {
    struct Case {
        const char* stored; // nullptr: no such key
        bool isDefault;     // when false, the result is `value` whatever the default
        // Not looked at when isDefault is true; the false in those rows is a filler.
        bool value;
    };
    const Case cases[] = {
        {nullptr, true, false}, {"-1", true, false},   {" -1 ", true, false},   {"1", false, true},
        {"\t1 ", false, true},  {" 0 ", false, false}, {"\"0\"", false, false}, {"", true, false},
        {"2", true, false},     {"yes", true, false},  {"true", true, false},   {"01", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        const TIniFile ini = FromText(c.stored ? "[A]\nk=" + std::string(c.stored) + "\n" : "[A]\n");
        // One default alone could hide an error: a stored "1" that was never parsed would still
        // pass with true as the default, but fails with false.
        for (const bool def : {false, true}) {
            EXPECT_EQ(ini.ReadBool("A", "k", def), c.isDefault ? def : c.value) << "default " << def;
        }
    }
}

} // namespace
} // namespace morvane
