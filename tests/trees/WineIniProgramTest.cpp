// Aldfaer run under Wine: its Aldfaer.iniprogram names trees by Windows paths, which the readers
// give as the files they name in the prefix that holds the Aldfaer folder.

#include "trees/FindTreeFiles.h"
#include "trees/TreePaths.h"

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

} // namespace
} // namespace morvane
