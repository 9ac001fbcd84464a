// Bytes to lines and back: line ends, byte-order marks, UTF-16 and bytes that are no valid UTF-8.

#include "core/settings/MyIniFiles.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// CR LF is one break, and so is a lone CR or a lone LF. A break ends a line, so "a\r\n" holds just
// one. In "a\r\r\nb" the first CR ends "a" and the CR LF ends an empty line.
TEST(IniEncoding, LineEnds) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {" \t \r\n[A]", {" \t ", "[A]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(TIniFile::FromBytes("x.ini", c.bytes).Lines, c.lines);
    }
}

// The last line gets a break even when the input had none, and the lone CR comes back as an empty
// line. No lines give no bytes, not a single CR LF.
TEST(IniEncoding, SaveEndsEveryLineWithCrLf) {
    TIniFile ini = TIniFile::FromBytes("x.ini", "[A]\nk=1\r\n\rlast");
    EXPECT_EQ(ini.Serialize(), "[A]\r\nk=1\r\n\r\nlast\r\n");
    ini.Lines.clear();
    EXPECT_EQ(ini.Serialize(), "");
}

TEST(IniEncoding, InvalidUtf8IsCarriedThrough) {
    // The s suffix keeps the NUL, which would otherwise end the literal early. Before it stand a
    // byte UTF-8 never uses, a lead byte without its continuation, an encoded surrogate and a code
    // point past U+10FFFF.
    const std::string bytes = "[A]\r\nk=\xFF\xC3(\xED\xA0\x80\xF4\x90\x80\x80\x00z\r\n"s;
    const TIniFile ini = TIniFile::FromBytes("x.ini", bytes);
    EXPECT_FALSE(ini.hasBom());
    EXPECT_EQ(ini.ReadString("A", "k", ""), "\xFF\xC3(\xED\xA0\x80\xF4\x90\x80\x80\x00z"s);
    EXPECT_EQ(ini.Serialize(), bytes);
}

TEST(IniEncoding, Utf8BomIsKeptAndIsNoPartOfTheFirstLine) {
    const std::string bytes = test::Fixture("utf8_bom.ini");
    const TIniFile ini = TIniFile::FromBytes("x.ini", bytes);
    EXPECT_EQ(ini.encoding(), TIniFile::Encoding::Utf8);
    EXPECT_TRUE(ini.hasBom());
    // A mark left in this line would stand before the bracket and keep the header from matching.
    EXPECT_EQ(ini.Lines.front(), "[Window]");
    EXPECT_EQ(ini.ReadInteger("Window", "Top", 0), 10);
    EXPECT_EQ(ini.Serialize(), bytes);
}

TEST(IniEncoding, BomCountsOnlyAtTheVeryStart) {
    const std::string bytes = "\r\n\xEF\xBB\xBF[A]\r\n";
    const TIniFile ini = TIniFile::FromBytes("x.ini", bytes);
    EXPECT_FALSE(ini.hasBom());
    EXPECT_EQ(ini.Serialize(), bytes);
}

TEST(IniEncoding, Utf16LittleEndian) {
    const std::string bytes = test::Fixture("utf16le_bom.ini");
    const TIniFile ini = TIniFile::FromBytes("x.ini", bytes);
    EXPECT_EQ(ini.encoding(), TIniFile::Encoding::Utf16LE);
    EXPECT_TRUE(ini.hasBom());
    EXPECT_EQ(ini.Lines.front(), "; Morvane");
    EXPECT_EQ(ini.ReadInteger("Window", "Left", 0), 20);
    EXPECT_EQ(ini.ReadString("Options", "cAldfaerMap", ""), "C:\\Aldfaer\\sub dir");
    EXPECT_EQ(ini.ReadString("Options", "Naam", ""), "J\xC3\xBCrgen \xF0\x9D\x84\x9E");
    EXPECT_EQ(ini.Serialize(), bytes) << "the lone surrogate must survive too";
}

TEST(IniEncoding, Utf16BigEndian) {
    const std::string bytes = test::Fixture("utf16be_bom.ini");
    const TIniFile ini = TIniFile::FromBytes("x.ini", bytes);
    EXPECT_EQ(ini.encoding(), TIniFile::Encoding::Utf16BE);
    // C3 A9 is U+00E9, 00 E9 in big-endian order; swapped bytes would give U+E900 instead.
    EXPECT_EQ(ini.ReadString("Window", "Top", ""), "\xC3\xA9\xC3\xA9n");
    EXPECT_EQ(ini.ReadInteger("Window", "Left", 0), -5);
    EXPECT_EQ(ini.Serialize(), bytes);
}

TEST(IniEncoding, Utf16SaveUsesCrLfAndSurvivesOddInput) {
    // "[A]" LF "k=1" then one stray byte.
    TIniFile ini = TIniFile::FromBytes("x.ini", "\xFF\xFE[\0A\0]\0\n\0k\0=\0001\0\x41"s);
    // An octal escape takes at most three digits, so \0001 is a NUL and then the digit 1. The
    // final \x41 is half a UTF-16 unit and yields no character.
    EXPECT_EQ(ini.Lines, (Lines{"[A]", "k=1"}));
    // Text a caller wrote that is no valid UTF-8 is saved as U+FFFD rather than dropped silently.
    ini.Lines = {"\xC3"};
    // The byte-order mark belongs to the object and not to Lines, so it outlasts the replaced
    // list. U+FFFD is FD FF in little-endian order.
    EXPECT_EQ(ini.Serialize(), "\xFF\xFE\xFD\xFF\r\0\n\0"s);
}

} // namespace
} // namespace morvane
