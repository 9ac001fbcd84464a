// Windows' file-time calls on POSIX: the calendar arithmetic is done here, as Windows does it, so
// both sides give the same fields, local times and MS-DOS dates for the same file time.

#include "core/platform/Calendar.h"
#include "core/platform/Platform.h"
#include "core/platform/posix/PosixTimes.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::platform {

namespace {

using posix_times::kTicksPerSecond;
using posix_times::kUnixEpochTicks;
// Converts between 100-nanosecond ticks since 1601, calendar fields, packed MS-DOS words and the
// timespec that sets a file's write time. Conversions to fields go through SplitFileTime and those
// back through JoinFileTime; neither checks its input, so the public functions reject bad values
// first. Local time is a plain shift by the offset in force now. The conversions that can fail
// return false and leave their output untouched, whereas SetLastWriteTime returns an error code,
// with 0 for success.
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr std::int64_t kMaxFileTime = INT64_MAX; // Windows rejects file times with the top bit set

// Division rounds toward zero, so one tick before 1970 first gives 0 seconds and -1 tick; the
// correction turns that into -1 second and 999,999,900 nanoseconds.
struct timespec TimespecFromFileTime(FileTime time) {
    const std::int64_t unixTicks = static_cast<std::int64_t>(time) - kUnixEpochTicks;
    std::int64_t seconds = unixTicks / kTicksPerSecond;
    std::int64_t rest = unixTicks % kTicksPerSecond;
    if (rest < 0) { // times before 1970: nanoseconds must stay non-negative
        rest += kTicksPerSecond;
        --seconds;
    }
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(rest * 100);
    return ts;
}

constexpr std::int64_t kDays1601 = calendar::DaysFromCivil(1601, 1, 1);

struct Fields {
    std::int64_t year;
    int month, day, hour, minute, second, milliseconds, dayOfWeek;
};

// Needs a time no greater than kMaxFileTime: a larger one turns negative in the cast, and the
// remainders below would give negative fields.
Fields SplitFileTime(FileTime time) {
    const auto ticks = static_cast<std::int64_t>(time);
    const std::int64_t dayNumber = ticks / kTicksPerDay;
    const std::int64_t ofDay = ticks % kTicksPerDay;
    const calendar::CivilDate date = calendar::CivilFromDays(kDays1601 + dayNumber);
    Fields f{};
    f.year = date.year;
    f.month = date.month;
    f.day = date.day;
    f.hour = static_cast<int>(ofDay / (3600 * kTicksPerSecond));
    f.minute = static_cast<int>(ofDay / (60 * kTicksPerSecond) % 60);
    f.second = static_cast<int>(ofDay / kTicksPerSecond % 60);
    f.milliseconds = static_cast<int>(ofDay / 10'000 % 1000);
    f.dayOfWeek = static_cast<int>((dayNumber + 1) % 7); // 1601-01-01 was a Monday; 0 is Sunday
    return f;
}

// Callers have validated the fields.
FileTime JoinFileTime(std::int64_t year, int month, int day, int hour, int minute, int second, int milliseconds) {
    const std::int64_t days = calendar::DaysFromCivil(year, month, day) - kDays1601;
    const std::int64_t seconds = (static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second;
    return static_cast<FileTime>(days * kTicksPerDay + seconds * kTicksPerSecond + milliseconds * 10'000LL);
}

// The local offset in force now, in ticks. tzset() so a changed TZ is noticed.
std::int64_t CurrentOffsetTicks() {
    tzset();
    const time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr) {
        return 0;
    }
    return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

// The limits are tested before adding, so the signed sum cannot overflow. A result before 1601 is
// refused: 5 ticks shifted by -10 fails because 5 < 10. An input with the top bit set arrives as a
// negative value and fails too.
bool ShiftFileTime(FileTime in, std::int64_t delta, FileTime& out) {
    const auto value = static_cast<std::int64_t>(in);
    if (value < 0 || (delta > 0 && value > kMaxFileTime - delta) || (delta < 0 && value < -delta)) {
        return false;
    }
    out = static_cast<FileTime>(value + delta);
    return true;
}

} // namespace

std::uint32_t SetLastWriteTime(const std::string& path, FileTime utc, std::uint32_t extraNanoseconds,
                               const FileStamp* unchangedSince) {
    if (extraNanoseconds > 99) {
        return kInvalidParameterError;
    }
    // Opening for writing makes a folder fail, as CreateFile without backup rights would for writing.
    // O_NONBLOCK: a pipe put in the tree's place must not hang the open.
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return static_cast<std::uint32_t>(errno);
    }
    struct timespec times[2]{};
    // Leaves the access time as it is; only the write time in times[1] is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = TimespecFromFileTime(utc);
    times[1].tv_nsec += static_cast<long>(extraNanoseconds); // stays below a second: ticks give multiples of 100
    std::uint32_t result = 0;
    struct stat st {};
    // The kind and stamp checks and the time change all use this one descriptor, so they concern
    // the same file even if the path is given to another meanwhile. Each errno is saved in result
    // before close() can overwrite it.
    if (fstat(fd, &st) != 0) {
        result = static_cast<std::uint32_t>(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result = kInvalidParameterError; // a pipe or a device: its time is no tree's
    } else if (unchangedSince != nullptr && StampFromStat(st) != *unchangedSince) {
        result = kFileChangedError;
    } else if (futimens(fd, times) != 0) {
        result = static_cast<std::uint32_t>(errno);
    }
    close(fd);
    return result;
}

// Uses today's offset even for a time in another season: while the zone is at UTC+2, a January
// time is shifted by two hours as well.
bool FileTimeToLocalFileTime(FileTime utc, FileTime& local) {
    return ShiftFileTime(utc, CurrentOffsetTicks(), local);
}

bool LocalFileTimeToFileTime(FileTime local, FileTime& utc) {
    return ShiftFileTime(local, -CurrentOffsetTicks(), utc);
}

bool FileTimeToSystemTime(FileTime time, SystemTime& out) {
    if (time > static_cast<FileTime>(kMaxFileTime)) {
        return false;
    }
    const Fields f = SplitFileTime(time);
    out.year = static_cast<std::uint16_t>(f.year);
    out.month = static_cast<std::uint16_t>(f.month);
    out.dayOfWeek = static_cast<std::uint16_t>(f.dayOfWeek);
    out.day = static_cast<std::uint16_t>(f.day);
    out.hour = static_cast<std::uint16_t>(f.hour);
    out.minute = static_cast<std::uint16_t>(f.minute);
    out.second = static_cast<std::uint16_t>(f.second);
    out.milliseconds = static_cast<std::uint16_t>(f.milliseconds);
    return true;
}

bool SystemTimeToFileTime(const SystemTime& in, FileTime& out) {
    // The last whole year that fits in 63 bits of ticks is 30827, so the join cannot overflow. The
    // dayOfWeek of the input is not read.
    if (in.year < 1601 || in.year > 30827 ||
        !calendar::IsValidDateTime(in.year, in.month, in.day, in.hour, in.minute, in.second, in.milliseconds)) {
        return false;
    }
    out = JoinFileTime(in.year, in.month, in.day, in.hour, in.minute, in.second, in.milliseconds);
    return true;
}

bool FileTimeToDosDateTime(FileTime time, std::uint16_t& dosDate, std::uint16_t& dosTime) {
    if (time > static_cast<FileTime>(kMaxFileTime)) {
        return false;
    }
    const Fields f = SplitFileTime(time);
    // Seven bits hold the year counted from 1980, so 1980 + 127 = 2107 is the last one that fits.
    if (f.year < 1980 || f.year > 2107) {
        return false;
    }
    // 2024-03-15 13:45:31 packs to 44, 3 and 15, or 0x586F, and to 13, 45 and 15, or 0x6DAF.
    // Seconds are stored halved, so 31 reads back as 30.
    dosDate = static_cast<std::uint16_t>(((f.year - 1980) << 9) | (f.month << 5) | f.day);
    dosTime = static_cast<std::uint16_t>((f.hour << 11) | (f.minute << 5) | (f.second / 2));
    return true;
}

bool DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime, FileTime& out) {
    const int year = 1980 + (dosDate >> 9);
    const int month = (dosDate >> 5) & 0x0F;
    const int day = dosDate & 0x1F;
    const int hour = dosTime >> 11;
    const int minute = (dosTime >> 5) & 0x3F;
    const int second = (dosTime & 0x1F) * 2;
    // The bit fields can hold values no clock or calendar has, such as month 15, minute 63 or
    // second 62, so they are checked before JoinFileTime, which would take them as they are.
    if (!calendar::IsValidDateTime(year, month, day, hour, minute, second, 0)) {
        return false;
    }
    out = JoinFileTime(year, month, day, hour, minute, second, 0);
    return true;
}

} // namespace morvane::platform
