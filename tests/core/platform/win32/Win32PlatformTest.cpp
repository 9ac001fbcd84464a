// The Win32 side of the platform layer against the real calls (run under Wine in our builds).
#include "core/platform/Platform.h"
#include "core/platform/ReadLimits.h"
#include "core/platform/Shell.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef GetFileAttributes
#undef SetFileAttributes

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;
using namespace morvane::platform;
using morvane::kMaxSettingsFileBytes;
using morvane::test::TempFolder;

namespace {

// Exercises the platform layer's file, search, time, settings and path calls against real files,
// and checks the results with direct Win32 calls. Tests that touch files mostly build their own
// temporary folder, then compare return values, contents and folder listings. Hold opens an
// existing file or folder with a chosen access and share mode; it plays the other program that has
// a file open, and reads or sets times. Its caller owns the handle and has to close it before the
// next step, or the share mode keeps acting on later calls. Undefining the two windows.h macros
// lets the plain names reach the platform functions.
HANDLE Hold(const std::string& path, DWORD access, DWORD share) {
    return CreateFileW(fs::path(path).wstring().c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

TEST(Win32, AttributesExistenceFolders) {
    TempFolder t;
    const std::string file = t.MakeFile("tree.aldf");
    const std::string folder = t.MakeFolder("sub");
    // The mask keeps the six lowest attribute bits, up to archive at 0x20. Higher bits, such as
    // "not content indexed" at 0x2000, depend on the volume and folder and would spoil an exact
    // comparison.
    EXPECT_EQ(GetFileAttributes(file) & 0x3F, kArchive);
    EXPECT_EQ(GetFileAttributes(folder) & kDirectory, kDirectory);
    EXPECT_EQ(GetFileAttributes(t / "missing"), kInvalidAttributes);
    EXPECT_EQ(GetFileAttributes(""), kInvalidAttributes);
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(t.Path() + "/tree.aldf"));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(t / "missing"));
    EXPECT_FALSE(FileExists(""));

    EXPECT_TRUE(SetFileAttributes(file, kArchive | kReadOnly | kHidden));
    EXPECT_EQ(GetFileAttributes(file) & 0x3F, kArchive | kReadOnly | kHidden);
    EXPECT_TRUE(SetFileAttributes(file, kArchive));
    EXPECT_EQ(GetFileAttributes(file) & 0x3F, kArchive);
    EXPECT_FALSE(SetFileAttributes(t / "missing", kArchive));

    // Several levels are made in one call, with both separators mixed; the next call starts from
    // folders that exist and ends in a separator. A folder already there counts as success, a file
    // in the way or an empty path as failure.
    EXPECT_TRUE(ForceDirectories(t.Path() + "/a/b\\c"));
    EXPECT_NE(GetFileAttributes(t / "a\\b\\c") & kDirectory, 0U);
    EXPECT_TRUE(ForceDirectories(t.Path() + "\\a\\b\\c\\d/e/"));
    EXPECT_NE(GetFileAttributes(t / "a\\b\\c\\d\\e") & kDirectory, 0U);
    EXPECT_TRUE(ForceDirectories(folder));
    EXPECT_FALSE(ForceDirectories(file));
    EXPECT_FALSE(ForceDirectories(file + "\\below"));
    EXPECT_FALSE(ForceDirectories(""));

    // The identity belongs to the folder and not to its spelling: "sub" reached with a forward
    // slash and a trailing one must equal the plain path, while another folder must differ.
    FolderId a, b, c;
    ASSERT_TRUE(GetFolderId(folder, a));
    ASSERT_TRUE(GetFolderId(t.Path() + "/sub/", b));
    ASSERT_TRUE(GetFolderId(t / "a", c));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(GetFolderId(t / "missing", c));
}

TEST(Win32, SearchFilterAndTimes) {
    TempFolder t;
    for (const char* n : {"a.aldf", "B.ALDF", "c.ald", "d.txt", "hid.aldf", "sys.aldf"}) {
        t.MakeFile(n);
    }
    t.MakeFolder("sub.ald");
    t.MakeFolder("hidsub");
    // Attributes are set through the layer under test, hence the ASSERTs: with one of them
    // missing, the filter expectations below would fail for the wrong reason.
    ASSERT_TRUE(SetFileAttributes(t / "hid.aldf", kArchive | kHidden));
    ASSERT_TRUE(SetFileAttributes(t / "sys.aldf", kArchive | kSystem));
    ASSERT_TRUE(SetFileAttributes(t / "hidsub", kDirectory | kHidden));
    ASSERT_TRUE(SetFileAttributes(t / "c.ald", kArchive | kReadOnly));

    // Walks a search to its end and keys the entries by name, so an entry reported twice fails at
    // the emplace. The extra Next afterwards must still say false, also when First found nothing
    // at all.
    auto search = [](const std::string& pattern, std::uint32_t mask) {
        std::map<std::string, FindData> found;
        DirSearch s;
        FindData d;
        for (bool more = s.First(pattern, mask, d); more; more = s.Next(d)) {
            EXPECT_TRUE(found.emplace(d.name, d).second) << d.name;
        }
        EXPECT_FALSE(s.Next(d));
        return found;
    };
    auto names = [&](const std::string& pattern, std::uint32_t mask) {
        std::set<std::string> n;
        for (auto& [k, v] : search(pattern, mask)) {
            n.insert(k);
        }
        return n;
    };
    using S = std::set<std::string>;
    // The mask 0x1ED lacks 0x02 (hidden) and 0x10 (directory), so hid.aldf and sub.ald drop out,
    // while sys.aldf passes through 0x04. Case in the pattern makes no difference, but names come
    // back in their own case.
    EXPECT_EQ(names(t / "*.ald*", 0x1ED), (S{"a.aldf", "B.ALDF", "c.ald", "sys.aldf"}));
    EXPECT_EQ(names(t.Path() + "/*.ALD*", 0x1ED), (S{"a.aldf", "B.ALDF", "c.ald", "sys.aldf"}));
    EXPECT_EQ(names(t / "*.ald*", 0x1FF), (S{"a.aldf", "B.ALDF", "c.ald", "sys.aldf", "hid.aldf", "sub.ald"}));
    EXPECT_EQ(names(t / "*.ald*", 0x1E9), (S{"a.aldf", "B.ALDF", "c.ald"})); // no system
    EXPECT_EQ(names(t / "*.*", 0x1FF),
              (S{".", "..", "a.aldf", "B.ALDF", "c.ald", "d.txt", "hid.aldf", "sys.aldf", "sub.ald", "hidsub"}));
    // Only hidden, system and directory bits can exclude an entry. With 0x10 alone, ordinary files
    // still pass, even the read-only c.ald, whereas hidsub is left out: its directory bit is
    // allowed but its hidden bit is not.
    EXPECT_EQ(names(t / "*", kDirectory), (S{".", "..", "a.aldf", "B.ALDF", "c.ald", "d.txt", "sub.ald"}));
    EXPECT_EQ(names(t / "?.ald", 0x1ED), (S{"c.ald"}));
    EXPECT_EQ(names(t / "a.aldf", 0x1ED), (S{"a.aldf"}));
    // A pattern without wildcards goes through the same filter: the folder sub.ald exists, yet is
    // found only once the mask includes directories.
    EXPECT_EQ(names(t / "sub.ald", 0x1ED), S{});
    EXPECT_EQ(names(t / "sub.ald", 0x1FF), (S{"sub.ald"}));
    EXPECT_EQ(names(t / "missing.aldf", 0x1FF), S{});
    // A search in a folder that does not exist, or for a path ending in a separator, is simply
    // empty.
    EXPECT_EQ(names(t / "nothere\\*.*", 0x1FF), S{});
    EXPECT_EQ(names(t.Path() + "\\", 0x1FF), S{});

    const auto all = search(t / "*.*", 0x1FF);
    EXPECT_EQ(all.at("c.ald").attributes & 0x3F, kArchive | kReadOnly);
    EXPECT_EQ(all.at("sub.ald").attributes & 0x3F, kDirectory);
    EXPECT_EQ(all.at(".").attributes & kDirectory, kDirectory);

    // Last-write time to the 100 ns, access time left alone.
    const std::string file = t / "a.aldf";
    HANDLE h = Hold(file, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FILETIME takes its low half first, so this is 0x01D0000012345670. A known access time is
    // planted here so that the loop can tell whether setting the write time disturbed it; the null
    // arguments leave creation and write time as they are.
    FILETIME access{0x12345670, 0x01D00000};
    ASSERT_TRUE(SetFileTime(h, nullptr, &access, nullptr));
    CloseHandle(h);
    // The first value carries 0.1234567 of a second and the second a single tick of 100 ns past a
    // whole second, so rounding to milliseconds or seconds anywhere on the way would show.
    for (const FileTime written : {133778673331234567ULL, 113420178150000001ULL}) {
        SCOPED_TRACE(written);
        ASSERT_EQ(SetLastWriteTime(file, written), 0U);
        // The same time has to come back by wildcard, by exact name and through FindFile.
        EXPECT_EQ(search(t / "*.aldf", 0x1ED).at("a.aldf").lastWriteTime, written);
        EXPECT_EQ(search(file, 0x1ED).at("a.aldf").lastWriteTime, written);
        FindData one;
        ASSERT_TRUE(FindFile(file, one));
        EXPECT_EQ(one.name, "a.aldf");
        EXPECT_EQ(one.lastWriteTime, written);
        h = Hold(file, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
        FILETIME a{}, w{};
        ASSERT_TRUE(GetFileTime(h, nullptr, &a, &w));
        CloseHandle(h);
        EXPECT_EQ(a.dwLowDateTime, access.dwLowDateTime);
        EXPECT_EQ(a.dwHighDateTime, access.dwHighDateTime);
    }
    FindData other;
    EXPECT_FALSE(FindFile(t / "missing.aldf", other));
    ASSERT_TRUE(FindFile(t / "sub.ald", other));
    EXPECT_EQ(other.attributes & kDirectory, kDirectory);
    // The error code is passed on as Windows gives it, which keeps a missing file apart from a
    // missing folder on the way to it.
    EXPECT_EQ(SetLastWriteTime(t / "missing.aldf", 133778673320000000ULL),
              static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(SetLastWriteTime(t / "nodir\\x.aldf", 133778673320000000ULL),
              static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
    // Another program holds the tree without write sharing: refused with its error.
    h = Hold(file, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetLastWriteTime(file, 133778673320000000ULL), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    // One that holds it for writing and shares writing: allowed.
    h = Hold(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(SetLastWriteTime(file, 133778673320000000ULL), 0U);
    CloseHandle(h);
}

// Asks Windows directly, so SetLastWriteTime is not judged by the layer's own reading. It works on
// folders too, because Hold passes the backup flag.
FILETIME WriteTimeOf(const std::string& path) {
    FILETIME written{};
    const HANDLE h = Hold(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &written)) << path;
    CloseHandle(h);
    return written;
}

// Lives in the unnamed namespace, where argument-dependent lookup from inside gtest's templates
// does not find it; that is why the tests write EXPECT_TRUE(a == b) rather than EXPECT_EQ.
bool operator==(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A folder (opened too through the backup flag), a device or a pipe answers to a name as well;
// none of them gets a time.
TEST(Win32, SetLastWriteTimeRefusesWhatIsNoFile) {
    TempFolder t;
    const std::string folder = t.MakeFolder("map.aldf");
    const FILETIME before = WriteTimeOf(folder);
    EXPECT_EQ(SetLastWriteTime(folder, 133778673320000000ULL), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(WriteTimeOf(folder) == before);

    EXPECT_EQ(SetLastWriteTime("NUL", 133778673320000000ULL), static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));

    // The process id keeps runs going on at the same time from claiming one pipe name.
    const std::string pipe = "\\\\.\\pipe\\morvane-test-" + std::to_string(GetCurrentProcessId());
    // The server end must exist while the time is being set: without it the name could not be
    // opened at all, and the refusal would say nothing about pipes.
    const HANDLE server = CreateNamedPipeW(fs::path(pipe).wstring().c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetLastWriteTime(pipe, 133778673320000000ULL), static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
    CloseHandle(server);
}

// The stamps of a reading come from the open file, and a write given one lands only while the file
// still has it. The change time moves with the attributes alone.
TEST(Win32, SetLastWriteTimeWritesOnlyOverTheStampGiven) {
    TempFolder t;
    const std::string file = t.MakeFile("tree.aldf", "inhoud");
    // Reads the file through and returns its stamp. The block callback answers true to go on
    // reading, and since nothing writes meanwhile, the stamps before and after must agree.
    const auto readStamps = [&file] {
        ReadingStamps stamps;
        EXPECT_EQ(ReadFileInBlocks(
                      file, [](std::string_view) { return true; }, &stamps),
                  ReadResult::Ok);
        EXPECT_EQ(stamps.before, stamps.after);
        return stamps.after;
    };
    const FileStamp read = readStamps();
    FindData entry;
    ASSERT_TRUE(FindFile(file, entry));
    EXPECT_EQ(read.size, 6u);
    EXPECT_EQ(read.lastWriteTime, entry.lastWriteTime);
    EXPECT_NE(read.changeTime, 0u);

    // One appended byte takes the size from 6 to 7, so the old stamp no longer fits even if the
    // clock has not moved on between the two writes.
    HANDLE h = Hold(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, "x", 1, &written, nullptr));
    CloseHandle(h);
    const FILETIME saved = WriteTimeOf(file);
    // The stamp taken before the append is refused and the time of that append stays; further
    // down, a fresh stamp lets the same call through.
    EXPECT_EQ(SetLastWriteTime(file, 133778673320000000ULL, 0, &read), kFileChangedError);
    EXPECT_TRUE(WriteTimeOf(file) == saved);

    const FileStamp now = readStamps();
    EXPECT_EQ(now.size, 7u);
    EXPECT_EQ(SetLastWriteTime(file, 133778673320000000ULL, 0, &now), 0u);
    ASSERT_TRUE(FindFile(file, entry));
    EXPECT_EQ(entry.lastWriteTime, 133778673320000000ULL);

    const FileStamp timed = readStamps();
    Sleep(50); // past the clock's coarse step
    // Setting and clearing an attribute leaves size and write time alone, so the change time is
    // the only part of the stamp that can reveal it.
    ASSERT_TRUE(SetFileAttributes(file, kReadOnly));
    ASSERT_TRUE(SetFileAttributes(file, kArchive));
    const FileStamp touched = readStamps();
    EXPECT_EQ(touched.lastWriteTime, timed.lastWriteTime);
    EXPECT_NE(touched.changeTime, timed.changeTime);
}

TEST(Win32, LocalTimeUsesTheBiasInForce) {
    TIME_ZONE_INFORMATION tz;
    const DWORD mode = GetTimeZoneInformation(&tz);
    // Windows counts the bias in minutes as UTC minus local time. With Bias -60 and DaylightBias
    // -60 in force the sum is -120, so local time runs 120 * 60 * 10,000,000 = 72,000,000,000
    // ticks ahead. Zones without daylight time use Bias alone.
    LONG bias = tz.Bias;
    if (mode == TIME_ZONE_ID_DAYLIGHT) {
        bias += tz.DaylightBias;
    } else if (mode == TIME_ZONE_ID_STANDARD) {
        bias += tz.StandardBias;
    }
    const std::int64_t shift = -static_cast<std::int64_t>(bias) * 60 * 10'000'000;
    // Noon UTC on 15 January and on 15 July 2024. Both must shift by the offset in force now,
    // though one of them may lie in the other season.
    for (const FileTime utc : {133497936000000000ULL, 133655184000000000ULL}) {
        FileTime local = 0, back = 0;
        ASSERT_TRUE(FileTimeToLocalFileTime(utc, local));
        // The subtraction is unsigned and wraps west of Greenwich; the cast turns it back into the
        // negative shift.
        EXPECT_EQ(static_cast<std::int64_t>(local - utc), shift);
        ASSERT_TRUE(LocalFileTimeToFileTime(local, back));
        EXPECT_EQ(back, utc);
    }
}

TEST(Win32, ReadWholeFile) {
    TempFolder t;
    // The length is given because the text holds a zero byte: 3 bytes of byte order mark plus 6
    // make 9. The literal is split after \xBF, since the "a" would otherwise be read as another
    // hex digit.
    const std::string bytes("\xEF\xBB\xBF"
                            "a\r\nb\0c",
                            9);
    const std::string file = t.MakeFile("s.ini", bytes);
    std::string got = "old";
    EXPECT_EQ(ReadWholeFile(file, got, kMaxSettingsFileBytes), ReadResult::Ok);
    EXPECT_EQ(got, bytes);
    // Old text in the string shows that a failed read empties it instead of leaving stale contents
    // behind.
    got = "old";
    EXPECT_EQ(ReadWholeFile(t / "missing.ini", got, kMaxSettingsFileBytes), ReadResult::Missing);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(ReadWholeFile(t / "nodir\\missing.ini", got, kMaxSettingsFileBytes), ReadResult::Missing);
    // A folder is there but cannot be read as a file, so it counts as Failed and not as Missing.
    EXPECT_EQ(ReadWholeFile(t.Path(), got, kMaxSettingsFileBytes), ReadResult::Failed);
    EXPECT_EQ(ReadWholeFile(t.MakeFile("empty.ini", ""), got, kMaxSettingsFileBytes), ReadResult::Ok);
    EXPECT_TRUE(got.empty());
    // Held open for writing by another program: our read denies writing, so it fails.
    HANDLE h = Hold(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(ReadWholeFile(file, got, kMaxSettingsFileBytes), ReadResult::Failed);
    CloseHandle(h);
    // Held open for reading only: fine.
    h = Hold(file, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(ReadWholeFile(file, got, kMaxSettingsFileBytes), ReadResult::Ok);
    CloseHandle(h);
    // While we read, nobody else may write.

    // The limit holds to the byte; what is beyond it is not read into `got`.
    got = "old";
    // With 9 bytes in the file, a limit of 8 fails and a limit of 9 succeeds.
    EXPECT_EQ(ReadWholeFile(file, got, bytes.size() - 1), ReadResult::Failed);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(ReadWholeFile(file, got, bytes.size()), ReadResult::Ok);
    EXPECT_EQ(got, bytes);
    // A device answers to a file name but is no file.
    EXPECT_EQ(ReadWholeFile("NUL", got, kMaxSettingsFileBytes), ReadResult::Failed);
}

// Leftovers of a killed save go with the next save; names that only look alike, and a temporary
// file a running save holds open, stay.
TEST(Win32, ReplaceRemovesStaleTemporaryFilesOnly) {
    TempFolder t;
    const std::string file = t.MakeFile("Morvane.ini", "old");
    for (const char* name : {"Morvane.ini.123.tmp", "Morvane.ini.98765432.tmp"}) {
        t.MakeFile(name, "left by a killed save");
    }
    // Names that each miss the pattern of target name, dot, digits, ".tmp" in one way: no digits,
    // nothing between the dots, nine digits where eight still match, a further extension, another
    // file's name, or a prefix.
    const std::string foreign[] = {"Morvane.ini.notes.tmp",  "Morvane.ini..tmp", "Morvane.ini.123456789.tmp",
                                   "Morvane.ini.12.tmp.bak", "Other.ini.12.tmp", "xMorvane.ini.12.tmp"};
    for (const std::string& name : foreign) {
        t.MakeFile(name, "someone else's");
    }
    // A folder stays even though its name fits the pattern.
    t.MakeFolder("Morvane.ini.5.tmp");
    const std::string running = t.MakeFile("Morvane.ini.77.tmp", "a save in progress");
    // Sharing nothing makes Windows refuse to delete the file, which is how a save still running
    // protects its temporary. The handle must therefore stay open until the replacement is done.
    HANDLE h = Hold(running, GENERIC_WRITE, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);

    EXPECT_TRUE(ReplaceFileContents(file, "new"));
    CloseHandle(h);

    EXPECT_EQ(t.Listing(), "Morvane.ini;Morvane.ini..tmp;Morvane.ini.12.tmp.bak;Morvane.ini.123456789.tmp;"
                           "Morvane.ini.5.tmp;Morvane.ini.77.tmp;Morvane.ini.notes.tmp;Other.ini.12.tmp;"
                           "xMorvane.ini.12.tmp;");
    for (const std::string& name : foreign) {
        std::string got;
        ASSERT_EQ(ReadWholeFile(t / name, got, kMaxSettingsFileBytes), ReadResult::Ok);
        EXPECT_EQ(got, "someone else's") << name;
    }
}

TEST(Win32, ReplaceFileContents) {
    TempFolder t;
    const std::string file = t / "Morvane.ini";
    // The file does not exist yet, so this also covers creating it; the later calls replace it
    // with longer and then empty contents.
    EXPECT_TRUE(ReplaceFileContents(file, "first\r\n"));
    std::string got;
    ASSERT_EQ(ReadWholeFile(file, got, kMaxSettingsFileBytes), ReadResult::Ok);
    EXPECT_EQ(got, "first\r\n");
    EXPECT_TRUE(ReplaceFileContents(t.Path() + "/Morvane.ini", std::string(200000, 'y')));
    ASSERT_EQ(ReadWholeFile(file, got, kMaxSettingsFileBytes), ReadResult::Ok);
    EXPECT_EQ(got, std::string(200000, 'y'));
    EXPECT_TRUE(ReplaceFileContents(file, ""));
    ASSERT_EQ(ReadWholeFile(file, got, kMaxSettingsFileBytes), ReadResult::Ok);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(t.Listing(), "Morvane.ini;");

    EXPECT_TRUE(ReplaceFileContents(file, "kept"));
    // Held open by a program that shares nothing: the old file stays, no temporary left.
    HANDLE h = Hold(file, GENERIC_READ, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReplaceFileContents(file, "new"));
    CloseHandle(h);
    ASSERT_EQ(ReadWholeFile(file, got, kMaxSettingsFileBytes), ReadResult::Ok);
    EXPECT_EQ(got, "kept");
    EXPECT_EQ(t.Listing(), "Morvane.ini;");

    t.MakeFolder("dir");
    EXPECT_FALSE(ReplaceFileContents(t / "dir", "x"));
    EXPECT_FALSE(ReplaceFileContents(t / "nodir\\x.ini", "x"));
    EXPECT_FALSE(ReplaceFileContents(t.Path() + "\\", "x"));
    EXPECT_FALSE(ReplaceFileContents("", "x"));
    EXPECT_EQ(t.Listing(), "Morvane.ini;dir;");

    // Non-ASCII names survive the trip through UTF-16.
    const std::string name = t / "Fr\xC3\xA9"
                                 "d\xC3\xA9"
                                 "rique \xE2\x82\xAC.ini";
    EXPECT_TRUE(ReplaceFileContents(name, "u"));
    EXPECT_TRUE(FileExists(name));
    DirSearch s;
    FindData d;
    // Reading the name back from the folder shows that it was stored right. FileExists alone would
    // also pass if both calls garbled the name in the same way.
    ASSERT_TRUE(s.First(t / "Fr*.ini", kAnyFile, d));
    EXPECT_EQ(d.name, "Fr\xC3\xA9"
                      "d\xC3\xA9"
                      "rique \xE2\x82\xAC.ini");
}

// A writable settings file in a folder that takes no new file is saved in place. The test run
// supplies such a folder holding Morvane.ini (see scripts/windows.sh); without one there is
// nothing to run.
TEST(Win32, ReplaceWritesInPlaceWhereTheFolderTakesNoNewFile) {
    const char* locked = std::getenv("MORVANE_LOCKED_FOLDER");
    if (locked == nullptr || locked[0] == '\0') {
        GTEST_SKIP() << "no folder that refuses new files was supplied";
    }
    const std::string folder = locked;
    const std::string file = folder + "\\Morvane.ini";
    const auto names = [&folder] {
        std::set<std::string> n;
        for (auto& e : fs::directory_iterator(folder)) {
            n.insert(e.path().filename().string());
        }
        return n;
    };
    // The folder comes from outside the test, so its starting state is checked first; the
    // comparison at the end relies on it.
    ASSERT_EQ(names(), (std::set<std::string>{"Morvane.ini"}));

    std::string got;
    // The lengths go from 17 bytes to 5 to 5000. Writing in place has to cut the file off, or the
    // last 12 bytes of the first text would remain behind "short".
    const std::string contents[] = {"[Window]\r\nTop=1\r\n", "short", std::string(5000, 'y')};
    for (const std::string& content : contents) {
        EXPECT_TRUE(ReplaceFileContents(file, content));
        ASSERT_EQ(ReadWholeFile(file, got, kMaxSettingsFileBytes), ReadResult::Ok);
        EXPECT_EQ(got, content);
    }
    // In-place writing needs a file that exists; a new name in this folder must fail and leave
    // nothing behind.
    EXPECT_FALSE(ReplaceFileContents(folder + "\\new.ini", "x"));
    EXPECT_EQ(names(), (std::set<std::string>{"Morvane.ini"}));
}

TEST(Win32, Paths) {
    const std::string appData = LocalAppDataFolder();
    ASSERT_FALSE(appData.empty());
    // The separator at the end is part of the result, so a file name can be appended directly.
    EXPECT_EQ(appData.back(), '\\');
    EXPECT_NE(GetFileAttributes(appData) & kDirectory, 0U);
    const std::string program = ProgramFilePath();
    EXPECT_TRUE(FileExists(program));
    // Tied to the name of the test executable: renaming that target means changing this text.
    EXPECT_NE(program.find("platform_win32_tests.exe"), std::string::npos);
    EXPECT_EQ(PathSeparator(), '\\');
}

// Near the ends of the file-time range the shift to or from local time must fail, not wrap around.
TEST(Win32, ShellOpenReportsAMissingTargetAsTheShellDoes) {
    TempFolder t;
    const std::string missing = t / "Fr\xC3\xA9"
                                    "d\xC3\xA9"
                                    "rique ontbreekt.aldf";
    const int result = ShellOpenNative(0, missing);
    // ShellExecute reports success with a value above 32, so a missing target has to give
    // something from 1 to 32.
    EXPECT_GT(result, 0);
    EXPECT_LE(result, 32);
}

TEST(Win32, ShiftOutOfRangeFails) {
    TIME_ZONE_INFORMATION tz;
    GetTimeZoneInformation(&tz);
    FileTime out = 0;
    const bool west = tz.Bias > 0;
    if (tz.Bias == 0)
        GTEST_SKIP() << "UTC";
    // West of Greenwich, going to local time subtracts: a Bias of 300 would take 180,000,000,000
    // ticks from zero, so it must fail there and succeed to the east. The way back to UTC adds
    // instead, which reverses the expectation.
    EXPECT_EQ(FileTimeToLocalFileTime(0, out), !west);
    EXPECT_EQ(LocalFileTimeToFileTime(0, out), west);
    // At the largest signed value the roles swap: an eastern zone would add past the end, a
    // western one moves away from it. One tick higher, with the top bit set, the time is refused
    // in both.
    EXPECT_EQ(FileTimeToLocalFileTime(0x7FFFFFFFFFFFFFFFULL, out), west);
    EXPECT_FALSE(FileTimeToLocalFileTime(0x8000000000000000ULL, out));
}

} // namespace
