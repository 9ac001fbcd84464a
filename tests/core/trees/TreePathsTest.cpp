/*
 * Checks how a tree's path splits into folder and file name, what counts as an Aldfaer folder, and
 * which trees are read from Aldfaer.iniprogram. The splitting tests work on text alone and pass
 * the path style themselves, so the Windows and POSIX rules are both checked on whatever platform
 * runs them. The other tests lay out real files in a temporary folder of their own. The two
 * readers treat a tree that is gone differently: the recent one is still given, while one from the
 * history is left out.
 */
#include "core/trees/TreePaths.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using platform::PathStyle;
using test::TempFolder;

// The folder is the text up to the last backslash, slash or colon, less one closing separator,
// plus a backslash. That added backslash comes whatever separator the path itself used, so
// "D:/Stambomen/Familie.aldf" gives mixed separators.
TEST(TreeFolderOf, WindowsKeepsRootsAndDropsTheLastSeparator) {
    struct Case {
        const char* path;
        const char* folder;
    };
    // A separator after a colon is kept too: "D:\Familie.aldf" is cut to "D:\", which stays whole
    // as a root, and the added backslash makes two. "D:Familie.aldf" is cut to "D:" and ends up
    // with one. Without any separator nothing is left but the added backslash.
    const Case cases[] = {
        {R"(D:\Stambomen\Familie.aldf)", R"(D:\Stambomen\)"},
        {"D:/Stambomen/Familie.aldf", R"(D:/Stambomen\)"},
        {R"(D:\Familie.aldf)", R"(D:\\)"},
        {"D:Familie.aldf", R"(D:\)"},
        {"Familie.aldf", R"(\)"},
        {"", R"(\)"},
        {R"(\Familie.aldf)", R"(\\)"}, // a separator in first place is never dropped
        {R"(\\server\share\Familie.aldf)", R"(\\server\share\)"},
        {R"(D:\a\\Familie.aldf)", R"(D:\a\\\)"}, // a separator after a separator is kept
        {R"(D:\Stambomen\)", R"(D:\Stambomen\)"},
        {"/home/anna/Familie.aldf", R"(/home/anna\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TreeFolderOf(c.path, PathStyle::Windows), c.folder);
    }
}

// Only '/' separates; the folder keeps its own slash, so a tree in the root gives "/" and never "//".
TEST(TreeFolderOf, PosixSplitsAtTheLastSlashOnly) {
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"/home/an/Stambomen/Familie.aldf", "/home/an/Stambomen/"},
        {R"(/home/an/Stam\bomen/Oud.ALDF)", R"(/home/an/Stam\bomen/)"},
        {R"(/home/an/Oud\Familie.aldf)", "/home/an/"},
        {"/mnt/D:Familie.aldf", "/mnt/"}, // a colon is part of the name
        {"/Familie.aldf", "/"},
        {"Familie.aldf", "/"},
        {R"(D:\Stambomen\Familie.aldf)", "/"},
        {"", "/"},
        {"/home/an/", "/home/an/"},
        {"/home//Familie.aldf", "/home//"},
        {"sub/Familie.aldf", "sub/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TreeFolderOf(c.path, PathStyle::Posix), c.folder);
    }
}

// The same path goes through both styles. Windows splits at a backslash, a slash or a colon, POSIX
// at a slash only, so "/home/an/Oud\Familie.aldf" gives "Familie.aldf" in the first and
// "Oud\Familie.aldf" in the second. A path that ends in a separator of the style has an empty
// name.
TEST(FileNamePart, TakesTextAfterTheLastSeparatorOfTheStyle) {
    struct Case {
        const char* path;
        const char* windows;
        const char* posix;
    };
    const Case cases[] = {
        {R"(D:\Stambomen\Familie.aldf)", "Familie.aldf", R"(D:\Stambomen\Familie.aldf)"},
        {"D:/Stambomen\\sub/Familie.aldf", "Familie.aldf", "Familie.aldf"},
        {R"(/home/an/Oud\Familie.aldf)", "Familie.aldf", R"(Oud\Familie.aldf)"},
        {"D:Familie.aldf", "Familie.aldf", "D:Familie.aldf"},
        {"Familie.aldf", "Familie.aldf", "Familie.aldf"},
        {R"(D:\Stambomen\)", "", R"(D:\Stambomen\)"},
        {"/home/an/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNamePart(c.path, PathStyle::Windows), c.windows);
        EXPECT_EQ(FileNamePart(c.path, PathStyle::Posix), c.posix);
    }
}

// Each failing folder on disk departs from the good one in a single point: one of the two files is
// absent, or a folder bears its name. A check that only asked whether the names exist would
// wrongly pass the last two.
TEST(IsAldfaerFolder, NeedsBothFilesAsFiles) {
    TempFolder temp;
    const std::string good = temp.MakeFolder("good");
    temp.MakeFile("good/Aldfaer.exe");
    temp.MakeFile("good/Aldfaer.ini");
    const std::string noIni = temp.MakeFolder("noini");
    temp.MakeFile("noini/Aldfaer.exe");
    const std::string noExe = temp.MakeFolder("noexe");
    temp.MakeFile("noexe/Aldfaer.ini");
    const std::string exeFolder = temp.MakeFolder("exefolder");
    temp.MakeFolder("exefolder/Aldfaer.exe");
    temp.MakeFile("exefolder/Aldfaer.ini");
    const std::string iniFolder = temp.MakeFolder("inifolder");
    temp.MakeFile("inifolder/Aldfaer.exe");
    temp.MakeFolder("inifolder/Aldfaer.ini");

    struct Case {
        std::string folder;
        bool passes;
    };
    const Case cases[] = {
        {good, true},
        {good + platform::PathSeparator(), true}, // typed with a trailing separator: ".../" + "/Aldfaer.exe"
        // Only on Windows is a trailing backslash a separator; elsewhere it ends the folder's name.
        {good + "\\", platform::NativePathStyle() == PathStyle::Windows},
        {good + " ", false}, // blanks are not trimmed
        {noIni, false},
        {noExe, false},
        {exeFolder, false},
        {iniFolder, false},
        {temp.Path() + "/missing", false},
        {"", false},
    };
    // The trace puts quotes around the folder, so that the empty one and the one ending in a blank
    // can be told apart in a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.folder + "'");
        EXPECT_EQ(IsAldfaerFolder(c.folder), c.passes);
    }
}

TEST(AldfaerIniProgram, RecentAndHistoryWithExistingFilesInKeyOrder) {
    TempFolder temp;
    const std::string a = temp.MakeFile("trees/a.aldf");
    const std::string b = temp.MakeFile("trees/b.aldf");
    const std::string c = temp.MakeFile("trees/c.aldf");
    const std::string d = temp.MakeFile("trees/d.aldf");
    const std::string gone = temp.Path() + "/trees/gone.aldf";
    const std::string folder = temp.MakeFolder("trees/folder.aldf");
    // The keys stand out of order, with a gap between 3 and 9, so the result shows whether the
    // reader goes by key number or by place in the file.
    const std::string iniProgram = temp.MakeFile("Aldfaer.iniprogram", "[Main]\r\n"
                                                                       "Recent=" +
                                                                           gone +
                                                                           "\r\n"
                                                                           "[Path]\r\n"
                                                                           "FileHistory2=" +
                                                                           b +
                                                                           "\r\n"
                                                                           "FileHistory0=" +
                                                                           a +
                                                                           "\r\n"
                                                                           "FileHistory1=" +
                                                                           gone +
                                                                           "\r\n"
                                                                           "FileHistory3=" +
                                                                           folder +
                                                                           "\r\n"
                                                                           "FileHistory9=" +
                                                                           c +
                                                                           "\r\n"
                                                                           "FileHistory10=" +
                                                                           d + "\r\n");

    // The recent tree is taken as it stands, even when its file is gone.
    EXPECT_EQ(ReadRecentTree(iniProgram), gone);
    // By number: 0 gives a, 1 is gone, 2 gives b, 3 is a folder and no file, 9 gives c. The gap
    // from 4 to 8 does not end the list. Key 10 is not read, although the file d exists.
    EXPECT_EQ(ReadHistoryTrees(iniProgram), (std::vector<std::string>{a, b, c}));
}

// A missing file is an ordinary case for both readers: they give an empty result, and a caller has
// no separate error to handle.
TEST(AldfaerIniProgram, MissingFileGivesNothing) {
    TempFolder temp;
    const std::string missing = temp.Path() + "/Aldfaer.iniprogram";
    EXPECT_EQ(ReadRecentTree(missing), "");
    EXPECT_TRUE(ReadHistoryTrees(missing).empty());
}

} // namespace
} // namespace morvane
