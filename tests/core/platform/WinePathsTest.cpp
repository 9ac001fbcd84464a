// Windows paths looked up in a Wine prefix the test lays out itself: c: -> ../drive_c, z: -> /, and
// a few drives of its own.

#include "core/platform/WinePaths.h"
#include "core/platform/Platform.h"
#include "core/platform/posix/WinePrefix.h"

#include "tests/support/ScopedCwd.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinePrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using test::MakeWinePrefix;
using test::ScopedEnv;
using test::TempFolder;

// "/tmp/x/y" as Wine's drive Z: spells it: "Z:\tmp\x\y".
std::string OnDriveZ(const std::string& path) {
    std::string windows = "Z:" + path;
    for (char& c : windows) {
        c = c == '/' ? '\\' : c;
    }
    return windows;
}

class WinePathsTest : public ::testing::Test {
protected:
    TempFolder temp;
    const std::string prefix = MakeWinePrefix(temp / "prefix");
    const std::string driveC = prefix + "/drive_c";
    const std::string elsewhere = temp.MakeFolder("elsewhere");
};

TEST_F(WinePathsTest, DrivesAndNamesAreFoundAsTheyAreOnDisk) {
    temp.MakeFile("prefix/drive_c/users/jan/Familie.aldf");
    temp.MakeFile("prefix/drive_c/users/jan/Caf\xC3\xA9.aldf");                  // Café
    temp.MakeFile("prefix/drive_c/users/jan/\xE2\x82\xACuro\xE2\x80\x99s.aldf"); // €uro’s
    temp.MakeFile("prefix/drive_c/Dubbel/Stam.aldf");
    temp.MakeFile("prefix/drive_c/Dubbel/STAM.aldf");
    temp.MakeFile("elsewhere/Oud.aldf");
    fs::create_directory_symlink(elsewhere, prefix + "/dosdevices/d:");
    fs::create_directory_symlink("../drive_c/./users", prefix + "/dosdevices/u:");
    fs::create_directory_symlink(temp / "gone", prefix + "/dosdevices/e:");
    const std::string jan = driveC + "/users/jan";

    struct Case {
        std::string windows;
        std::string local;
        bool exists;
    };
    const Case cases[] = {
        {R"(C:\users\jan\Familie.aldf)", jan + "/Familie.aldf", true},
        {"c:/users/jan/Familie.aldf", jan + "/Familie.aldf", true},
        {R"(C:\USERS\Jan\Familie.ALDF)", jan + "/Familie.aldf", true},
        {R"(C:\\users\\\jan\)", jan, true},
        {"C:", driveC, true},
        {R"(C:\)", driveC, true},
        // "." and ".." are settled as Windows does: never above the drive's root.
        {R"(C:\users\.\piet\..\jan\Familie.aldf)", jan + "/Familie.aldf", true},
        {R"(C:\..\..\users\jan\Familie.aldf)", jan + "/Familie.aldf", true},
        // Windows-1252 as Aldfaer writes it, and the same name in UTF-8.
        {"C:\\users\\jan\\Caf\xE9.aldf", jan + "/Caf\xC3\xA9.aldf", true},
        {"C:\\USERS\\JAN\\CAF\xC9.ALDF", jan + "/Caf\xC3\xA9.aldf", true},
        {"C:\\users\\jan\\CAF\xC3\x89.aldf", jan + "/Caf\xC3\xA9.aldf", true},
        {"C:\\users\\jan\\\x80uro\x92s.aldf", jan + "/\xE2\x82\xACuro\xE2\x80\x99s.aldf", true},
        // Two names that differ only in case: the exact one, or none.
        {R"(C:\Dubbel\STAM.aldf)", driveC + "/Dubbel/STAM.aldf", true},
        {R"(C:\Dubbel\stam.aldf)", driveC + "/Dubbel/stam.aldf", false},
        {R"(C:\users\JAN\Weg\Familie.aldf)", jan + "/Weg/Familie.aldf", false},
        {R"(D:\oud.aldf)", elsewhere + "/Oud.aldf", true},
        {R"(U:\Jan\Familie.aldf)", jan + "/Familie.aldf", true},
        {OnDriveZ(elsewhere) + R"(\OUD.aldf)", elsewhere + "/Oud.aldf", true},
        // Windows drops the trailing dots and spaces of every name; "." and ".." stay what they are.
        {R"(C:\users\jan\Familie.aldf.)", jan + "/Familie.aldf", true},
        {R"(C:\users . \jan.\Familie.aldf . )", jan + "/Familie.aldf", true},
        {R"(C:\users\jan\...)", jan, true},
        {R"(C:\users\jan\piet\.. )", jan + "/piet", false},
        {R"(C:\users\jan\Weg.aldf. )", jan + "/Weg.aldf", false},
        // Where Wine would look: a drive the prefix lacks, and one whose folder is gone.
        {R"(E:\Oud.aldf)", prefix + "/dosdevices/e:/Oud.aldf", false},
        {R"(F:\..\Stambomen . \Oud.aldf.)", prefix + "/dosdevices/f:/Stambomen/Oud.aldf", false},
        {"F:\\Caf\xE9.aldf", prefix + "/dosdevices/f:/Caf\xC3\xA9.aldf", false},
        // Left as they are: no drive at all.
        {R"(\users\jan\Familie.aldf)", R"(\users\jan\Familie.aldf)", false},
        {R"(users\jan\Familie.aldf)", R"(users\jan\Familie.aldf)", false},
        {R"(C:users\jan\Familie.aldf)", R"(C:users\jan\Familie.aldf)", false},
        {R"(\\server\share\Familie.aldf)", R"(\\server\share\Familie.aldf)", false},
        {R"(1:\Familie.aldf)", R"(1:\Familie.aldf)", false},
        {jan + "/Familie.aldf", jan + "/Familie.aldf", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        const std::string local = MapIntoPrefix(c.windows, prefix);
        EXPECT_EQ(local, c.local);
        EXPECT_EQ(FileExists(local) || fs::is_directory(local), c.exists);
    }
}

TEST(WineNames, InvalidUtf8IsReadAsWindows1252) {
    const struct {
        std::string written;
        std::string utf8;
    } cases[] = {
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                                               // valid UTF-8 stays
        {"Caf\xE9", "Caf\xC3\xA9"},                                                   // é
        {"\x80\x8A\x8C\x92\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\x92\xE2\x80\x99\xC5\xB8"}, // € Š Œ ’ Ÿ
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},         // the undefined five
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"Caf\xC3\xA9\xE9", "Caf\xC3\x83\xC2\xA9\xC3\xA9"}, // one stray byte: the whole name is 1252
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                   // an overlong '/' is no UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},   // nor is a surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(NameAsUtf8(c.written), c.utf8);
    }
}

TEST(WineNames, CaseIsIgnoredForLettersOfTheEuropeanScripts) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Familie.ALDF", "familie.aldf", true},
        {"\xC3\x89\xC3\x88\xC3\x87", "\xC3\xA9\xC3\xA8\xC3\xA7", true},                 // ÉÈÇ éèç
        {"\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF", true}, // ŠŒŽŸ šœžÿ
        {"\xC4\xB2\xC5\x81", "\xC4\xB3\xC5\x82", true},                                 // Ĳ Ł
        {"\xCE\x91\xCE\xA9", "\xCE\xB1\xCF\x89", true},                                 // ΑΩ
        {"\xD0\x94\xD0\x81", "\xD0\xB4\xD1\x91", true},                                 // ДЁ
        {"\xC3\x97", "\xC3\xB7", false},                                                // × is no letter
        {"I", "\xC4\xB1", false},                                                       // dotless i
        {"Stra\xC3\x9F"
         "e",
         "STRASSE", false},
        {"Caf\xE9", "CAF\xE9", true},
        {"Caf\xE9", "Caf\xC3\xA9", false},
        {"a", "b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same);
    }
}

TEST_F(WinePathsTest, PrefixHoldingAPathIsItsNearestFolderWithDosDevices) {
    const std::string iniProgram = temp.MakeFile("prefix/drive_c/Aldfaer/Aldfaer.iniprogram");
    const std::string inner = MakeWinePrefix(temp / "prefix/drive_c/inner");
    fs::create_directory_symlink(driveC + "/Aldfaer", temp / "link");
    const struct {
        std::string path;
        std::string prefix;
    } cases[] = {
        {iniProgram, prefix},
        {driveC + "/Aldfaer/", prefix},
        {prefix, prefix},
        {inner + "/drive_c/Aldfaer.iniprogram", inner},
        {temp / "link/Aldfaer.iniprogram", fs::canonical(prefix).string()},            // through a link into the prefix
        {"prefix/drive_c/Aldfaer/Aldfaer.iniprogram", fs::canonical(prefix).string()}, // relative, never kept so
        {elsewhere + "/Aldfaer.iniprogram", ""},
        {"", ""},
    };
    const test::ScopedCwd inTemp(temp.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WinePrefixHolding(c.path), c.prefix);
    }
}

// Where Wine would look, whether or not a prefix is there, and never relative to the working folder.
TEST_F(WinePathsTest, DefaultPrefixIsWineprefixElseDotWineInHome) {
    const std::string home = temp.MakeFolder("home");
    const std::string dotWine = MakeWinePrefix(home + "/.wine");
    const struct {
        const char* what;
        std::optional<std::string> wineprefix;
        std::string home;
        std::string expected;
    } cases[] = {
        {"WINEPREFIX", prefix, home, prefix},
        {"WINEPREFIX with a slash", prefix + "/", home, prefix},
        {"WINEPREFIX missing: Wine would make it, not use ~/.wine", temp / "missing", home, temp / "missing"},
        {"~/.wine", std::nullopt, home, dotWine},
        {"empty WINEPREFIX", "", home, dotWine},
        {"no ~/.wine", std::nullopt, elsewhere, elsewhere + "/.wine"},
        {"relative WINEPREFIX, which Wine refuses", "prefix", home, "/nonexistent/.wine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv wineprefix("WINEPREFIX", c.wineprefix ? c.wineprefix->c_str() : nullptr);
        const ScopedEnv homeVar("HOME", c.home.c_str());
        EXPECT_EQ(DefaultWinePrefix(), c.expected);
    }
}

// The prefix that holds Aldfaer's own file wins over the default one; without it the default serves.
TEST_F(WinePathsTest, LocalPathLooksInThePrefixOfTheFileItWasReadFrom) {
    const std::string home = temp.MakeFolder("home");
    const std::string dotWine = MakeWinePrefix(home + "/.wine");
    const std::string ours = temp.MakeFile("prefix/drive_c/users/jan/Familie.aldf");
    const std::string theirs = temp.MakeFile("home/.wine/drive_c/users/jan/Familie.aldf");
    const ScopedEnv wineprefix("WINEPREFIX", nullptr);
    const ScopedEnv homeVar("HOME", home.c_str());
    const std::string tree = R"(C:\Users\Jan\Familie.aldf)";

    EXPECT_EQ(LocalPath(tree, driveC + "/Aldfaer/Aldfaer.iniprogram"), ours);
    EXPECT_EQ(LocalPath(tree, elsewhere + "/Aldfaer.iniprogram"), theirs);
    EXPECT_EQ(LocalPath(tree), theirs);
    EXPECT_EQ(LocalPath(R"(C:\Aldfaer)"), dotWine + "/drive_c/Aldfaer"); // named there, not made
    EXPECT_EQ(LocalPath(ours), ours);
}

// A drive that cannot be found gives where Wine would look, a path that does not exist; never the
// Windows path as written, which the working folder would answer as a name of its own.
TEST_F(WinePathsTest, ADriveThatCannotBeFoundIsNeverLookedUpInTheWorkingFolder) {
    const std::string loop = temp.MakeFolder("loop/dosdevices");
    fs::create_symlink("c:", loop + "/c:");
    const std::string home = temp.MakeFolder("home");
    const std::string cwd = temp.MakeFolder("cwd");
    temp.MakeFile("cwd/D:\\x\\Familie.aldf");
    temp.MakeFile("cwd/C:\\Aldfaer/Aldfaer.exe");
    temp.MakeFile("cwd/C:\\users\\jan\\Familie.aldf");
    const test::ScopedCwd inCwd(cwd);
    const ScopedEnv homeVar("HOME", home.c_str());
    const std::string tree = R"(C:\users\jan\Familie.aldf)";
    const struct {
        const char* what;
        std::optional<std::string> wineprefix;
        std::string windows;
        std::string readFrom; // empty: a folder the user gave
        std::string local;
    } cases[] = {
        {"a drive the prefix lacks", prefix, R"(D:\x\Familie.aldf)", "", prefix + "/dosdevices/d:/x/Familie.aldf"},
        {"read from a file in a prefix that lacks the drive", std::nullopt, R"(D:\x\Familie.aldf)",
         driveC + "/Aldfaer/Aldfaer.iniprogram", prefix + "/dosdevices/d:/x/Familie.aldf"},
        {"a c: link that loops", temp / "loop", R"(C:\Aldfaer)", "", temp / "loop/dosdevices/c:/Aldfaer"},
        {"no prefix at all", std::nullopt, R"(C:\Aldfaer)", "", home + "/.wine/dosdevices/c:/Aldfaer"},
        {"read from a file in no prefix, and no prefix at all", std::nullopt, tree, cwd + "/Aldfaer.iniprogram",
         home + "/.wine/dosdevices/c:/users/jan/Familie.aldf"},
        {"read from a relative path in no prefix", std::nullopt, tree, "Aldfaer.iniprogram",
         home + "/.wine/dosdevices/c:/users/jan/Familie.aldf"},
        {"WINEPREFIX names a missing folder", temp / "missing", R"(C:\Aldfaer)", "",
         temp / "missing/dosdevices/c:/Aldfaer"},
        {"relative WINEPREFIX", "loop", R"(C:\Aldfaer)", "", "/nonexistent/.wine/dosdevices/c:/Aldfaer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv wineprefix("WINEPREFIX", c.wineprefix ? c.wineprefix->c_str() : nullptr);
        const std::string local = c.readFrom.empty() ? LocalPath(c.windows) : LocalPath(c.windows, c.readFrom);
        EXPECT_EQ(local, c.local);
        std::error_code error; // a loop is an error, not a file
        EXPECT_FALSE(fs::exists(local, error)) << local;
    }
}

} // namespace
} // namespace morvane::platform
