// Which folder the user's private folder is: a folder that another local user made, opened or
// pointed to is never taken. Another user is played by uid 12345, which only root can give files to.

#include "platform/PrivateFolder.h"

#include "tests/support/PosixFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::platform {
namespace {

using test::ModeOf;
using test::ScopedEnv;
using test::TempFolder;

constexpr uid_t kOtherUser = 12345;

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
    // Where runtime and temporary folders lie and what is there already; gives XDG_RUNTIME_DIR.
    using Setup = std::function<std::string(const std::string& root, const std::string& own)>;
    struct Case {
        const char* what;
        Setup setup;
        PrivateFolderKind kind;
        const char* where;   // "runtime", "own" (temp/morvane-<uid>) or "fresh"
        const char* problem; // text the reason for a fresh folder holds
    };
    const Case cases[] = {
        {"private runtime folder", [&](auto& root, auto&) { return MakeFolder(root + "/run", 0700, me); },
         PrivateFolderKind::Lasting, "runtime", ""},
        {"no runtime folder", [](auto&, auto&) { return std::string(); }, PrivateFolderKind::Lasting, "own", ""},
        {"runtime folder missing", [](auto& root, auto&) { return root + "/run"; }, PrivateFolderKind::Lasting, "own",
         ""},
        {"runtime folder open to all", [&](auto& root, auto&) { return MakeFolder(root + "/run", 0777, me); },
         PrivateFolderKind::Lasting, "own", ""},
        {"runtime folder others may enter", [&](auto& root, auto&) { return MakeFolder(root + "/run", 0701, me); },
         PrivateFolderKind::Lasting, "own", ""},
        {"runtime folder of another user",
         [&](auto& root, auto&) { return MakeFolder(root + "/run", 0700, kOtherUser); }, PrivateFolderKind::Lasting,
         "own", ""},
        {"runtime folder is a link to a private folder",
         [&](auto& root, auto&) {
             MakeFolder(root + "/real", 0700, me);
             EXPECT_EQ(symlink((root + "/real").c_str(), (root + "/run").c_str()), 0);
             return root + "/run";
         },
         PrivateFolderKind::Lasting, "own", ""},
        {"own folder there already",
         [&](auto&, auto& own) {
             MakeFolder(own, 0700, me);
             return std::string();
         },
         PrivateFolderKind::Lasting, "own", ""},
        {"own folder made by another user",
         [&](auto&, auto& own) {
             MakeFolder(own, 0700, kOtherUser);
             return std::string();
         },
         PrivateFolderKind::ThisRunOnly, "fresh", "owned by uid 12345"},
        {"own folder open to others",
         [&](auto&, auto& own) {
             MakeFolder(own, 0755, me);
             return std::string();
         },
         PrivateFolderKind::ThisRunOnly, "fresh", "mode 0755"},
        {"own folder is a link to a private folder",
         [&](auto& root, auto& own) {
             MakeFolder(root + "/real", 0700, me);
             EXPECT_EQ(symlink((root + "/real").c_str(), own.c_str()), 0);
             return std::string();
         },
         PrivateFolderKind::ThisRunOnly, "fresh", "not a folder"},
        {"own folder is a file",
         [&](auto&, auto& own) {
             EXPECT_EQ(close(open(own.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
             return std::string();
         },
         PrivateFolderKind::ThisRunOnly, "fresh", "not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string temp = root.MakeFolder("tmp");
        const std::string own = temp + "/morvane-" + std::to_string(me);
        const std::string runtime = c.setup(root.Path(), own);
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.empty() ? nullptr : runtime.c_str());
        // With a separator at the end, as a shell user may well write it.
        ScopedEnv tmpdirEnv("TMPDIR", (temp + "/").c_str());

        const PrivateFolder found = FindPrivateFolder("morvane");
        EXPECT_EQ(found.kind, c.kind);
        const std::string where = c.where;
        if (where == "runtime") {
            EXPECT_EQ(found.path, runtime);
        } else if (where == "own") {
            EXPECT_EQ(found.path, own);
        } else {
            EXPECT_EQ(found.path.rfind(own + ".", 0), 0u) << found.path;
        }
        EXPECT_NE(found.problem.find(c.problem), std::string::npos) << found.problem;
        EXPECT_EQ(found.problem.empty(), found.kind == PrivateFolderKind::Lasting) << found.problem;
        // Whatever was taken, made now or found, is a folder of the user's alone.
        struct stat st {};
        ASSERT_EQ(lstat(found.path.c_str(), &st), 0) << found.path;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, me);
        EXPECT_EQ(ModeOf(found.path), 0700u);
    }
}

// No folder at all can be made: the caller is told, and gets no path to use.
TEST(PrivateFolderTest, NoTemporaryFolderGivesNone) {
    TempFolder root;
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmpdirEnv("TMPDIR", (root / "missing").c_str());
    const PrivateFolder found = FindPrivateFolder("morvane");
    EXPECT_EQ(found.kind, PrivateFolderKind::None);
    EXPECT_EQ(found.path, "");
    EXPECT_NE(found.problem.find(root / "missing"), std::string::npos) << found.problem;
}

} // namespace
} // namespace morvane::platform
