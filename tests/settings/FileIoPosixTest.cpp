// ReadWholeFile and ReplaceFileContents on POSIX.

#include "platform/Platform.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;
using namespace std::string_literals;

// stat follows links, so this is the mode of the file a link names. The mask drops the file type
// and keeps the permission, setuid, setgid and sticky bits.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Comparing names instead of enum values makes a failed check print "Missing" rather than a bare
// number.
const char* Name(ReadResult r) {
    switch (r) {
    case ReadResult::Ok:
        return "Ok";
    case ReadResult::Missing:
        return "Missing";
    case ReadResult::Failed:
        return "Failed";
    }
    return "?";
}

TEST(FileIoPosix, ReadWholeFile) {
    test::TempDir dir;
    // The s suffix keeps the NUL inside the string: six bytes that a text-mode or C-string read
    // would alter or cut short.
    const std::string content = "a\r\n\0b\xFF"s;
    WriteBytes(dir / "file", content);
    WriteBytes(dir / "empty", "");
    WriteBytes(dir / "back\\slash", content);
    fs::create_directory(dir / "folder");
    // This link names itself, so following it ends in an error instead of a file.
    fs::create_symlink("loop", dir / "loop");
    fs::create_symlink("file", dir / "link");
    // An ordinary open for reading waits on a FIFO until a writer comes, and none does here; the
    // reader has to refuse it without waiting.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);

    struct Case {
        std::string path;
        ReadResult result;
        std::string bytes;
    };
    const Case cases[] = {
        {dir / "file", ReadResult::Ok, content},
        {dir / "link", ReadResult::Ok, content},
        {dir / "back\\slash", ReadResult::Ok, content},
        {(dir.path().string() + "\\file"), ReadResult::Missing, ""}, // a backslash does not separate
        {dir / "empty", ReadResult::Ok, ""},
        {dir / "missing", ReadResult::Missing, ""},
        {dir / "missing/file", ReadResult::Missing, ""},
        {dir / "file/below", ReadResult::Missing, ""},
        {"", ReadResult::Missing, ""},
        {dir / "folder", ReadResult::Failed, ""},
        {dir / "loop", ReadResult::Failed, ""},
        {dir / "pipe", ReadResult::Failed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starting with old text shows that the output is emptied even when the read fails.
        std::string bytes = "stale";
        EXPECT_STREQ(Name(ReadWholeFile(c.path, bytes)), Name(c.result));
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(FileIoPosix, ReplaceCreatesANewFileWithTheUsualMode) {
    test::TempDir dir;
    // Fixes the mask so that the expected mode does not depend on who runs the test: 0666 without
    // 022 is 0644.
    const mode_t mask = umask(022);
    // The backslash is part of the new file's name.
    EXPECT_TRUE(ReplaceFileContents(dir / "Mor\\vane.ini", "abc"));
    umask(mask);
    EXPECT_EQ(ReadBytes(dir / "Mor\\vane.ini"), "abc");
    EXPECT_EQ(ModeOf(dir / "Mor\\vane.ini"), 0644u);
    // A single entry shows that no temporary file stayed behind.
    EXPECT_EQ(dir.Listing(), "Mor\\vane.ini;");
}

TEST(FileIoPosix, ReplaceKeepsPermissionBitsAndOwner) {
    test::TempDir dir;
    const std::string path = dir / "s.ini";
    // Longer than the new content, so a write over the old bytes without truncation would leave a
    // visible tail.
    WriteBytes(path, "old content that is longer");
    chmod(path.c_str(), 0640);
    // Giving a file to another user takes root; without it the test stops here as failed.
    ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);

    EXPECT_TRUE(ReplaceFileContents(path, "new"));

    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(ModeOf(path), 0640u);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(dir.Listing(), "s.ini;");
}

TEST(FileIoPosix, ReplaceThroughALinkReplacesTheFileItNames) {
    struct Case {
        const char* name;
        bool absolute;
        bool targetExists;
    };
    const Case cases[] = {
        {"relative link", false, true},
        {"absolute link", true, true},
        {"dangling link", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directory(dir / "real");
        const std::string target = dir / "real/s.ini";
        if (c.targetExists) {
            WriteBytes(target, "old");
            chmod(target.c_str(), 0600);
        }
        // A relative link is resolved from the folder it lies in, not from the current folder, so
        // "real/s.ini" names the same target as the absolute path.
        fs::create_symlink(c.absolute ? target : "real/s.ini", dir / "link.ini");

        EXPECT_TRUE(ReplaceFileContents(dir / "link.ini", "new"));

        // Renaming a new file over the link's own path would turn the link into a plain file and
        // leave the target old.
        EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
        EXPECT_EQ(ReadBytes(target), "new");
        if (c.targetExists) {
            EXPECT_EQ(ModeOf(target), 0600u);
        }
        EXPECT_EQ(dir.Listing(), "link.ini;real;");
    }
}

TEST(FileIoPosix, FailedReplaceReportsFalse) {
    test::TempDir dir;
    WriteBytes(dir / "plain", "p");
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop", dir / "loop");
    WriteBytes(dir / "full", "old");
    const std::string listing = dir.Listing();

    // In order: the parent is missing, the parent is a file, the target is a folder, the same with
    // a slash at the end, and a link that never resolves.
    const std::string cases[] = {dir / "missing/s.ini", dir / "plain/s.ini", dir / "folder", dir / "folder/",
                                 dir / "loop"};
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReplaceFileContents(path, "new"));
        EXPECT_EQ(dir.Listing(), listing);
    }
    {
        // The text is 21 bytes, so the write breaks off after 8 at most and the old content must
        // survive. The block ends the limit before the checks below.
        test::FileSizeLimit limit(8);
        EXPECT_FALSE(ReplaceFileContents(dir / "full", "more than eight bytes"));
    }
    EXPECT_EQ(ReadBytes(dir / "full"), "old");
    EXPECT_EQ(ReadBytes(dir / "plain"), "p");
    EXPECT_EQ(dir.Listing(), listing);
}

} // namespace
} // namespace morvane::platform
