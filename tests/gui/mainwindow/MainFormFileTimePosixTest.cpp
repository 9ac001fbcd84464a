// The main window's reset and date entry where only POSIX can make the case: names that are no
// valid UTF-8 or hold '?' and '*', pipes and devices.

#include "MainFormFileTimeFixture.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace morvane::test {
namespace {

// A tree's name is used as the bytes that were read: one that is no valid UTF-8 shows with a
// replacement character but is read and reset as it is, and '?' or '*' name that file, not a pattern.
TEST_F(MainFormFileTimeTest, TreeNamesAreUsedAsTheirBytes) {
    for (const std::string name : {"Caf\xE9.aldf", "Wie?.aldf", "a*b.aldf"}) {
        SCOPED_TRACE(::testing::PrintToString(name));
        messages.clear();
        const std::string tree = MakeFile(name);
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 32});
        // Names the pattern would also match, made after the tree so a listing may give them first.
        std::vector<std::string> lookalikes;
        for (const char* other : {"Wiea.aldf", "Wiez.aldf", "aXb.aldf", "ab.aldf"}) {
            lookalikes.push_back(MakeFile(other));
            SetWallMTime(lookalikes.back(), {2001, 1, 1, 0, 0, 0});
        }
        TMainForm& f = StartOn(tree);
        EXPECT_EQ(MainControls(f).TimeDisplay->text(), QStringLiteral("  05-03-2024 10:15:32  "));
        EXPECT_EQ(MainControls(f).stLastDatabaseName->text(), QString::fromStdString(tree));

        SetWallMTime(tree, {2024, 8, 1, 12, 0, 0});
        MainControls(f).btnReset->click();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(WallMTime(tree), (Wall{2024, 3, 5, 10, 15, 32}));
        for (const std::string& other : lookalikes) {
            EXPECT_EQ(WallMTime(other), (Wall{2001, 1, 1, 0, 0, 0})) << other;
        }
        Finish();
        std::filesystem::remove(tree);
    }
}

// Once the window has started, the tree's name may come to stand for a pipe or, through a link, a
// device; neither the reset nor a time chosen by hand may set that one's time.
TEST_F(MainFormFileTimeTest, ResetAndApplyRefuseWhatIsNoLongerAFile) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "link to a device");
        const std::string tree = MakeFile(pipe ? "p/Jansen.aldfaer" : "d/Jansen.aldfaer");
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 33});
        TMainForm& f = StartOn(tree);
        const MainControls ui(f);
        ASSERT_TRUE(std::filesystem::remove(tree));
        // A device of the test's own, the kernel's zero device, so a failing run touches no device of the system.
        std::string other = tree;
        if (pipe) {
            ASSERT_EQ(0, mkfifo(tree.c_str(), 0600));
        } else {
            other = TempPath("d/nul");
            if (mknod(other.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
                other = "/dev/zero";
            }
            std::filesystem::create_symlink(other, tree);
        }
        const struct timespec before = MTime(other);
        messages.clear();

        ui.btnReset->click();
        ExpectOneFileDateError();
        SetEditors(ui, {2024, 12, 5, 23, 55, 55});
        ui.btnSet->click();
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_TRUE(SameMTime(MTime(other), before));
        EXPECT_TRUE(questions.empty());
        Finish();
    }
}

} // namespace
} // namespace morvane::test
