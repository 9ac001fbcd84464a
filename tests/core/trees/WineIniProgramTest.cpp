// Aldfaer run under Wine: its Aldfaer.iniprogram names trees by Windows paths, which the readers
// give as the files they name in the prefix that holds the Aldfaer folder.

#include "core/trees/FindTreeFiles.h"
#include "core/trees/TreePaths.h"

#include "tests/support/ScopedCwd.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinePrefix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using test::ScopedEnv;
using test::TempFolder;

class WineIniProgramTest : public ::testing::Test {
protected:
    TempFolder temp;
    // No prefix of the machine's own may answer for the one made here.
    const ScopedEnv wineprefix{"WINEPREFIX", (temp / "no-prefix").c_str()};
    const std::string prefix = test::MakeWinePrefix(temp / "prefix");
    const std::string docs = prefix + "/drive_c/users/jan/Documents";

    std::string IniProgram(const std::string& content) const {
        return temp.MakeFile("prefix/drive_c/Aldfaer/Aldfaer.iniprogram", content);
    }
};

TEST_F(WineIniProgramTest, RecentAndHistoryAreTheFilesInThePrefix) {
    const std::string familie = temp.MakeFile("prefix/drive_c/users/jan/Documents/Familie.aldf");
    const std::string cafe = temp.MakeFile("prefix/drive_c/users/jan/Documents/Caf\xC3\xA9.aldf");
    const std::string oud = temp.MakeFile("stambomen/oud.aldf");
    std::string onZ = "Z:" + oud;
    for (char& c : onZ) {
        c = c == '/' ? '\\' : c;
    }
    const std::string iniProgram = IniProgram("[Main]\r\n"
                                              "Recent=C:\\USERS\\jan\\documents\\familie.ALDF\r\n"
                                              "[Path]\r\n"
                                              "FileHistory0=C:\\users\\jan\\Documents\\Caf\xE9.aldf\r\n"
                                              "FileHistory1=C:\\users\\jan\\Documents\\Weg.aldf\r\n"
                                              "FileHistory2=" +
                                              onZ +
                                              "\r\n"
                                              "FileHistory3=C:\\Users\\Jan\\Documents\\FAMILIE.aldf\r\n"
                                              "FileHistory4=D:\\Familie.aldf\r\n");

    EXPECT_EQ(ReadRecentTree(iniProgram), familie);
    EXPECT_EQ(ReadHistoryTrees(iniProgram), (std::vector<std::string>{cafe, oud, familie}));
    // The tree folder, and so the search of every tree, is the Linux folder.
    EXPECT_EQ(TreeFolderOf(ReadRecentTree(iniProgram)), docs + "/");
}

// A last-used tree that is gone still leads to its folder, where the others are found.
TEST_F(WineIniProgramTest, GoneRecentTreeStillGivesItsFolder) {
    const std::string familie = temp.MakeFile("prefix/drive_c/users/jan/Documents/Familie.aldf");
    const std::string iniProgram = IniProgram("[Main]\r\nRecent=C:\\Users\\Jan\\Documents\\Weg.aldf\r\n");

    const std::string recent = ReadRecentTree(iniProgram);
    EXPECT_EQ(recent, docs + "/Weg.aldf");
    std::vector<std::string> found;
    FindTreeFiles(found, TreeFolderOf(recent), "*.ald*");
    EXPECT_EQ(found, std::vector<std::string>{familie});
}

// Trees on a drive the prefix lacks are missing, even when the working folder holds files named
// like their Windows paths; the search for every tree stays in the folder where Wine would look.
TEST_F(WineIniProgramTest, TreesOnADriveThePrefixLacksAreMissing) {
    const std::string familie = temp.MakeFile("prefix/drive_c/users/jan/Documents/Familie.aldf");
    const std::string cwd = temp.MakeFolder("cwd");
    temp.MakeFile("cwd/D:\\x\\Familie.aldf");
    temp.MakeFile("cwd/D:\\x\\Oud.aldf");
    const test::ScopedCwd inCwd(cwd);
    const std::string iniProgram = IniProgram("[Main]\r\n"
                                              "Recent=D:\\x\\Familie.aldf\r\n"
                                              "[Path]\r\n"
                                              "FileHistory0=D:\\x\\Oud.aldf\r\n"
                                              "FileHistory1=C:\\users\\jan\\Documents\\Familie.aldf. \r\n"
                                              "FileHistory2=D:\\x\\Familie.aldf\r\n");

    const std::string recent = ReadRecentTree(iniProgram);
    EXPECT_EQ(recent, prefix + "/dosdevices/d:/x/Familie.aldf");
    EXPECT_EQ(ReadHistoryTrees(iniProgram), std::vector<std::string>{familie});
    // Checked before searching: a folder that is not absolute would search the whole disk.
    ASSERT_EQ(TreeFolderOf(recent), prefix + "/dosdevices/d:/x/");
    std::vector<std::string> searched;
    std::vector<std::string> found;
    FindTreeOptions options;
    options.onFolder = [&searched](const std::string& folder, std::size_t) { searched.push_back(folder); };
    FindTreeFiles(found, TreeFolderOf(recent), "*.ald*", options);
    EXPECT_EQ(found, std::vector<std::string>{});
    EXPECT_EQ(searched, std::vector<std::string>{prefix + "/dosdevices/d:/x/"});
}

} // namespace
} // namespace morvane
