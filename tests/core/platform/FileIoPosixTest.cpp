// ReadWholeFile and ReplaceFileContents on POSIX.

#include "core/platform/Platform.h"
#include "core/platform/ReadLimits.h"

#include "tests/support/Files.h"
#include "tests/support/PosixFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using test::ModeOf;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using namespace std::string_literals;

// Checks that files are read whole within a limit and replaced without losing the old content when
// a save fails. Name turns a ReadResult into text, so a failed comparison prints a word. The
// reading tests start from a string holding old text and expect it filled or emptied. The saving
// tests compare the content, mode, links and folder listing after ReplaceFileContents, which shows
// leftover temporary files too. LockedFolder makes a folder refuse new files, so that the last
// test can force the save to write into the existing file.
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
    TempFolder dir;
    // The s suffix keeps all six bytes. From a plain literal the string would end at the zero
    // byte, after three. The \r\n and \xFF show that reading changes no bytes.
    const std::string content = "a\r\n\0b\xFF"s;
    WriteBytes(dir / "file", content);
    WriteBytes(dir / "empty", "");
    WriteBytes(dir / "back\\slash", content);
    fs::create_directory(dir / "folder");
    // A link to itself cannot be resolved. That counts as Failed, unlike a path with nothing at
    // its end, which is Missing.
    fs::create_symlink("loop", dir / "loop");
    fs::create_symlink("file", dir / "link");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that did not guard against this would hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "zero");

    struct Case {
        std::string path;
        ReadResult result;
        std::string bytes;
    };
    const Case cases[] = {
        {dir / "file", ReadResult::Ok, content},
        {dir / "link", ReadResult::Ok, content},
        {dir / "back\\slash", ReadResult::Ok, content},
        {dir.Path() + "\\file", ReadResult::Missing, ""}, // a backslash does not separate
        {dir / "empty", ReadResult::Ok, ""},
        {dir / "missing", ReadResult::Missing, ""},
        {dir / "missing/file", ReadResult::Missing, ""},
        {dir / "file/below", ReadResult::Missing, ""},
        {"", ReadResult::Missing, ""},
        {dir / "folder", ReadResult::Failed, ""},
        {dir / "loop", ReadResult::Failed, ""},
        {dir / "pipe", ReadResult::Failed, ""},
        {dir / "zero", ReadResult::Failed, ""}, // a device never ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Old text in the output shows that a result other than Ok clears it and that Ok replaces
        // it rather than appending.
        std::string bytes = "stale";
        EXPECT_STREQ(Name(ReadWholeFile(c.path, bytes, kMaxSettingsFileBytes)), Name(c.result));
        EXPECT_EQ(bytes, c.bytes);
    }
}

// The size a file claims and the bytes it gives both count: /proc files claim 0 bytes.
TEST(FileIoPosix, ReadWholeFileReadsNoMoreThanTheLimit) {
    TempFolder dir;
    const std::string five = dir.MakeFile("five", "12345");
    const std::string sparse = dir.MakeFile("sparse");
    // Grows the file to 1 GiB without writing data. The cast makes the shift happen in off_t.
    ASSERT_EQ(truncate(sparse.c_str(), off_t{1} << 30), 0);

    struct Case {
        std::string path;
        std::size_t limit;
        ReadResult result;
    };
    // The limit is inclusive: five bytes pass with 5 and fail with 4, and no partial text is
    // handed back. mountinfo claims 0 bytes, so a check of the claimed size alone would let it
    // through at 16; the bytes really read have to be counted too.
    const Case cases[] = {
        {five, 5, ReadResult::Ok},
        {five, 4, ReadResult::Failed},
        {five, 0, ReadResult::Failed},
        {sparse, kMaxSettingsFileBytes, ReadResult::Failed},
        {"/proc/self/mountinfo", 16, ReadResult::Failed},
        {"/proc/self/mountinfo", kMaxMountTableBytes, ReadResult::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " within " + std::to_string(c.limit));
        std::string bytes = "stale";
        EXPECT_STREQ(Name(ReadWholeFile(c.path, bytes, c.limit)), Name(c.result));
        EXPECT_EQ(bytes.empty(), c.result != ReadResult::Ok);
    }
}

// Leftovers of killed saves go with the next save; names that only look alike, and the temporary
// file of a save that runs now (it holds a lock on it), stay.
TEST(FileIoPosix, ReplaceRemovesStaleTemporaryFilesOnly) {
    TempFolder dir;
    const std::string path = dir.MakeFile("s.ini", "old");
    for (const char* name : {".s.ini.tmp1", ".s.ini.tmp16777215"}) {
        dir.MakeFile(name, "left by a killed save");
    }
    // The names removed above end in one and in eight digits. Here nine digits, no digits,
    // something after the digits, a missing leading dot, another case or another base name each
    // keep a file from being taken for a leftover.
    const std::string foreign[] = {".s.ini.tmp-notes", "s.ini.tmp5",   ".s.ini.tmp",       ".s.ini.tmp123456789",
                                   ".s.ini.tmp12.bak", ".S.INI.tmp12", ".other.ini.tmp12", "x.s.ini.tmp12"};
    for (const std::string& name : foreign) {
        dir.MakeFile(name, "someone else's");
    }
    // These two names do fit the pattern, but one is a folder and the other a link, and only
    // regular files may go.
    dir.MakeFolder(".s.ini.tmp2/inside");
    fs::create_symlink("s.ini", dir / ".s.ini.tmp3");
    const std::string running = dir.MakeFile(".s.ini.tmp4", "a save in progress");
    // A read-only descriptor is enough for flock. The lock belongs to this opening of the file, so
    // the save, which opens it separately, meets the lock even though it runs in the same process.
    const int held = open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_TRUE(ReplaceFileContents(path, "new"));
    close(held);

    // The two leftovers are gone, and the save's own temporary file is not there either.
    // .s.ini.tmp4 was locked during the save and so is still listed.
    EXPECT_EQ(dir.Listing(), ".S.INI.tmp12;.other.ini.tmp12;.s.ini.tmp;.s.ini.tmp-notes;.s.ini.tmp12.bak;"
                             ".s.ini.tmp123456789;.s.ini.tmp2;.s.ini.tmp3;.s.ini.tmp4;s.ini;s.ini.tmp5;x.s.ini.tmp12;");
    for (const std::string& name : foreign) {
        EXPECT_EQ(ReadBytes(dir / name), "someone else's") << name;
    }
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_TRUE(fs::is_symlink(dir / ".s.ini.tmp3"));
    EXPECT_TRUE(fs::exists(dir / ".s.ini.tmp2/inside"));
}

TEST(FileIoPosix, ReplaceCreatesANewFileWithTheUsualMode) {
    TempFolder dir;
    // The umask holds for the whole process and may differ where the tests run. It is fixed for
    // the save and put back before the checks: 0666 without 022 gives the 0644 expected below.
    const mode_t mask = umask(022);
    // The backslash is part of the new file's name.
    EXPECT_TRUE(ReplaceFileContents(dir / "Mor\\vane.ini", "abc"));
    umask(mask);
    EXPECT_EQ(ReadBytes(dir / "Mor\\vane.ini"), "abc");
    EXPECT_EQ(ModeOf(dir / "Mor\\vane.ini"), 0644u);
    EXPECT_EQ(dir.Listing(), "Mor\\vane.ini;");
}

TEST(FileIoPosix, ReplaceKeepsPermissionBitsAndOwner) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    WriteBytes(path, "old content that is longer");
    chmod(path.c_str(), 0640);
    // Giving a file to another user needs root or the matching capability, so without it the test
    // fails here. A new file put in place of the old one would belong to its maker, so the save
    // has to carry the owner over.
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
        TempFolder dir;
        fs::create_directory(dir / "real");
        const std::string target = dir / "real/s.ini";
        if (c.targetExists) {
            WriteBytes(target, "old");
            chmod(target.c_str(), 0600);
        }
        // The relative target is resolved from the folder of the link, not from the working folder
        // of the process.
        fs::create_symlink(c.absolute ? target : "real/s.ini", dir / "link.ini");

        EXPECT_TRUE(ReplaceFileContents(dir / "link.ini", "new"));

        EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
        EXPECT_EQ(ReadBytes(target), "new");
        // Where the link dangled, the save made the file itself, and its mode then depends on the
        // umask, so it is not compared.
        if (c.targetExists) {
            EXPECT_EQ(ModeOf(target), 0600u);
        }
        EXPECT_EQ(dir.Listing(), "link.ini;real;");
    }
}

TEST(FileIoPosix, FailedReplaceReportsFalse) {
    TempFolder dir;
    WriteBytes(dir / "plain", "p");
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop", dir / "loop");
    WriteBytes(dir / "full", "old");
    const std::string listing = dir.Listing();

    // In turn: no parent folder, a file in the parent's place, a folder as the target, the same
    // with a slash, and a link that cannot be resolved.
    const std::string cases[] = {dir / "missing/s.ini", dir / "plain/s.ini", dir / "folder", dir / "folder/",
                                 dir / "loop"};
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReplaceFileContents(path, "new"));
        EXPECT_EQ(dir.Listing(), listing);
    }
    {
        // The new text has 21 bytes, so writing it fails partway. The old content must survive and
        // no temporary file may stay behind.
        test::FileSizeLimit limit(8);
        EXPECT_FALSE(ReplaceFileContents(dir / "full", "more than eight bytes"));
    }
    EXPECT_EQ(ReadBytes(dir / "full"), "old");
    EXPECT_EQ(ReadBytes(dir / "plain"), "p");
    EXPECT_EQ(dir.Listing(), listing);
}

// Ways to make a folder refuse new files. Root ignores permission bits, so with those the save
// runs as another user who owns the file; an immutable folder refuses root itself.
enum class Lock { WriteBits, Immutable };

// Locks the folder on construction and unlocks it on destruction. Declare it after the TempFolder,
// so that it is destroyed first and the folder can be emptied again. Locking may fail without
// notice, so ask Holds before relying on it, and make the calls under test through Run.
class LockedFolder {
public:
    LockedFolder(const std::string& folder, const std::string& file, Lock how) : folder_(folder), how_(how) {
        if (how == Lock::WriteBits) {
            if (geteuid() == 0) {
                user_ = 65534; // nobody
                // The other user must be able to pass through the parent to reach the folder. That
                // user owns the file and may write it, but the folder stays root's, so 0555 grants
                // only reading and entering. The group given as -1 is left unchanged.
                chmod(fs::path(folder).parent_path().c_str(), 0755);
                locked_ = chown(file.c_str(), *user_, static_cast<gid_t>(-1)) == 0;
            } else {
                locked_ = true;
            }
            locked_ = locked_ && chmod(folder.c_str(), 0555) == 0;
        } else {
            locked_ = SetImmutable(true);
        }
    }
    ~LockedFolder() {
        // The flag has to go first, because an immutable folder refuses the chmod below.
        if (how_ == Lock::Immutable) {
            SetImmutable(false);
        }
        chmod(folder_.c_str(), 0755);
    }
    // A copy would unlock the folder when destroyed, while the first object still counted on the
    // lock.
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    // Runs `f` with the rights the lock is meant to stop.
    template <class F> auto Run(F f) const {
        // Only the effective user changes. The real user stays root, which is what allows the way
        // back after `f`. The result of `f` is stored first, so `f` must return a value.
        if (user_ && seteuid(*user_) != 0) {
            ADD_FAILURE() << "seteuid";
        }
        const auto result = f();
        if (user_ && seteuid(0) != 0) {
            ADD_FAILURE() << "seteuid back";
        }
        return result;
    }

    // True when the folder really takes no new file for whoever runs through Run.
    bool Holds() const {
        return locked_ && Run([&] {
                   // O_EXCL makes the probe count only if it creates a new file. Missing write
                   // bits give EACCES and the immutable flag gives EPERM; another error does not
                   // prove the lock. On failure nothing runs between open and the look at errno.
                   const int fd = open((folder_ + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                   if (fd >= 0) {
                       close(fd);
                       unlink((folder_ + "/probe").c_str());
                   }
                   return fd < 0 && (errno == EACCES || errno == EPERM);
               });
    }

private:
    bool SetImmutable(bool on) const {
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Changes one bit and keeps the folder's other flags. If they could not be read, `ok` is
        // false and nothing is written back.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return ok;
    }

    std::string folder_;
    Lock how_;
    // Set only when root locks by write bits; while it is empty, Run keeps the current user.
    std::optional<uid_t> user_;
    bool locked_ = false;
};

// A settings file that is writable in a folder that takes no new file: saved in place, through a
// link too, keeping its mode; a content that does not fit on the disk leaves the old one; a file
// that is not there yet cannot be made.
TEST(FileIoPosix, ReplaceWritesInPlaceWhereTheFolderTakesNoNewFile) {
    int locksThatHeld = 0;
    for (const Lock how : {Lock::WriteBits, Lock::Immutable}) {
        SCOPED_TRACE(how == Lock::WriteBits ? "write bits off" : "immutable folder");
        TempFolder dir;
        fs::create_directory(dir / "locked");
        const std::string path = dir / "locked/s.ini";
        WriteBytes(path, "old content that is longer");
        chmod(path.c_str(), 0640);
        fs::create_symlink("locked/s.ini", dir / "link.ini");
        LockedFolder lock(dir / "locked", path, how);
        // Where this lock does not work, for lack of rights or of support in the file system, the
        // case is skipped; the count at the end demands that at least one case ran.
        if (!lock.Holds()) {
            std::cout << "cannot lock a folder this way here; case not run\n";
            continue;
        }
        ++locksThatHeld;

        EXPECT_TRUE(lock.Run([&] { return ReplaceFileContents(path, "new"); }));
        // The new text is shorter than the old, so a tail left over from writing in place would
        // show.
        EXPECT_EQ(ReadBytes(path), "new");
        EXPECT_TRUE(lock.Run([&] { return ReplaceFileContents(dir / "link.ini", "through the link, and longer"); }));
        EXPECT_EQ(ReadBytes(path), "through the link, and longer");
        EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
        EXPECT_EQ(ModeOf(path), 0640u);
        {
            // The 28 bytes in the file fit within 40 and the 100 new ones do not. With no
            // temporary file to fall back on, a failed write in place must still leave the old
            // text whole.
            test::FileSizeLimit limit(40);
            EXPECT_FALSE(lock.Run([&] { return ReplaceFileContents(path, std::string(100, 'x')); }));
        }
        EXPECT_EQ(ReadBytes(path), "through the link, and longer");
        EXPECT_FALSE(lock.Run([&] { return ReplaceFileContents(dir / "locked/new.ini", "x"); }));
        EXPECT_EQ(ReadBytes(path), "through the link, and longer");
        // Exactly one entry is left, so neither the saves nor the probe of Holds left a file
        // behind.
        EXPECT_EQ(fs::directory_iterator(dir / "locked")->path().filename(), "s.ini");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), fs::directory_iterator()), 1);
    }
    EXPECT_GT(locksThatHeld, 0) << "no way to lock a folder worked here";
}

} // namespace
} // namespace morvane::platform
