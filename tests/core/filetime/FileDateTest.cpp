// Reading and writing a tree file's modification time as a packed file date-time, on real files.

#include "core/filetime/FileDate.h"
#include "PrintTimeSet.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TimeZone.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace morvane;
using namespace morvane::test;

namespace {

struct MTime {
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    friend bool operator==(const MTime&, const MTime&) = default;
};

std::ostream& operator<<(std::ostream& os, const MTime& t) {
    return os << t.seconds << "s+" << t.nanoseconds << "ns";
}

MTime ReadMTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        ADD_FAILURE() << "stat " << path;
        return {};
    }
    return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

void SetMTime(const std::string& path, MTime t) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(t.seconds), t.nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The mtime of a local wall-clock time under the offset in force now.
MTime LocalWallTime(int y, int m, int d, int hh, int mm, int ss, long ns = 0) {
    return {WallSeconds(y, m, d, hh, mm, ss) - OffsetNow(), ns};
}

std::uint32_t Packed(int y, int m, int d, int hh, int mm, int ss) {
    return static_cast<std::uint32_t>(d + m * 32 + (y - 1980) * 512) << 16 |
           static_cast<std::uint32_t>(ss / 2 + mm * 32 + hh * 2048);
}

class FileDate : public testing::TestWithParam<const char*> {
protected:
    ScopedTimeZone zone_{GetParam()};
    TempFolder folder_;
};

} // namespace

TEST_P(FileDate, ReadsAtTwoSecondsAndRestoresTheEvenSecond) {
    const std::string tree = folder_.MakeFile("Familie.aldf");
    SetMTime(tree, LocalWallTime(2024, 6, 14, 10, 15, 33, 742'000'000));

    const PackedFileDate packed = ReadFileDate(tree);
    EXPECT_EQ(static_cast<std::uint32_t>(packed), Packed(2024, 6, 14, 10, 15, 32));

    SetMTime(tree, LocalWallTime(2025, 1, 2, 3, 4, 5, 6));
    ASSERT_EQ(SetTreeFileDate(tree, packed), TimeSet::Done);
    EXPECT_EQ(ReadMTime(tree), LocalWallTime(2024, 6, 14, 10, 15, 32));
    EXPECT_EQ(ReadFileDate(tree), packed);
}

TEST_P(FileDate, TimesOutsideThePackedRangeReadAsNoDate) {
    const std::string tree = folder_.MakeFile("Familie.aldf");
    struct Case {
        const char* what;
        MTime time;
    } const cases[] = {
        {"1979", LocalWallTime(1979, 12, 31, 23, 59, 58)},
        {"1970", MTime{0, 0}},
        {"first second of 2044", LocalWallTime(2044, 1, 1, 0, 0, 0)},
        {"2099", LocalWallTime(2099, 12, 31, 23, 59, 58)},
        {"after 2107", LocalWallTime(2108, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMTime(tree, c.time);
        EXPECT_LT(ReadFileDate(tree), 0);
    }
    // The first and last second that still read as a date.
    SetMTime(tree, LocalWallTime(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(static_cast<std::uint32_t>(ReadFileDate(tree)), Packed(1980, 1, 1, 0, 0, 0));
    SetMTime(tree, LocalWallTime(2043, 12, 31, 23, 59, 59));
    EXPECT_EQ(static_cast<std::uint32_t>(ReadFileDate(tree)), Packed(2043, 12, 31, 23, 59, 58));
}

TEST_P(FileDate, YearsWithTheTopBitSetAreWrittenLikeAnyOther) {
    const std::string tree = folder_.MakeFile("Familie.aldf");
    const auto packed = static_cast<PackedFileDate>(Packed(2050, 3, 1, 12, 0, 0));
    ASSERT_LT(packed, 0);
    EXPECT_EQ(WriteFileDate(tree, packed), 0u);
    EXPECT_EQ(ReadMTime(tree), LocalWallTime(2050, 3, 1, 12, 0, 0));
}

TEST_P(FileDate, InvalidPackedValuesFailWithoutTouchingTheFile) {
    const std::string tree = folder_.MakeFile("Familie.aldf");
    const MTime before = LocalWallTime(2024, 6, 14, 10, 15, 33, 742'000'000);
    SetMTime(tree, before);
    const std::uint32_t invalid[] = {
        0,                             // month and day 0
        Packed(2024, 2, 30, 12, 0, 0), // no 30 February
        Packed(2024, 13, 1, 12, 0, 0), // month 13
        Packed(2024, 1, 1, 24, 0, 0),  // hour 24
        Packed(2024, 1, 1, 12, 60, 0), // minute 60
    };
    for (const std::uint32_t bits : invalid) {
        SCOPED_TRACE(testing::Message() << std::hex << bits);
        // The OS's own code for a bad argument, though no call reached the OS.
        EXPECT_EQ(WriteFileDate(tree, static_cast<PackedFileDate>(bits)), static_cast<std::uint32_t>(EINVAL));
        EXPECT_EQ(SetTreeFileDate(tree, static_cast<PackedFileDate>(bits)), TimeSet::Failed);
        EXPECT_EQ(ReadMTime(tree), before);
    }
}

TEST_P(FileDate, ReadOnlyFileIsRefusedAndKeepsItsTime) {
    const std::string tree = folder_.MakeFile("Familie.aldf");
    const MTime before = LocalWallTime(2024, 6, 14, 10, 15, 33, 742'000'000);
    SetMTime(tree, before);
    ASSERT_EQ(::chmod(tree.c_str(), 0444), 0);
    ASSERT_NE(platform::GetFileAttributes(tree) & platform::kReadOnly, 0u);

    EXPECT_EQ(SetTreeFileDate(tree, static_cast<PackedFileDate>(Packed(2020, 12, 31, 18, 10, 22))), TimeSet::Failed);
    EXPECT_EQ(ReadMTime(tree), before);
    // Reading is not affected by the attribute.
    EXPECT_EQ(static_cast<std::uint32_t>(ReadFileDate(tree)), Packed(2024, 6, 14, 10, 15, 32));
}

TEST_P(FileDate, MissingFileAndFolderHaveNoDateAndAreRefused) {
    const auto packed = static_cast<PackedFileDate>(Packed(2020, 12, 31, 18, 10, 22));
    const std::string missing = folder_.Path() + "/Weg.aldf";
    EXPECT_EQ(ReadFileDate(missing), -1);
    EXPECT_EQ(SetTreeFileDate(missing, packed), TimeSet::Failed);
    EXPECT_EQ(WriteFileDate(missing, packed), static_cast<std::uint32_t>(ENOENT));

    const MTime before = ReadMTime(folder_.Path());
    EXPECT_EQ(ReadFileDate(folder_.Path()), -1);
    EXPECT_EQ(SetTreeFileDate(folder_.Path(), packed), TimeSet::Failed);
    EXPECT_EQ(ReadMTime(folder_.Path()), before);
}

// A backslash is part of the tree's name, never a separator.
TEST_P(FileDate, BackslashIsPartOfTheName) {
    const std::string tree = folder_.MakeFile("Oud\\Familie.aldf");
    SetMTime(tree, LocalWallTime(2024, 6, 14, 10, 15, 33));
    EXPECT_EQ(static_cast<std::uint32_t>(ReadFileDate(tree)), Packed(2024, 6, 14, 10, 15, 32));
    ASSERT_EQ(SetTreeFileDate(tree, static_cast<PackedFileDate>(Packed(2021, 1, 2, 3, 4, 6))), TimeSet::Done);
    EXPECT_EQ(ReadMTime(tree), LocalWallTime(2021, 1, 2, 3, 4, 6));

    // A backslash before a name in the folder does not reach that file.
    folder_.MakeFile("Familie.aldf");
    const auto packed = static_cast<PackedFileDate>(Packed(2020, 12, 31, 18, 10, 22));
    const std::string windowsStyle = folder_.Path() + "\\Familie.aldf";
    EXPECT_EQ(ReadFileDate(windowsStyle), -1);
    EXPECT_EQ(SetTreeFileDate(windowsStyle, packed), TimeSet::Failed);
}

// A tree's own time, whatever its name holds: '?' and '*' are no wildcards, and bytes that are not
// UTF-8 reach the file system unchanged (a re-encoded name would reach the UTF-8 neighbour instead).
TEST_P(FileDate, EachNameGivesItsOwnFilesTime) {
    struct Case {
        const char* name;
        int day;
    };
    const Case cases[] = {
        {"Wie?.aldf", 3},  {"Wiea.aldf", 4},    {"Wie*.aldf", 5},
        {"Wiebe.aldf", 6}, {"Caf\xE9.aldf", 7}, {"Caf\xC3\xA9.aldf", 8},
    };
    for (const Case& c : cases) {
        SetMTime(folder_.MakeFile(c.name), LocalWallTime(2023, 3, c.day, 12, 0, 0));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree = folder_.Path() + "/" + c.name;
        EXPECT_TRUE(platform::FileExists(tree));
        EXPECT_EQ(static_cast<std::uint32_t>(ReadFileDate(tree)), Packed(2023, 3, c.day, 12, 0, 0));
    }
    // Writing touches exactly the named file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree = folder_.Path() + "/" + c.name;
        const auto packed = static_cast<PackedFileDate>(Packed(2022, 1, c.day, 8, 30, 0));
        ASSERT_EQ(SetTreeFileDate(tree, packed), TimeSet::Done);
        EXPECT_EQ(ReadMTime(tree), LocalWallTime(2022, 1, c.day, 8, 30, 0));
        EXPECT_EQ(WriteFileDate(tree, packed), 0u);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadMTime(folder_.Path() + "/" + c.name), LocalWallTime(2022, 1, c.day, 8, 30, 0));
    }
    // A wildcard name with no file of its own has no date, even when others match it.
    EXPECT_EQ(ReadFileDate(folder_.Path() + "/Wie?e.aldf"), -1);
    EXPECT_FALSE(platform::FileExists(folder_.Path() + "/Wie?e.aldf"));
}

INSTANTIATE_TEST_SUITE_P(Zones, FileDate, testing::Values("UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"));

// A time on the other side of a daylight-saving change from now is read and written with the offset
// in force now, so reading and writing it back leaves the file as it was.
TEST(FileDateDaylightSaving, TimeAcrossTheChangeRoundTrips) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TempFolder folder;
    const std::string tree = folder.MakeFile("Familie.aldf");

    const std::time_t now = std::time(nullptr);
    std::tm nowLocal{};
    ::localtime_r(&now, &nowLocal);
    std::time_t other = 0;
    for (const int days : {182, -182, 120, -120, 240, -240}) {
        const std::time_t candidate = now + days * 86'400L;
        std::tm local{};
        ::localtime_r(&candidate, &local);
        if (local.tm_isdst != nowLocal.tm_isdst) {
            other = candidate - candidate % 2; // an even second, so the packed form holds it exactly
            break;
        }
    }
    ASSERT_NE(other, 0) << "no time with the other daylight-saving state found";

    SetMTime(tree, {other, 0});
    const PackedFileDate packed = ReadFileDate(tree);
    ASSERT_GE(packed, 0);

    // The time read is the UTC time shifted by today's offset, not by the offset at that date.
    const std::time_t shifted = other + nowLocal.tm_gmtoff;
    std::tm f{};
    ::gmtime_r(&shifted, &f);
    EXPECT_EQ(static_cast<std::uint32_t>(packed),
              Packed(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec));

    SetMTime(tree, {other + 3600, 123});
    ASSERT_EQ(SetTreeFileDate(tree, packed), TimeSet::Done);
    EXPECT_EQ(ReadMTime(tree), (MTime{other, 0}));
}
