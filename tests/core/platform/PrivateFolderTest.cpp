// Which folder the user's private folder is: a folder that another local user made, opened, pointed
// to or can swap is never taken. Another user is played by uid 12345, which only root can give files to.

#include "core/platform/PrivateFolder.h"

#include "tests/support/PosixFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::platform {
namespace {

using test::ModeOf;
using test::ScopedEnv;
using test::TempFolder;

constexpr uid_t kOtherUser = 12345;

// The names in a folder, sorted, each followed by ';'.
std::string Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    std::string listing;
    for (const std::string& name : names) {
        listing += name + ';';
    }
    return listing;
}

std::string MakeFolder(const std::string& path, mode_t mode, uid_t owner) {
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
    EXPECT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
    return path;
}

TEST(PrivateFolderTest, OnlyAFolderOfTheUsersAloneIsTaken) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give folders to another user";
    }
    const uid_t me = geteuid();
    // What the environment names; empty leaves a variable unset.
    struct Env {
        std::string runtime;
        std::string cache;
    };
    // Lays out what is there already below `root`, whose home folder is root/home.
    using Setup = std::function<Env(const std::string& root)>;
    struct Case {
        const char* what;
        Setup setup;
        const char* found;   // below root; "" when no folder is found
        const char* problem; // text the reason for finding none holds
    };
    const Case cases[] = {
        {"private runtime folder",
         [&](auto& root) {
             return Env{MakeFolder(root + "/run", 0700, me), ""};
         },
         "run", ""},
        {"no runtime folder", [](auto&) { return Env{}; }, "home/.cache/morvane", ""},
        {"runtime folder missing",
         [](auto& root) {
             return Env{root + "/run", ""};
         },
         "home/.cache/morvane", ""},
        {"runtime folder open to all",
         [&](auto& root) {
             return Env{MakeFolder(root + "/run", 0777, me), ""};
         },
         "home/.cache/morvane", ""},
        {"runtime folder others may enter",
         [&](auto& root) {
             return Env{MakeFolder(root + "/run", 0701, me), ""};
         },
         "home/.cache/morvane", ""},
        {"runtime folder of another user",
         [&](auto& root) {
             return Env{MakeFolder(root + "/run", 0700, kOtherUser), ""};
         },
         "home/.cache/morvane", ""},
        {"runtime folder is a link to a private folder",
         [&](auto& root) {
             MakeFolder(root + "/real", 0700, me);
             EXPECT_EQ(symlink((root + "/real").c_str(), (root + "/run").c_str()), 0);
             return Env{root + "/run", ""};
         },
         "home/.cache/morvane", ""},
        {"runtime folder in a folder others may write to",
         [&](auto& root) {
             MakeFolder(root + "/open", 0777, me);
             return Env{MakeFolder(root + "/open/run", 0700, me), ""};
         },
         "home/.cache/morvane", ""},
        {"relative runtime folder",
         [&](auto&) {
             return Env{"run", ""};
         },
         "home/.cache/morvane", ""},
        // Where a copy once fell back to: another user's folder there is no reason to give up.
        {"another user's folder under the user's name in the temporary folder",
         [&](auto& root) {
             MakeFolder(root + "/tmp/morvane-" + std::to_string(me), 0777, kOtherUser);
             return Env{};
         },
         "home/.cache/morvane", ""},
        {"cache folder named",
         [](auto& root) {
             return Env{"", root + "/cache/"};
         },
         "cache/morvane", ""},
        {"relative cache folder named",
         [](auto&) {
             return Env{"", "cache"};
         },
         "home/.cache/morvane", ""},
        {"own folder there already",
         [&](auto& root) {
             MakeFolder(root + "/home/.cache", 0755, me);
             MakeFolder(root + "/home/.cache/morvane", 0700, me);
             return Env{};
         },
         "home/.cache/morvane", ""},
        // The link is resolved once; the folder behind it is what is used from then on.
        {"cache folder reached through a link",
         [&](auto& root) {
             MakeFolder(root + "/real", 0700, me);
             EXPECT_EQ(symlink((root + "/real").c_str(), (root + "/link").c_str()), 0);
             return Env{"", root + "/link"};
         },
         "real/morvane", ""},
        // As /tmp: others may add names there, but not rename or remove the user's.
        {"cache folder in a sticky folder open to all",
         [&](auto& root) {
             MakeFolder(root + "/sticky", 01777, me);
             return Env{"", root + "/sticky/cache"};
         },
         "sticky/cache/morvane", ""},
        {"own folder made by another user",
         [&](auto& root) {
             MakeFolder(root + "/home/.cache", 0755, me);
             MakeFolder(root + "/home/.cache/morvane", 0700, kOtherUser);
             return Env{};
         },
         "", "owned by uid 12345"},
        {"own folder open to others",
         [&](auto& root) {
             MakeFolder(root + "/home/.cache", 0755, me);
             MakeFolder(root + "/home/.cache/morvane", 0755, me);
             return Env{};
         },
         "", "mode 0755"},
        {"own folder is a link to a private folder",
         [&](auto& root) {
             MakeFolder(root + "/real", 0700, me);
             MakeFolder(root + "/home/.cache", 0755, me);
             EXPECT_EQ(symlink((root + "/real").c_str(), (root + "/home/.cache/morvane").c_str()), 0);
             return Env{};
         },
         "", "not a folder"},
        {"own folder is a file",
         [&](auto& root) {
             MakeFolder(root + "/home/.cache", 0755, me);
             EXPECT_EQ(close(open((root + "/home/.cache/morvane").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
             return Env{};
         },
         "", "not a folder"},
        // Its owner could rename the own folder away and put one of theirs in its place.
        {"cache folder of another user",
         [&](auto& root) {
             return Env{"", MakeFolder(root + "/theirs", 0755, kOtherUser)};
         },
         "", "theirs: owned by uid 12345"},
        {"a folder above the cache folder others may write to",
         [&](auto& root) {
             MakeFolder(root + "/open", 0777, me);
             return Env{"", MakeFolder(root + "/open/cache", 0700, me)};
         },
         "", "open: mode 0777 lets others replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string temp = root.MakeFolder("tmp");
        root.MakeFolder("home");
        const Env env = c.setup(root.Path());
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", env.runtime.empty() ? nullptr : env.runtime.c_str());
        ScopedEnv cacheEnv("XDG_CACHE_HOME", env.cache.empty() ? nullptr : env.cache.c_str());
        // With a separator at the end, as a shell user may well write it.
        ScopedEnv homeEnv("HOME", (root / "home/").c_str());
        ScopedEnv tmpdirEnv("TMPDIR", temp.c_str());
        const std::string tempBefore = Listing(temp);

        const PrivateFolder found = FindPrivateFolder("morvane");
        const std::string expected = c.found;
        EXPECT_EQ(found.kind, expected.empty() ? PrivateFolderKind::None : PrivateFolderKind::Lasting);
        EXPECT_EQ(found.path, expected.empty() ? "" : root / expected);
        EXPECT_NE(found.problem.find(c.problem), std::string::npos) << found.problem;
        EXPECT_EQ(found.problem.empty(), found.kind == PrivateFolderKind::Lasting) << found.problem;
        // Nothing is ever made in the shared temporary folder.
        EXPECT_EQ(Listing(temp), tempBefore);
        if (found.kind == PrivateFolderKind::Lasting) {
            // Whatever was taken, made now or found, is a folder of the user's alone.
            struct stat st {};
            ASSERT_EQ(lstat(found.path.c_str(), &st), 0) << found.path;
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, me);
            EXPECT_EQ(ModeOf(found.path), 0700u);
        }
    }
}

// No cache folder can be made: the caller is told, and gets no path to use.
TEST(PrivateFolderTest, NoCacheFolderGivesNone) {
    TempFolder root;
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv cacheEnv("XDG_CACHE_HOME", nullptr);
    ScopedEnv homeEnv("HOME", (root / "missing").c_str());
    ScopedEnv tmpdirEnv("TMPDIR", root.Path().c_str());
    const PrivateFolder found = FindPrivateFolder("morvane");
    EXPECT_EQ(found.kind, PrivateFolderKind::None);
    EXPECT_EQ(found.path, "");
    EXPECT_NE(found.problem.find(root / "missing"), std::string::npos) << found.problem;
    EXPECT_EQ(root.Listing(), "");
}

} // namespace
} // namespace morvane::platform
