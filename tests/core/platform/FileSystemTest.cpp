// Attributes, existence, folder creation, folder identity and last-write time on the POSIX side.

#include "core/platform/Platform.h"

#include "tests/support/PosixFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace morvane::platform {
namespace {

using test::ModeOf;
using test::ScopedEnv;
using test::TempFolder;

// Checks the functions that look at or change single paths: attributes, existence, the read-only
// bit, folder creation, folder identity, last-write time and the paths of the program and its
// settings. FileSystemTest gives each test a fresh folder with files, folders, links and names
// that contain a backslash. WithBackslashes turns a valid path into one that must name nothing,
// since '/' alone separates. Changes made through the platform functions are compared with what
// stat reports, and the time tests also check that a refused write leaves the file's time as it
// was.
std::string WithBackslashes(std::string path) {
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// SetUp fills the path members, and the tests use them as they stand. A failed ASSERT in SetUp
// keeps the test body from running on a half-built folder.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir.MakeFile("tree.aldf");
        folder = dir.MakeFolder("sub");
        hiddenFile = dir.MakeFile(".hidden.aldf");
        hiddenFolder = dir.MakeFolder(".config");
        readOnly = dir.MakeFile("locked.aldf");
        // '\\' is an ordinary character of a name here.
        backslashFile = dir.MakeFile("Oud\\Familie.aldf");
        backslashFolder = dir.MakeFolder("Stam\\bomen");
        ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
        ASSERT_EQ(symlink(folder.c_str(), (dir / "folderlink").c_str()), 0);
        ASSERT_EQ(symlink(file.c_str(), (dir / "filelink").c_str()), 0);
        ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);
    }

    TempFolder dir;
    std::string file, folder, hiddenFile, hiddenFolder, readOnly, backslashFile, backslashFolder;
};

TEST_F(FileSystemTest, AttributesAndExistence) {
    // `exists` speaks of files only: a folder has attributes but must give false. Links are
    // followed, so a dangling one looks the same as a missing path.
    struct Case {
        std::string path;
        std::uint32_t attributes;
        bool exists;
    };
    const Case cases[] = {
        {file, kArchive, true},
        {folder, kDirectory, false},
        {folder + "/", kDirectory, false},
        {hiddenFile, kArchive | kHidden, true},
        {hiddenFolder, kDirectory | kHidden, false},
        {readOnly, kArchive | kReadOnly, true},
        {dir / "folderlink", kDirectory, false},
        {dir / "filelink", kArchive, true},
        {dir / "dangling", kInvalidAttributes, false},
        {dir / "missing.aldf", kInvalidAttributes, false},
        {"", kInvalidAttributes, false},
        // A backslash belongs to the name and never separates; a drive prefix is just part of a name.
        {backslashFile, kArchive, true},
        {backslashFolder, kDirectory, false},
        {WithBackslashes(file), kInvalidAttributes, false},
        {dir / "Oud", kInvalidAttributes, false},
        {dir.Path() + "\\tree.aldf", kInvalidAttributes, false},
        {"\\", kInvalidAttributes, false},
        {"C:\\Aldfaer", kInvalidAttributes, false},
        {folder + "/.", kDirectory, false}, // "." and ".." are references, not hidden names
        {hiddenFolder + "/..", kDirectory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileAttributes(c.path), c.attributes);
        EXPECT_EQ(FileExists(c.path), c.exists);
    }
}

TEST_F(FileSystemTest, SetAndClearReadOnly) {
    struct Case {
        mode_t before;
        std::uint32_t set;
        mode_t after;
    };
    // Read-only means that no write bit is set for anyone. Setting it takes 0222 away, so 0644
    // becomes 0444. Clearing it adds 0200 if no write bit is there, so 0440 becomes 0640, while
    // 0464 already has one and stays.
    const Case cases[] = {
        {0644, kArchive | kReadOnly, 0444}, // every write bit goes
        {0664, kReadOnly, 0444},
        {0444, kArchive, 0644}, // clearing adds the owner's write bit only
        {0440, 0, 0640},
        {0464, kArchive, 0464}, // a group write bit already means not read-only
        {0640, kArchive, 0640}, // nothing to change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.before << " with " << c.set);
        // Sets the starting mode anew, since the case before has changed it.
        ASSERT_EQ(chmod(backslashFile.c_str(), c.before), 0);
        EXPECT_TRUE(SetFileAttributes(backslashFile, c.set));
        EXPECT_EQ(ModeOf(backslashFile), c.after);
        // Reading back must agree with what was set, also for 0464, where the owner cannot write
        // but the group can.
        EXPECT_EQ(GetFileAttributes(backslashFile) & kReadOnly, c.set & kReadOnly);
    }
    EXPECT_FALSE(SetFileAttributes(dir / "missing.aldf", kArchive));
}

TEST_F(FileSystemTest, ForceDirectories) {
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));
    EXPECT_EQ(GetFileAttributes(dir / "a/b/c"), kDirectory);
    // One level named "d\\e\\", not two.
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c/d\\e\\"));
    EXPECT_EQ(GetFileAttributes(dir / "a/b/c/d\\e\\"), kDirectory);
    // If the backslash had separated, a folder d would have been made on the way.
    EXPECT_EQ(GetFileAttributes(dir / "a/b/c/d"), kInvalidAttributes);
    // An existing folder counts as success, so callers need not check first. An existing file does
    // not, neither as the target nor as a parent.
    EXPECT_TRUE(ForceDirectories(folder)); // already there
    EXPECT_FALSE(ForceDirectories(file));  // a file stands in the way
    EXPECT_FALSE(ForceDirectories(file + "/below"));
    EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(FileSystemTest, FolderIdFollowsLinks) {
    FolderId direct, throughLink, other, backslashName;
    ASSERT_TRUE(GetFolderId(folder, direct));
    ASSERT_TRUE(GetFolderId(dir / "folderlink", throughLink));
    ASSERT_TRUE(GetFolderId(hiddenFolder, other));
    ASSERT_TRUE(GetFolderId(backslashFolder, backslashName));
    // The link and its target give one identity, so two paths to a folder can be recognised as the
    // same place.
    EXPECT_EQ(direct, throughLink);
    EXPECT_FALSE(direct == other);
    EXPECT_FALSE(backslashName == direct);
    // `other` has already been compared above, so it may be reused here, where the return value is
    // what counts.
    EXPECT_FALSE(GetFolderId(dir / "missing", other));
    EXPECT_FALSE(GetFolderId(WithBackslashes(dir / "folderlink"), other));
}

TEST_F(FileSystemTest, SetLastWriteTimeIsExactAndLeavesAccessTime) {
    // 2024-12-05 10:15:33.1234567 UTC and 1960-06-01 08:30:15.0000001 UTC (before the Unix epoch).
    struct Case {
        FileTime time;
        time_t seconds;
        long nanoseconds;
    };
    // FileTime counts steps of 100 ns from 1601, and 1970 lies at 116444736000000000. The first
    // value less that is 17333937331234567, so 1733393733 s and 1234567 steps, or 123456700 ns.
    // The second gives -3024557849999999. The nanoseconds must not be negative, so the seconds
    // round down to -302455785 and one step of 100 ns remains.
    const Case cases[] = {
        {133778673331234567ULL, 1733393733, 123456700},
        {113420178150000001ULL, -302455785, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // The first entry is the access time; UTIME_OMIT leaves the write time alone. The 5 ns
        // would be lost if the access time were converted to steps of 100 ns and written back.
        const struct timespec access[2] = {{1000000000, 5}, {0, UTIME_OMIT}};
        ASSERT_EQ(utimensat(AT_FDCWD, backslashFile.c_str(), access, 0), 0);
        EXPECT_EQ(SetLastWriteTime(backslashFile, c.time), 0U);
        struct stat st {};
        ASSERT_EQ(stat(backslashFile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, c.seconds);
        EXPECT_EQ(st.st_mtim.tv_nsec, c.nanoseconds);
        EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
        EXPECT_EQ(st.st_atim.tv_nsec, 5);
    }
}

TEST_F(FileSystemTest, SetLastWriteTimeFailsWithErrorCode) {
    // Failures come back as errno values, cast here to match the unsigned return type.
    EXPECT_EQ(SetLastWriteTime(dir / "missing.aldf", 133778673320000000ULL), static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(SetLastWriteTime(folder, 133778673320000000ULL), static_cast<std::uint32_t>(EISDIR));
    EXPECT_EQ(SetLastWriteTime(WithBackslashes(file), 133778673320000000ULL), static_cast<std::uint32_t>(ENOENT));
}

// A pipe or a device in a tree's place: writing a time there would set the time of that one.
TEST_F(FileSystemTest, SetLastWriteTimeRefusesWhatIsNoRegularFile) {
    const std::string pipe = dir / "pipe.aldf";
    // Opening a pipe for writing alone normally waits for a reader. There is none, so the call has
    // to refuse the pipe without waiting.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A device of the test's own (the kernel's zero device), so a failing run touches none of the system's.
    std::string device = dir / "zero";
    // Creating a device node needs privileges. Without them the system's own device is used, and
    // the test still checks that it is refused.
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
        device = "/dev/zero";
    }
    ASSERT_EQ(symlink(device.c_str(), (dir / "device.aldf").c_str()), 0);
    // The last path is a link to the device, so the check has to look at what the link leads to.
    for (const std::string& path : {pipe, device, dir / "device.aldf"}) {
        SCOPED_TRACE(path);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        EXPECT_EQ(SetLastWriteTime(path, 133778673320000000ULL), static_cast<std::uint32_t>(EINVAL));
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

// The stamps of a reading are the open file's own, and a write given one lands only while the file
// still has it.
TEST_F(FileSystemTest, SetLastWriteTimeWritesOnlyOverTheStampGiven) {
    ReadingStamps stamps;
    // The callback ignores the blocks, because this test is about the stamps. Nothing writes
    // during the reading, so the stamps from before and after it must be equal.
    ASSERT_EQ(ReadFileInBlocks(
                  file, [](std::string_view) { return true; }, &stamps),
              ReadResult::Ok);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(stamps.before, stamps.after);
    EXPECT_EQ(stamps.after.size, static_cast<std::uint64_t>(st.st_size));
    // The nanoseconds, which tell the time read from the file's own from any other.
    EXPECT_EQ(stamps.after.lastWriteTime % 10'000'000 * 100 + stamps.after.lastWriteExtraNanoseconds,
              static_cast<std::uint64_t>(st.st_mtim.tv_nsec));
    // The time modulo 10'000'000 gives the steps within the second, and the extra field adds what
    // is below 100 ns. For 123456789 ns that is 1234567 * 100 + 89.
    EXPECT_EQ(stamps.after.changeTime % 10'000'000 * 100 + stamps.after.changeExtraNanoseconds,
              static_cast<std::uint64_t>(st.st_ctim.tv_nsec));

    // The extra byte changes the size too, so the old stamp no longer fits even if the file's
    // clock has not moved on since the last write.
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(write(fd, "x", 1), 1);
    close(fd);
    // Taken after the append and before the refused call, so a time written in spite of the
    // refusal would show.
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(SetLastWriteTime(file, 133778673320000000ULL, 0, &stamps.after), kFileChangedError);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, st.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, st.st_mtim.tv_nsec);

    // A new reading takes the stamps of the file as it is now, so the same call that was refused
    // above must succeed.
    ASSERT_EQ(ReadFileInBlocks(
                  file, [](std::string_view) { return true; }, &stamps),
              ReadResult::Ok);
    EXPECT_EQ(SetLastWriteTime(file, 133778673320000000ULL, 0, &stamps.after), 0u);
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // 133778673320000000 less 116444736000000000 is 17333937320000000 steps, which is 1733393732
    // whole seconds.
    EXPECT_EQ(after.st_mtim.tv_sec, 1733393732);
}

TEST(PlatformPaths, LocalAppDataFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // The result ends in a single slash, whether or not the variable had one. An empty
    // XDG_CONFIG_HOME counts as unset, and then .config under HOME is used.
    const Case cases[] = {
        {"/tmp/cfg", "/home/anna", "/tmp/cfg/"},
        {"/tmp/cfg/", "/home/anna", "/tmp/cfg/"},
        {"relative/cfg", "/home/anna", "/home/anna/.config/"}, // only an absolute XDG_CONFIG_HOME counts
        {"", "/home/anna/", "/home/anna/.config/"},
        {nullptr, "/home/anna", "/home/anna/.config/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.xdg ? c.xdg : "(unset)") << " " << c.home);
        // Both variables are given for each case, so the result does not depend on the environment
        // the tests run in. A null pointer stands for an unset variable.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(LocalAppDataFolder(), c.expected);
    }
}

TEST(PlatformPaths, ProgramFilePathNamesThisTest) {
    const std::string path = ProgramFilePath();
    // front() on an empty string is undefined, so the test must stop here if there is no path.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(FileExists(path));
    // Relies on the name of the test program or of a folder above it: if platform_tests is
    // renamed, this check has to follow.
    EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
    EXPECT_EQ(PathSeparator(), '/');
}

} // namespace
} // namespace morvane::platform
