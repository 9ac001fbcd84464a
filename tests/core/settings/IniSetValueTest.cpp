// Where SetValue puts a key, and what it leaves alone.

#include "core/settings/MyIniFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using Lines = std::vector<std::string>;

// Builds an ini whose Lines are set directly instead of parsed, so a test starts from exactly the
// strings it lists, odd spacing and blank lines included, whatever FromBytes makes of text.
TIniFile WithLines(const Lines& lines) {
    TIniFile ini = TIniFile::FromBytes("unused.ini", "");
    ini.Lines = lines;
    return ini;
}

// The second Window write has to find the header that the first one added and land below Top=25; a
// second [Window] or a sorted order would fail the comparison.
TEST(IniSetValue, EmptyListGetsSectionsInWriteOrderWithoutBlankLines) {
    TIniFile ini = WithLines({});
    ini.SetValue("Window", "Top", "25");
    ini.SetValue("Window", "Left", "30");
    ini.SetValue("Options", "cAldfaerMap", "C:\\Aldfaer");
    EXPECT_EQ(ini.Lines, (Lines{"[Window]", "Top=25", "Left=30", "[Options]", "cAldfaerMap=C:\\Aldfaer"}));
}

TEST(IniSetValue, Placement) {
    struct Case {
        const char* name;
        Lines before;
        const char* section;
        const char* key;
        const char* value;
        Lines after;
    };
    // Two rows differ only in where the section ends. With [A], x=1, [B], [a], k=old the search
    // for k stops at [B], so k=new goes in above it and k=old stays. With [A], x=1, [ A ], k=old
    // the second header names the same section, so the search runs on and k=old itself becomes
    // k=new.
    const Case cases[] = {
        {"existing key keeps position and spelling, drops spacing",
         {"[Window]", "  tOp\t =  5 ", "Left=1"},
         "WINDOW",
         "Top",
         "7",
         {"[Window]", "tOp=7", "Left=1"}},
        {"existing empty value", {"[A]", "k="}, "A", "k", "v", {"[A]", "k=v"}},
        {"new key goes before the next header, after the blank line",
         {"[Window]", "Top=1", "", "[Options]", "GrKl=0"},
         "Window",
         "Left",
         "2",
         {"[Window]", "Top=1", "", "Left=2", "[Options]", "GrKl=0"}},
        {"new key in the last section is appended",
         {"[Options]", "GrKl=0", "[Window]", "Top=1", ""},
         "Window",
         "Left",
         "2",
         {"[Options]", "GrKl=0", "[Window]", "Top=1", "", "Left=2"}},
        {"missing section: trimmed header, key and value as given, no blank line",
         {"[A]", "k=1", ""},
         "  New\t",
         " k ",
         " \"v\" ",
         {"[A]", "k=1", "", "[New]", " k = \"v\" "}},
        {"header without ] is no match, a new header is added",
         {"[Window", "Top=1"},
         "Window",
         "Top",
         "2",
         {"[Window", "Top=1", "[Window]", "Top=2"}},
        {"a key before the first header is no match", {"Top=1"}, "Window", "Top", "2", {"Top=1", "[Window]", "Top=2"}},
        {"first block of a repeated section gets the new key",
         {"[A]", "x=1", "[B]", "[a]", "k=old"},
         "A",
         "k",
         "new",
         {"[A]", "x=1", "k=new", "[B]", "[a]", "k=old"}},
        {"a key in a later block is found when the first block runs to it",
         {"[A]", "x=1", "[ A ]", "k=old", "[B]"},
         "A",
         "k",
         "new",
         {"[A]", "x=1", "[ A ]", "k=new", "[B]"}},
        {"same key in another section is left alone",
         {"[B]", "k=1", "[A]", "j=2"},
         "A",
         "k",
         "3",
         {"[B]", "k=1", "[A]", "j=2", "k=3"}},
        {"comment lines survive",
         {"; kop", "[A]", "; uitleg", "k=1"},
         "A",
         "k",
         "2",
         {"; kop", "[A]", "; uitleg", "k=2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIniFile ini = WithLines(c.before);
        ini.SetValue(c.section, c.key, c.value);
        // Comparing the whole list also catches a changed, lost or moved line that the write had
        // no business with.
        EXPECT_EQ(ini.Lines, c.after);
    }
}

// The file ends up with k=new above [B] and k=old in the later [A] block. Reading has to settle on
// the first block too, or a value just written would seem lost.
TEST(IniSetValue, NewKeyInRepeatedSectionIsWhatReadsFind) {
    TIniFile ini = WithLines({"[A]", "x=1", "[B]", "[A]", "k=old"});
    ini.SetValue("A", "k", "new");
    EXPECT_EQ(ini.ReadString("A", "k", "-"), "new");
}

// A line break in a name or value would end its line early and add lines of its own on the next
// read: such a write changes nothing, wherever the break is and whichever kind it is.
TEST(IniSetValue, LineBreakAnywhereIsRefusedAndChangesNothing) {
    const Lines before = {"[Options]", "cAldfaerMap=/home/an/Aldfaer", "[Window]", "Top=1"};
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // The last four rows name a key or section that is not in the list, so without the refusal
    // they would add lines rather than replace one.
    const Case cases[] = {
        {"Options", "cAldfaerMap", "/home/an/Ald\nfaer"},
        {"Options", "cAldfaerMap", "/home/an/Ald\rfaer"},
        {"Options", "cAldfaerMap", "/home/an/Aldfaer\r\n"},
        {"Options", "cAldfaerMap", "\n[Window]\nTop=99"},
        {"Options", "cAld\nfaerMap", "x"},
        {"Options", "New\r", "x"},
        {"Opt\nions", "cAldfaerMap", "x"},
        {"New\r\nSection", "k", "x"},
    };
    for (const Case& c : cases) {
        // The leading std::string makes + join text; two plain char pointers cannot be added.
        SCOPED_TRACE(std::string(c.section) + "|" + c.key + "|" + c.value);
        TIniFile ini = WithLines(before);
        EXPECT_FALSE(ini.SetValue(c.section, c.key, c.value));
        // The return value alone is not enough: a write could add a header first and refuse
        // afterwards.
        EXPECT_EQ(ini.Lines, before);
    }
    // The counterpart: a tab and a control character do not end a line, so they are accepted and
    // stored unchanged.
    TIniFile ini = WithLines(before);
    EXPECT_TRUE(ini.SetValue("Options", "cAldfaerMap", "tab\tand \x01 stay"));
    EXPECT_EQ(ini.Lines[1], "cAldfaerMap=tab\tand \x01 stay");
}

} // namespace
} // namespace morvane
