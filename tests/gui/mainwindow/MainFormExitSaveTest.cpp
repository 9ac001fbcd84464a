// What an exit costs the settings file: one replace, whatever the number of keys.

#include "MainFormFixture.h"

#include "tests/support/PosixFiles.h"

namespace morvane::test {
namespace {

TEST_F(MainFormTest, ExitWritesTheSettingsFileOnce) {
    const std::string aldfaer = MakeAldfaerFolder("Aldfaer");
    const struct {
        const char* name;
        std::string stored;
        // The whole file as expected after the exit, compared to the byte: a stored key keeps its
        // place, a missing one goes to the end of its section, and a missing section to the end of
        // the file. In the second case Left=9 becomes Left=25 where it stands and Top=25 follows
        // it.
        std::string saved;
    } cases[] = {
        {"keys missing: each joins its section", "[Options]\r\ncAldfaerMap=" + aldfaer + "\r\n",
         "[Options]\r\ncAldfaerMap=" + aldfaer +
             "\r\nmnSelected=1\r\nmnAllemaal=0\r\nGrKl=0\r\nExactReset=1\r\n[Window]\r\nTop=25\r\nLeft=25\r\n"},
        {"sections in their own order, the help window's kept",
         "[Options]\r\nGrKl=0\r\ncAldfaerMap=" + aldfaer + "\r\n[WindowH]\r\nTop=1\r\nLeft=2\r\n[Window]\r\nLeft=9\r\n",
         "[Options]\r\nGrKl=0\r\ncAldfaerMap=" + aldfaer +
             "\r\nmnSelected=1\r\nmnAllemaal=0\r\nExactReset=1\r\n[WindowH]\r\nTop=1\r\nLeft=2\r\n"
             "[Window]\r\nLeft=25\r\nTop=25\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.stored);
        Start().move(25, 25);
        // Made only after the test's own write and the start, and before Finish, so the count
        // covers just the exit.
        FileWriteCounter writes(SettingsFile());
        Finish();
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(ReadSettings(), c.saved);
    }
}

} // namespace
} // namespace morvane::test
