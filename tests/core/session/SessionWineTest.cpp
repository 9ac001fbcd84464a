// Aldfaer run under Wine writes Windows paths: the folder check looks them up in the Wine prefix,
// and a folder that passes is the one it names here, which is then what the run uses and keeps.

#include "SessionFixture.h"

#include "tests/support/WinePrefix.h"

#include <string>

namespace morvane::test {
namespace {

TEST_F(SessionTest, AWindowsPathPassesAsTheFolderItNamesInTheWinePrefix) {
    const std::string prefix = MakeWinePrefix(temp / "wine");
    const ScopedEnv wine("WINEPREFIX", prefix.c_str());
    const std::string tree = MakeTree("wine/drive_c/users/jan", "Familie.aldf", {2024, 3, 5, 14, 30, 12});
    const std::string aldfaer = MakeAldfaerFolder("wine/drive_c/Aldfaer", R"(C:\users\jan\Familie.aldf)");
    const std::string local = temp / "Elders";
    MakeAldfaerFolder("Elders", "");
    struct Case {
        const char* name;
        std::string folder;
        FolderCheck check;
        std::string aldfaerFolder;
    };
    const Case cases[] = {
        {"C:\\Aldfaer", R"(C:\Aldfaer)", FolderCheck::Passed, aldfaer},
        {"c:/aldfaer", "c:/aldfaer", FolderCheck::Passed, aldfaer},
        {"a drive the prefix lacks", R"(D:\Aldfaer)", FolderCheck::NotAldfaer, local},
        {"a folder without Aldfaer", R"(C:\users)", FolderCheck::NotAldfaer, local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(OpenOn(local), FolderCheck::Passed);
        EXPECT_EQ(session->ChooseFolder(c.folder), c.check);
        EXPECT_EQ(session->aldfaerFolder(), c.aldfaerFolder);
        EXPECT_EQ(session->folderDialogStart(), c.aldfaerFolder);
        EXPECT_EQ(FolderKept(), c.aldfaerFolder);
        if (c.check == FolderCheck::Passed) {
            // The tree its ini-program file names by a Windows path, found in the same prefix.
            EXPECT_EQ(session->lastUsedTree(), tree);
            EXPECT_EQ(session->rememberedTime().file(), tree);
        }
    }

    // With nothing stored, the first run finds Aldfaer where Wine installed it.
    Restart();
    EXPECT_EQ(OpenWith(""), FolderCheck::Passed);
    EXPECT_EQ(session->aldfaerFolder(), aldfaer);
    EXPECT_EQ(FolderKept(), aldfaer);
}

} // namespace
} // namespace morvane::test
