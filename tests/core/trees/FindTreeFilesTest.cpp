#include "core/trees/FindTreeFiles.h"

#include "core/platform/MountInfo.h"
#include "core/platform/Platform.h"
#include "core/platform/ReadLimits.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

const std::string kMask = "*.ald*";
const char kSep = platform::PathSeparator();

// `relative` written with '/', joined to `folder` with the platform's separator.
std::string In(const std::string& folder, std::string relative) {
    std::replace(relative.begin(), relative.end(), '/', kSep);
    return folder + kSep + relative;
}

std::vector<std::string> Find(const std::string& folder, const FindTreeOptions& options = {}) {
    std::vector<std::string> list;
    FindTreeFiles(list, folder, kMask, options);
    return list;
}

bool Contains(const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
}

// What the search should give, worked out from the directory listing in the order the OS gives it:
// the tree files and, for each folder entered, the number of files listed before it.
struct Expected {
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::size_t>> folders;
};

void ExpectedWalk(const fs::path& osFolder, const std::string& shown, Expected& out) {
    out.folders.emplace_back(shown, out.files.size());
    std::vector<std::string> subfolders;
    for (const fs::directory_entry& entry : fs::directory_iterator(osFolder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            if (name.front() != '.') {
                subfolders.push_back(name);
            }
            continue;
        }
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const bool hidden = (platform::GetFileAttributes(entry.path().string()) & platform::kHidden) != 0;
        if (!hidden && lower.find(".ald") != std::string::npos) {
            out.files.push_back(shown + name);
        }
    }
    for (const std::string& name : subfolders) {
        ExpectedWalk(osFolder / name, shown + name + kSep, out);
    }
}

// Enough names per folder that the listing order differs from both creation and sorted order.
void MakeTree(const TempFolder& temp) {
    for (const char* name : {"t1.aldf", "t2.aldf", "t3.aldf", "t4.aldf", "t5.aldf", "t6.aldf", "Z.ALDF", "m.ald",
                             "k.aldx", "notes.txt", "readme", ".hidden.aldf"}) {
        temp.MakeFile(std::string("tree/") + name);
    }
    for (const char* name : {"t1.aldf", "t2.aldf", "t3.aldf", "t4.aldf", "deep/t1.aldf", "deep/t2.aldf", "deep/t3.aldf",
                             "deep/deeper/d.aldf", "deep/deeper/e.txt"}) {
        temp.MakeFile(std::string("tree/b/") + name);
    }
    temp.MakeFile("tree/a/a1.aldf");
    temp.MakeFile("tree/a/a2.aldf");
    temp.MakeFolder("tree/c");
    temp.MakeFile("tree/x.aldf/inner1.aldf");
    temp.MakeFile("tree/x.aldf/inner2.ALDF");
    temp.MakeFile("tree/.git/dot.aldf");
    temp.MakeFile("tree/b/.cache/dot.aldf");
}

TEST(FindTreeFiles, PreOrderInListingOrderWithTheFilterRules) {
    TempFolder temp;
    MakeTree(temp);
    const std::string root = temp.Path() + "/tree";

    std::vector<std::pair<std::string, std::size_t>> visited;
    FindTreeOptions options;
    options.onFolder = [&](const std::string& folder, std::size_t found) { visited.emplace_back(folder, found); };
    const std::vector<std::string> list = Find(root, options);

    Expected expected;
    ExpectedWalk(root, root + kSep, expected);
    EXPECT_EQ(list, expected.files);
    EXPECT_EQ(visited, expected.folders);

    // The rules, spelled out, so a failure says which one broke.
    EXPECT_TRUE(Contains(list, In(root, "Z.ALDF")));
    EXPECT_TRUE(Contains(list, In(root, "m.ald")));
    EXPECT_FALSE(Contains(list, In(root, ".hidden.aldf")));
    EXPECT_FALSE(Contains(list, In(root, "x.aldf")));
    EXPECT_TRUE(Contains(list, In(root, "x.aldf/inner2.ALDF")));
    EXPECT_TRUE(Contains(list, In(root, "b/deep/deeper/d.aldf")));
    EXPECT_FALSE(Contains(list, In(root, ".git/dot.aldf")));
    EXPECT_FALSE(Contains(list, In(root, "b/.cache/dot.aldf")));
    EXPECT_EQ(list.size(), 21U);
}

// Where hidden is an attribute (Windows), a hidden folder is still searched; a hidden file is not listed.
TEST(FindTreeFiles, HiddenFoldersAreSearchedHiddenFilesNotListed) {
    TempFolder temp;
    const std::string hiddenFile = temp.MakeFile("tree/verborgen.aldf");
    temp.MakeFile("tree/archief/oud.aldf");
    const std::string hiddenFolder = temp.Path() + "/tree/archief";
    platform::SetFileAttributes(hiddenFile, platform::kHidden | platform::kArchive);
    platform::SetFileAttributes(hiddenFolder, platform::kHidden | platform::kDirectory);
    if ((platform::GetFileAttributes(hiddenFolder) & platform::kHidden) == 0) {
        GTEST_SKIP() << "hidden is a property of the name here, not an attribute";
    }
    const std::string root = temp.Path() + "/tree";
    EXPECT_EQ(Find(root), (std::vector<std::string>{In(root, "archief/oud.aldf")}));
}

TEST(FindTreeFiles, AppendsTheSeparatorUnlessTheFolderEndsInIt) {
    TempFolder temp;
    temp.MakeFile("tree/a.aldf");
    temp.MakeFile("tree/sub/b.aldf");
    const std::string root = temp.Path() + "/tree";
    struct Case {
        std::string folder;
        std::string prefix;
    };
    const bool windows = platform::NativePathStyle() == platform::PathStyle::Windows;
    const Case cases[] = {
        {root, root + kSep},
        {root + kSep, root + kSep},
        // Windows: a forward slash does not count, though it names the same folder.
        {root + "/", windows ? root + "/\\" : root + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(Find(c.folder), (std::vector<std::string>{c.prefix + "a.aldf", c.prefix + "sub" + kSep + "b.aldf"}));
    }
}

// On POSIX a backslash is part of a name: such folders are entered and such files listed under
// their own names, never taken for a path through other folders.
TEST(FindTreeFiles, BackslashInANameIsNeverASeparator) {
    if (platform::NativePathStyle() != platform::PathStyle::Posix) {
        GTEST_SKIP() << "names cannot hold a backslash here";
    }
    TempFolder temp;
    temp.MakeFile("tree/Oud\\Familie.aldf");
    temp.MakeFile("tree/Stam\\bomen/Oud.ALDF");
    temp.MakeFile("tree/Stam/bomen/Lokaas.txt"); // what a split at the backslash would reach
    const std::string root = temp.Path() + "/tree";

    std::vector<std::string> visited;
    FindTreeOptions options;
    options.onFolder = [&](const std::string& folder, std::size_t) { visited.push_back(folder); };
    std::vector<std::string> list = Find(root, options);
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{root + "/Oud\\Familie.aldf", root + "/Stam\\bomen/Oud.ALDF"}));
    EXPECT_TRUE(Contains(visited, root + "/Stam\\bomen/"));
    for (const std::string& path : list) {
        EXPECT_TRUE(platform::FileExists(path)) << path;
    }
}

bool Under(const std::string& folder, const std::string& top) {
    return folder.compare(0, top.size(), top) == 0;
}

// The kernel's pseudo file systems are passed by, also by a search from the root; tmpfs is a real
// file system and is searched.
TEST(FindTreeFiles, PassesPseudoFileSystemsBy) {
    if (platform::NativePathStyle() != platform::PathStyle::Posix || !fs::is_directory("/proc/self")) {
        GTEST_SKIP() << "no /proc here";
    }
    // /dev is devtmpfs on a whole system; a container may mount a plain tmpfs there, which is searched.
    std::vector<std::string> pseudo = {"/proc/", "/sys/"};
    std::string table;
    if (platform::ReadWholeFile("/proc/self/mountinfo", table, kMaxMountTableBytes) == platform::ReadResult::Ok) {
        for (const platform::MountEntry& mount : platform::ParseMountInfo(table)) {
            if (mount.mountPoint == "/dev" && mount.fsType == "devtmpfs") {
                pseudo.push_back("/dev/");
            }
        }
    }
    for (const std::string& folder : pseudo) {
        SCOPED_TRACE(folder);
        std::vector<std::string> visited;
        FindTreeOptions options;
        options.onFolder = [&](const std::string& f, std::size_t) { visited.push_back(f); };
        EXPECT_TRUE(Find(folder, options).empty());
        EXPECT_TRUE(visited.empty()) << visited.front();
    }

    // From the root: the search takes the root's folders in listing order, so once it reaches one
    // listed after all three, each has had its turn. A visit inside one of them ends it at once.
    std::vector<std::string> tops;
    for (const fs::directory_entry& entry : fs::directory_iterator("/")) {
        if (entry.is_directory() && entry.path().filename().string().front() != '.') {
            tops.push_back("/" + entry.path().filename().string() + "/");
        }
    }
    std::size_t lastPseudo = 0;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        if (std::find(pseudo.begin(), pseudo.end(), tops[i]) != pseudo.end()) {
            lastPseudo = i;
        }
    }
    std::atomic<bool> stop = false;
    std::vector<std::string> wrong;
    bool passedThemAll = false;
    FindTreeOptions options;
    options.stop = &stop;
    options.onFolder = [&](const std::string& folder, std::size_t) {
        for (const std::string& top : pseudo) {
            if (Under(folder, top)) {
                wrong.push_back(folder);
            }
        }
        const auto at = std::find(tops.begin(), tops.end(), folder);
        passedThemAll =
            passedThemAll || (at != tops.end() && at - tops.begin() > static_cast<std::ptrdiff_t>(lastPseudo));
        stop = !wrong.empty() || passedThemAll;
    };
    Find("/", options);
    EXPECT_TRUE(wrong.empty()) << wrong.front();
    EXPECT_TRUE(passedThemAll || lastPseudo + 1 == tops.size());

    // /dev/shm is tmpfs (below /dev, so only searched when asked for).
    std::vector<std::string> shm;
    options = {};
    options.onFolder = [&](const std::string& f, std::size_t) { shm.push_back(f); };
    if (fs::is_directory("/dev/shm")) {
        Find("/dev/shm", options);
        ASSERT_FALSE(shm.empty());
        EXPECT_EQ(shm.front(), "/dev/shm/");
    }
}

TEST(FindTreeFiles, MissingFolderAddsNothing) {
    TempFolder temp;
    std::vector<std::string> list{"earlier"};
    FindTreeFiles(list, temp.Path() + "/missing", kMask);
    EXPECT_EQ(list, std::vector<std::string>{"earlier"});
}

TEST(FindTreeFiles, GoesOnPastAFolderThatCannotBeRead) {
    TempFolder temp;
    temp.MakeFile("tree/gone/g.aldf");
    temp.MakeFile("tree/gone/deeper/d.aldf");
    temp.MakeFile("tree/keep/k.aldf");
    temp.MakeFile("tree/r.aldf");
    const std::string root = temp.Path() + "/tree";
    std::error_code noLinks;
    fs::create_directory_symlink(temp.Path() + "/nowhere", root + "/dangling", noLinks);

    // The folder disappears between being listed by its parent and being searched.
    FindTreeOptions options;
    options.onFolder = [&](const std::string& folder, std::size_t) {
        if (folder == In(root, "gone/")) {
            fs::remove_all(root + "/gone");
        }
    };
    const std::vector<std::string> list = Find(root, options);
    EXPECT_FALSE(fs::exists(root + "/gone"));
    EXPECT_EQ(list, (std::vector<std::string>{In(root, "r.aldf"), In(root, "keep/k.aldf")}));
}

TEST(FindTreeFiles, LinkCycleEndsAndEachFolderIsSearchedOnce) {
    TempFolder temp;
    temp.MakeFile("tree/a.aldf");
    temp.MakeFile("tree/loop/b.aldf");
    const std::string root = temp.Path() + "/tree";
    std::error_code error;
    fs::create_directory_symlink(root, root + "/loop/back", error);
    if (error) {
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    }
    fs::create_directory_symlink(".", root + "/loop/self", error);
    ASSERT_FALSE(error) << error.message();

    // Without the guard a broken search would hang here rather than fail.
    std::atomic<bool> runaway = false;
    std::vector<std::string> visited;
    FindTreeOptions options;
    options.stop = &runaway;
    options.onFolder = [&](const std::string& folder, std::size_t) {
        visited.push_back(folder);
        runaway = visited.size() > 50;
    };
    EXPECT_EQ(Find(root, options), (std::vector<std::string>{In(root, "a.aldf"), In(root, "loop/b.aldf")}));
    EXPECT_EQ(visited, (std::vector<std::string>{root + kSep, In(root, "loop/")}));
}

TEST(FindTreeFiles, StopKeepsWhatWasFoundInOrder) {
    TempFolder temp;
    MakeTree(temp);
    const std::string root = temp.Path() + "/tree";
    Expected expected;
    ExpectedWalk(root, root + kSep, expected);
    ASSERT_GT(expected.folders.size(), 3U);

    // Stop from inside the callback for each folder in turn: that folder is not searched any more.
    for (std::size_t stopAt = 0; stopAt < expected.folders.size(); ++stopAt) {
        SCOPED_TRACE(expected.folders[stopAt].first);
        std::atomic<bool> stop = false;
        std::size_t calls = 0;
        FindTreeOptions options;
        options.stop = &stop;
        options.onFolder = [&](const std::string&, std::size_t) {
            if (calls++ == stopAt) {
                stop = true;
            }
        };
        const std::vector<std::string> list = Find(root, options);
        EXPECT_EQ(calls, stopAt + 1);
        const auto kept = static_cast<std::ptrdiff_t>(expected.folders[stopAt].second);
        EXPECT_EQ(list, std::vector<std::string>(expected.files.begin(), expected.files.begin() + kept));
    }

    // Stopped from inside a folder's listing: not one more entry is looked at, and what that folder
    // gave before the stop is kept.
    const std::string big = temp.MakeFolder("big");
    for (int i = 0; i < 200; ++i) {
        temp.MakeFile("big/t" + std::to_string(i) + ".aldf");
    }
    temp.MakeFile("big/zz/late.aldf");
    std::atomic<bool> stopInside = false;
    int entries = 0;
    FindTreeOptions inside;
    inside.stop = &stopInside;
    inside.onEntry = [&] { stopInside = ++entries == 40; };
    const std::vector<std::string> partial = Find(big, inside);
    EXPECT_EQ(entries, 40);
    EXPECT_LT(partial.size(), 40U);
    EXPECT_FALSE(Contains(partial, In(big, "zz/late.aldf")));
    std::vector<std::string> whole = Find(big);
    whole.resize(partial.size());
    EXPECT_EQ(partial, whole);

    std::atomic<bool> stop = true;
    FindTreeOptions stopped;
    stopped.stop = &stop;
    EXPECT_TRUE(Find(root, stopped).empty());
}

} // namespace
} // namespace morvane
