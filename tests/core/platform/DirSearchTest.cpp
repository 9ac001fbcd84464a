// Directory enumeration with the attribute filter and the wildcard pattern, on the POSIX side.

#include "core/platform/Platform.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::platform {
namespace {

using test::TempFolder;
using Names = std::set<std::string>;

// Runs DirSearch over a temporary folder with plain, hidden, differently cased and linked entries,
// and compares what comes back with hand-written expectations. SetUp builds that folder anew for
// each test. Search drives First and then Next until the end and gathers the entries by name;
// NamesOf cuts the result down to a set, so the order in which the system hands out entries does
// not matter. The tests cover the mask and the pattern, the backslash as a plain character,
// attributes and times, and one DirSearch object used for several searches in turn.
class DirSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.aldf", "B.ALDF", "c.ald", "d.txt", "noext", ".hidden.aldf"}) {
            dir.MakeFile(name);
        }
        // sub.ald is a folder whose name fits the tree patterns, so a search that told files from
        // folders by name alone would be caught.
        for (const char* name : {"sub", "sub.ald", ".dotdir"}) {
            dir.MakeFolder(name);
        }
        ASSERT_EQ(symlink((dir / "sub").c_str(), (dir / "linkdir").c_str()), 0);
        ASSERT_EQ(symlink((dir / "a.aldf").c_str(), (dir / "link.aldf").c_str()), 0);
        // The target is not created, so this link leads nowhere. It is in none of the expected
        // sets, neither for a wildcard nor for its exact name.
        ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling.aldf").c_str()), 0);
    }

    // Everything a search gives, by name; fails the test on a name given twice.
    std::map<std::string, FindData> Search(const std::string& pattern, std::uint32_t mask, FindDetail detail) {
        std::map<std::string, FindData> found;
        DirSearch search;
        FindData data;
        // First and Next both return true when they have filled `data`. A First that finds nothing
        // skips the loop, and the Next after it must then give false as well.
        for (bool more = search.First(pattern, mask, data, detail); more; more = search.Next(data)) {
            EXPECT_TRUE(found.emplace(data.name, data).second) << data.name;
        }
        EXPECT_FALSE(search.Next(data)); // stays at the end
        return found;
    }

    static Names NamesOf(const std::map<std::string, FindData>& found) {
        Names names;
        for (const auto& [name, data] : found) {
            names.insert(name);
        }
        return names;
    }

    TempFolder dir;
};

TEST_F(DirSearchTest, MaskAndPattern) {
    const Names allFiles = {"a.aldf", "B.ALDF", "c.ald", "d.txt", "noext", "link.aldf"};
    const Names visibleFolders = {".", "..", "sub", "sub.ald", "linkdir"};
    Names visible = allFiles;
    visible.insert(visibleFolders.begin(), visibleFolders.end());
    Names everything = visible;
    everything.insert({".hidden.aldf", ".dotdir"});

    struct Case {
        std::string pattern;
        std::uint32_t mask;
        Names expected;
    };
    // A folder or a hidden entry is left out when the mask lacks that attribute. 0x1ED is 0x1FF
    // less the bits 0x12, and with it both folders and hidden names drop out. .dotdir is both at
    // once, so kHidden alone brings back .hidden.aldf but not .dotdir. The pattern *.* also takes
    // noext, which has no dot, and wildcard patterns match without regard to case.
    const Case cases[] = {
        // Trees: hidden files and folders (also those named like a tree) skipped; links followed.
        {dir / "*.ald*", 0x1ED, {"a.aldf", "B.ALDF", "c.ald", "link.aldf"}},
        {dir / "*.ALD*", 0x1ED, {"a.aldf", "B.ALDF", "c.ald", "link.aldf"}},
        {dir / "*.ald*", 0x1FF, {"a.aldf", "B.ALDF", "c.ald", "link.aldf", "sub.ald", ".hidden.aldf"}},
        {dir / "*.*", 0x1FF, everything},
        {dir / "*.*", 0x1ED, allFiles},
        {dir / "*", kDirectory, visible}, // the filter only skips: files stay
        {dir / "*", kHidden, {"a.aldf", "B.ALDF", "c.ald", "d.txt", "noext", "link.aldf", ".hidden.aldf"}},
        {dir / "*", 0, allFiles},
        {dir / "?.ald", 0x1ED, {"c.ald"}},
        {dir / "*.txt", 0x1ED, {"d.txt"}},
        // A name without wildcards is looked up as it stands.
        {dir / "a.aldf", 0x1ED, {"a.aldf"}},
        {dir / "sub", 0x1ED, {}},
        {dir / "sub", 0x1FF, {"sub"}},
        {dir / "dangling.aldf", 0x1FF, {}},
        {dir / "missing.aldf", 0x1FF, {}},
        {dir / "nothere/*.*", 0x1FF, {}},
        {dir / "", 0x1FF, {}},
    };
    // The level of detail may change what is known about an entry, but not which entries are
    // found.
    for (const FindDetail detail : {FindDetail::Full, FindDetail::KindsOnly}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.pattern << " mask " << std::hex << c.mask << " kinds only "
                                              << (detail == FindDetail::KindsOnly));
            EXPECT_EQ(NamesOf(Search(c.pattern, c.mask, detail)), c.expected);
        }
    }
}

// Only '/' splits the pattern into folder and name: a backslash is matched as a character of a name.
TEST_F(DirSearchTest, BackslashIsPartOfTheNameAndRelativeFolder) {
    dir.MakeFile("Oud\\Familie.aldf");
    // A tree that really lies inside sub: if a backslash separated, the pattern sub\*.aldf below
    // would find it.
    dir.MakeFile("sub/Familie.aldf");
    EXPECT_EQ(NamesOf(Search(dir / "Oud\\*.aldf", 0x1ED, FindDetail::Full)), (Names{"Oud\\Familie.aldf"}));
    EXPECT_EQ(NamesOf(Search(dir / "*\\Familie.aldf", 0x1ED, FindDetail::KindsOnly)), (Names{"Oud\\Familie.aldf"}));
    EXPECT_EQ(NamesOf(Search(dir / "sub\\*.aldf", 0x1ED, FindDetail::Full)), Names{});
    EXPECT_EQ(NamesOf(Search(dir.Path() + "\\*.ald*", 0x1ED, FindDetail::Full)), Names{});

    // The working folder belongs to the whole process, so it is saved here and put back at the
    // end. The checks in between are EXPECTs, which do not leave the test early and skip that
    // step.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((dir / "sub").c_str()), 0);
    dir.MakeFile("sub/here.ald");
    EXPECT_EQ(NamesOf(Search("*.ald", 0x1ED, FindDetail::KindsOnly)), (Names{"here.ald"}));
    EXPECT_EQ(NamesOf(Search("../c.ald", 0x1ED, FindDetail::KindsOnly)), (Names{"c.ald"}));
    EXPECT_EQ(NamesOf(Search("..\\c.ald", 0x1ED, FindDetail::KindsOnly)), Names{});
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(DirSearchTest, AttributesOfEntries) {
    ASSERT_EQ(chmod((dir / "c.ald").c_str(), 0444), 0);
    const std::map<std::string, std::uint32_t> expectedKinds = {
        {".", kDirectory},
        {"..", kDirectory},
        {"sub", kDirectory},
        {"linkdir", kDirectory},
        {".dotdir", kDirectory | kHidden},
        {".hidden.aldf", kArchive | kHidden},
        {"a.aldf", kArchive},
        {"link.aldf", kArchive},
        {"c.ald", kArchive},
    };
    const auto full = Search(dir / "*.*", 0x1FF, FindDetail::Full);
    // KindsOnly need not tell whether a file is read-only, so that bit is masked out of its result
    // below, while Full must report it for c.ald.
    const auto kinds = Search(dir / "*.*", 0x1FF, FindDetail::KindsOnly);
    for (const auto& [name, attributes] : expectedKinds) {
        SCOPED_TRACE(name);
        // map::at throws on a missing key, so a name that was not found has to stop the test here.
        ASSERT_TRUE(full.count(name) && kinds.count(name));
        const std::uint32_t readOnly = name == "c.ald" ? kReadOnly : 0U;
        EXPECT_EQ(full.at(name).attributes, attributes | readOnly);
        EXPECT_EQ(kinds.at(name).attributes & ~kReadOnly, attributes);
    }

    // Full detail carries the last-write time to the 100 ns, also through a link and for an exact name.
    const FileTime written = 133778673331234567ULL;
    // Zero means success. The last seven digits of the time, 1234567, are the fraction of a second
    // in steps of 100 ns, so a time cut to whole microseconds would fail the checks below.
    ASSERT_EQ(SetLastWriteTime(dir / "a.aldf", written), 0U);
    EXPECT_EQ(Search(dir / "*.aldf", 0x1ED, FindDetail::Full).at("a.aldf").lastWriteTime, written);
    EXPECT_EQ(Search(dir / "*.aldf", 0x1ED, FindDetail::Full).at("link.aldf").lastWriteTime, written);
    const auto exact = Search(dir / "A.ALDF", 0x1ED, FindDetail::Full);
    EXPECT_TRUE(exact.empty()); // an exact name is taken as the OS spells it
    EXPECT_EQ(Search(dir / "a.aldf", 0x1ED, FindDetail::Full).at("a.aldf").lastWriteTime, written);
}

TEST_F(DirSearchTest, ReuseAndClose) {
    DirSearch search;
    FindData data;
    ASSERT_TRUE(search.First(dir / "*.txt", 0x1ED, data));
    EXPECT_EQ(data.name, "d.txt");
    EXPECT_FALSE(search.Next(data));
    // A new First replaces an unfinished search.
    ASSERT_TRUE(search.First(dir / "*.*", 0x1FF, data));
    // The *.* search before this still had entries to give. The Next after noext must return
    // false, which shows that none of them carry over.
    ASSERT_TRUE(search.First(dir / "noext", 0x1ED, data));
    EXPECT_EQ(data.name, "noext");
    EXPECT_FALSE(search.Next(data));
    ASSERT_TRUE(search.First(dir / "*.*", 0x1FF, data));
    // Closing in the middle of a search ends it: Next must not go on with the entries that were
    // left.
    search.Close();
    EXPECT_FALSE(search.Next(data));
}

} // namespace
} // namespace morvane::platform
