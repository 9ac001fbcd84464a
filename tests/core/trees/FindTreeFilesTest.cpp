#include "core/trees/FindTreeFiles.h"

#include "core/platform/MountInfo.h"
#include "core/platform/Platform.h"
#include "core/platform/ReadLimits.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <random>
#include <set>
#include <string>
#include <thread>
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

    // The folder disappears between being listed by its parent and being searched: while the
    // parent's entries are looked at, before any folder below is read (also ahead of the walk).
    bool removed = false;
    FindTreeOptions options;
    options.onEntry = [&] {
        if (!removed) {
            removed = true;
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

// The rules walked the plain way, for trees with links in them: recursive, in listing order, each
// folder searched once by its identity, first come first served; a folder that cannot be read
// gives nothing.
void ReferenceWalk(const std::string& shown, std::set<std::pair<std::uint64_t, std::uint64_t>>& entered,
                   Expected& out) {
    platform::FolderId id;
    if (platform::GetFolderId(shown, id) && !entered.emplace(id.volume, id.index).second) {
        return;
    }
    out.folders.emplace_back(shown, out.files.size());
    std::vector<std::string> subfolders;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(shown), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        const fs::file_status status = it->status(kindError); // follows links
        if (kindError || !fs::exists(status)) {
            continue; // a dangling link
        }
        if (fs::is_directory(status)) {
            if (name.front() != '.') {
                subfolders.push_back(shown + name + kSep);
            }
            continue;
        }
        const bool hidden = (platform::GetFileAttributes(shown + name) & platform::kHidden) != 0;
        if (!hidden && platform::WildcardMatch(kMask, name)) {
            out.files.push_back(shown + name);
        }
    }
    for (const std::string& sub : subfolders) {
        ReferenceWalk(sub, entered, out);
    }
}

Expected Reference(const std::string& root) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> entered;
    Expected out;
    ReferenceWalk(root + kSep, entered, out);
    return out;
}

// A few thousand folders hung at random below earlier ones, half of them below one of the latest,
// which gives depths up to a few dozen; some folders are empty, some hold only subfolders, the rest
// files that are listed, hidden or of other kinds. Where links can be made: links back up, across
// to another branch (which is then reached twice) and to nowhere. Gives the tree's root.
std::string MakeBigTree(const TempFolder& temp, int folders) {
    std::mt19937 random(20240607);
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<std::string> made{"big"};
    const std::string root = temp.MakeFolder("big");
    for (int i = 1; i < folders; ++i) {
        const std::size_t parent =
            below(2) == 0 ? below(made.size()) : made.size() - 1 - below(std::min<std::size_t>(made.size(), 5));
        made.push_back(made[parent] + "/d" + std::to_string(i));
        temp.MakeFolder(made.back());
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        const std::string& folder = made[i];
        if (i % 7 == 3 || i % 7 == 5) {
            continue; // empty, or only subfolders
        }
        for (std::size_t f = 0, count = 1 + below(4); f < count; ++f) {
            static const char* const kNames[] = {"t{}.aldf", "T{}.ALDF", "n{}.txt", ".h{}.aldf", "x{}.ald"};
            std::string name = kNames[below(5)];
            name.replace(name.find("{}"), 2, std::to_string(f));
            temp.MakeFile(folder + "/" + name);
        }
        if (i % 97 == 50) {
            temp.MakeFile(folder + "/.git/dot.aldf");
        }
    }
    std::error_code error;
    for (std::size_t i = 40; i < made.size(); i += 331) {
        const fs::path at = fs::path(temp / made[i]);
        fs::create_directory_symlink(fs::path(root), at / "terug", error);
        if (error) {
            break; // no links here: the tree is without them
        }
        fs::create_directory_symlink(fs::path(temp / made[i / 2]), at / "elders", error);
        fs::create_symlink(at / "nergens", at / "weg.aldf", error);
    }
    return root;
}

// Threads of this process now, where the system tells (Linux); -1 elsewhere.
int ThreadCount() {
    std::error_code error;
    int count = 0;
    for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error)) {
        ++count;
    }
    return error ? -1 : count;
}

// One big tree for the tests below: making it is most of their time (under Wine, most by far).
class FindTreeFilesBigTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        temp_ = new TempFolder;
        root_ = new std::string(MakeBigTree(*temp_, 3000));
        expected_ = new Expected(Reference(*root_));
    }
    static void TearDownTestSuite() {
        delete expected_;
        delete root_;
        delete temp_;
    }
    static TempFolder* temp_;
    static std::string* root_;
    static Expected* expected_;
};
TempFolder* FindTreeFilesBigTree::temp_ = nullptr;
std::string* FindTreeFilesBigTree::root_ = nullptr;
Expected* FindTreeFilesBigTree::expected_ = nullptr;

// Whatever threads help the search, it gives the same list, the same progress calls in the same
// order as the plain walk, and leaves no thread behind.
TEST_F(FindTreeFilesBigTree, GivesThePlainWalksOrder) {
    const std::string& root = *root_;
    // A folder that cannot be read (also where root reads anyway: then the two agree on its files).
    const std::string locked = In(root, "d1");
    std::error_code error;
    fs::permissions(fs::path(locked), fs::perms::none, error);
    struct Unlock {
        std::string path;
        ~Unlock() {
            std::error_code ignored;
            fs::permissions(fs::path(path), fs::perms::owner_all, ignored);
        }
    } unlock{locked};

    const Expected expected = Reference(root);
    ASSERT_GT(expected.folders.size(), 2500U);
    ASSERT_GT(expected.files.size(), 2000U);

    const int threadsBefore = ThreadCount();
    std::vector<std::pair<std::string, std::size_t>> visited;
    FindTreeOptions options;
    options.onFolder = [&](const std::string& folder, std::size_t found) { visited.emplace_back(folder, found); };
    const std::vector<std::string> list = Find(root, options);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_TRUE(list == expected.files) << list.size() << " files, expected " << expected.files.size();
    EXPECT_TRUE(visited == expected.folders) << visited.size() << " folders, expected " << expected.folders.size();
    // The entered folders' paths as given are all different: none reached twice.
    std::set<std::string> distinct;
    for (const auto& [folder, found] : visited) {
        EXPECT_TRUE(distinct.insert(folder).second) << folder;
    }
}

// A stop at any point of a big search keeps exactly what the plain walk finds up to there, and the
// search's threads are gone when it returns.
TEST_F(FindTreeFilesBigTree, StopAnywhereKeepsThePlainWalksPrefix) {
    const std::string& root = *root_;
    const Expected& expected = *expected_;
    ASSERT_GT(expected.folders.size(), 2500U);
    const int threadsBefore = ThreadCount();

    for (const std::size_t stopAt :
         {std::size_t{9}, std::size_t{10}, std::size_t{100}, std::size_t{1500}, expected.folders.size() - 1}) {
        SCOPED_TRACE(stopAt);
        std::atomic<bool> stop = false;
        std::size_t calls = 0;
        FindTreeOptions options;
        options.stop = &stop;
        options.onFolder = [&](const std::string&, std::size_t) { stop = calls++ == stopAt; };
        const std::vector<std::string> list = Find(root, options);
        EXPECT_EQ(calls, stopAt + 1);
        const auto kept = static_cast<std::ptrdiff_t>(expected.folders[stopAt].second);
        EXPECT_TRUE(list == std::vector<std::string>(expected.files.begin(), expected.files.begin() + kept));
        EXPECT_EQ(ThreadCount(), threadsBefore);
    }

    // Stopped from the entries of a folder deep in the search: not one more entry is looked at.
    std::size_t entries = 0;
    std::atomic<bool> stop = false;
    FindTreeOptions inside;
    inside.stop = &stop;
    inside.onEntry = [&] { stop = ++entries == 4000; };
    const std::vector<std::string> partial = Find(root, inside);
    EXPECT_EQ(entries, 4000U);
    ASSERT_LT(partial.size(), expected.files.size());
    EXPECT_TRUE(partial ==
                std::vector<std::string>(expected.files.begin(),
                                         expected.files.begin() + static_cast<std::ptrdiff_t>(partial.size())));

    // Stopped from another thread at whatever moment: a prefix, and nothing left running.
    for (int round = 0; round < 5; ++round) {
        std::atomic<bool> fromOutside = false;
        std::atomic<std::size_t> folders = 0;
        FindTreeOptions options;
        options.stop = &fromOutside;
        options.onFolder = [&](const std::string&, std::size_t) { ++folders; };
        std::vector<std::string> list;
        auto search = std::async(std::launch::async, [&] { FindTreeFiles(list, root, kMask, options); });
        while (folders < static_cast<std::size_t>(50 + 300 * round) &&
               search.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            std::this_thread::yield();
        }
        fromOutside = true;
        search.get();
        ASSERT_LE(list.size(), expected.files.size());
        EXPECT_TRUE(list ==
                    std::vector<std::string>(expected.files.begin(),
                                             expected.files.begin() + static_cast<std::ptrdiff_t>(list.size())));
    }
    EXPECT_EQ(ThreadCount(), threadsBefore);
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
