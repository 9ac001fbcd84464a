// POSIX emulation of the Win32 file-system calls Morvane uses.

#include "core/platform/Calendar.h"
#include "core/platform/Matching.h"
#include "core/platform/MountInfo.h"
#include "core/platform/Platform.h"
#include "core/platform/ReadLimits.h"
#include "core/platform/posix/PosixPaths.h"
#include "core/platform/posix/PosixTimes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace morvane::platform {

// Answers Win32-style file questions with POSIX calls: stat results become attribute bits, and
// times become 100-nanosecond ticks counted from 1601. Lookups by path go through stat, so links
// are followed and a dangling link counts as absent. A directory search keeps its open folder,
// pattern and filter between First and Next, and both the end of the listing and a new First close
// that folder. The time conversions split ticks into calendar fields and join them again, checking
// ranges before any arithmetic. Most failures come back as false or an empty value;
// SetLastWriteTime returns errno numbers, which is why this constant is one too.
const std::uint32_t kInvalidParameterError = EINVAL;

namespace {

using posix_times::kTicksPerSecond;
using posix_times::kUnixEpochTicks;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr std::int64_t kMaxFileTime = INT64_MAX; // Windows rejects file times with the top bit set

// The last component of a path, ignoring trailing slashes.
std::string_view LastComponent(std::string_view path) {
    // The size test keeps one slash for the root, so "/a/b//" gives "b", while "/" ends up as an
    // empty name.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "." and ".." name folders by reference; only a real dot-name hides an entry.
bool IsHiddenName(std::string_view name) {
    return !name.empty() && name[0] == '.' && name != "." && name != ".." && name != "/";
}

std::uint32_t AttributesFromStat(const struct stat& st, std::string_view name) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kDirectory;
    } else if (S_ISREG(st.st_mode)) {
        attributes |= kArchive;
    }
    // Read-only means that nobody has a write bit, not that this process may not write: 0444 sets
    // it, 0644 does not, whoever owns the file.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        attributes |= kReadOnly;
    }
    if (IsHiddenName(name)) {
        attributes |= kHidden;
    }
    return attributes;
}

struct timespec TimespecFromFileTime(FileTime time) {
    // Ticks before 1970 turn negative here, and C++ division rounds toward zero, hence the
    // correction below. One tick before 1970 gives seconds 0 and rest -1, which become -1 second
    // and 999,999,900 nanoseconds.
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

bool HasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// Subtracting this makes day counts start at 1601, whatever day the calendar functions count from.
constexpr std::int64_t kDays1601 = calendar::DaysFromCivil(1601, 1, 1);

struct Fields {
    std::int64_t year;
    int month, day, hour, minute, second, milliseconds, dayOfWeek;
};

// Needs a time no greater than kMaxFileTime: a larger one would turn negative in the cast and give
// negative remainders. Both callers check this first.
Fields SplitFileTime(FileTime time) {
    const auto ticks = static_cast<std::int64_t>(time);
    const std::int64_t dayNumber = ticks / kTicksPerDay;
    const std::int64_t ofDay = ticks % kTicksPerDay;
    const calendar::CivilDate date = calendar::CivilFromDays(kDays1601 + dayNumber);
    Fields f{};
    f.year = date.year;
    f.month = date.month;
    f.day = date.day;
    // Each unit is cut from the ticks since midnight. For 13:45:30.250 these are 495,302,500,000:
    // 13 whole hours, 825 whole minutes leaving 45, 49,530 whole seconds leaving 30, and 250
    // milliseconds.
    f.hour = static_cast<int>(ofDay / (3600 * kTicksPerSecond));
    f.minute = static_cast<int>(ofDay / (60 * kTicksPerSecond) % 60);
    f.second = static_cast<int>(ofDay / kTicksPerSecond % 60);
    f.milliseconds = static_cast<int>(ofDay / 10'000 % 1000);
    f.dayOfWeek = static_cast<int>((dayNumber + 1) % 7); // 1601-01-01 was a Monday; 0 is Sunday
    return f;
}

// Callers have validated the fields.
FileTime JoinFileTime(std::int64_t year, int month, int day, int hour, int minute, int second, int milliseconds) {
    // The inverse of SplitFileTime down to the millisecond. 1601-01-02 00:00:01.005 is one day,
    // one second and five milliseconds, or 864,010,050,000 ticks.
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
        // With no local time to be had, local time is taken to equal UTC, so the conversions still
        // succeed.
        return 0;
    }
    return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

bool ShiftFileTime(FileTime in, std::int64_t delta, FileTime& out) {
    const auto value = static_cast<std::int64_t>(in);
    // The limits are tested before adding, because signed overflow is undefined. Results stay
    // between 0 and kMaxFileTime; a time of 0 cannot be moved west of UTC, and `out` is left alone
    // on failure.
    if (value < 0 || (delta > 0 && value > kMaxFileTime - delta) || (delta < 0 && value < -delta)) {
        return false;
    }
    out = static_cast<FileTime>(value + delta);
    return true;
}

} // namespace

std::uint32_t GetFileAttributes(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return kInvalidAttributes;
    }
    return AttributesFromStat(st, LastComponent(path));
}

// Only kReadOnly has an effect. Setting it turns 0664 into 0444; clearing it gives write
// permission back to the owner alone, so the result is 0644 and the group's bit is not restored.
bool SetFileAttributes(const std::string& path, std::uint32_t attributes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    // The set-id and sticky bits are kept in the mask because chmod replaces them along with the
    // permissions.
    mode_t mode = st.st_mode & 07777;
    if ((attributes & kReadOnly) != 0) {
        mode &= ~kWriteBits;
    } else if ((mode & kWriteBits) == 0) {
        mode |= S_IWUSR;
    }
    // The other bits have no POSIX counterpart; an unchanged mode is left untouched.
    return mode == (st.st_mode & 07777) || chmod(path.c_str(), mode) == 0;
}

// Anything but a folder counts, including pipes and devices.
bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    std::string folder = path;
    // Without this, "a/b/" would add a last level that merely repeats "a/b" with a slash.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty()) {
        return false;
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    // Create each missing level from the top; an existing one (or a race with another creator) is fine.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        // The search starts at index 1 to pass over the root's slash. "/a/b" gives "/a", then,
        // with no slash left, substr up to npos gives the whole path.
        const std::string level = folder.substr(0, slash);
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so only this check proves
    // that the result is a folder.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The state one search carries from First to Next. A null `dir` means there is nothing more to
// list, which is also how an exact-name search ends after its single result.
struct DirSearch::Impl {
    DIR* dir = nullptr;
    std::string namePattern;
    std::uint32_t mask = 0;
    FindDetail detail = FindDetail::Full;

    ~Impl() { CloseDir(); }

    void CloseDir() {
        if (dir != nullptr) {
            closedir(dir);
            dir = nullptr;
        }
    }

    // Fills `out` from one directory entry; false when the entry is to be skipped.
    bool Take(const struct dirent& entry, FindData& out) const {
        const std::string_view name(entry.d_name);
        if (!WildcardMatch(namePattern, name)) {
            return false;
        }
        std::uint32_t attributes = IsHiddenName(name) ? std::uint32_t{kHidden} : 0U;
        bool kindKnown = true;
        switch (entry.d_type) {
        case DT_DIR:
            attributes |= kDirectory;
            break;
        case DT_REG:
            attributes |= kArchive;
            break;
        case DT_UNKNOWN:
        case DT_LNK: // links are followed: only stat knows where they lead
            kindKnown = false;
            break;
        // Sockets, pipes and devices get neither kind bit, just as AttributesFromStat gives them
        // none.
        default:
            break;
        }
        // Filter before stat where the kind is known: skipped entries cost nothing more.
        if (kindKnown && !PassesFilter(attributes, mask)) {
            return false;
        }
        FileTime lastWrite = 0;
        // For KindsOnly, stat is called just for links and for file systems that do not report the
        // kind; otherwise the write time stays 0.
        if (!kindKnown || detail == FindDetail::Full) {
            struct stat st {};
            // Looked up relative to the open folder, so no path has to be built. The zero flag
            // follows links, giving the target's kind and time under the link's own name.
            if (fstatat(dirfd(dir), entry.d_name, &st, 0) != 0) {
                return false; // a dangling link or an entry gone meanwhile
            }
            attributes = AttributesFromStat(st, name);
            if (!kindKnown && !PassesFilter(attributes, mask)) {
                return false;
            }
            if (detail == FindDetail::Full) {
                lastWrite = FileTimeFromTimespec(st.st_mtim);
            } else {
                attributes &= ~kReadOnly; // as KindsOnly promises nothing about it, give nothing
            }
        }
        out.name.assign(name);
        out.attributes = attributes;
        out.lastWriteTime = lastWrite;
        return true;
    }
};

DirSearch::DirSearch() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, since destroying it needs its full definition.
DirSearch::~DirSearch() = default;

bool DirSearch::First(const std::string& pattern, std::uint32_t attributeMask, FindData& out, FindDetail detail) {
    Impl& impl = *impl_;
    // Ends any earlier search before anything can fail, so that Next after a failed First returns
    // false instead of continuing the old listing.
    impl.CloseDir();
    const std::string_view namePattern = NameOf(pattern);
    // A pattern that ends in '/' names no entry.
    if (namePattern.empty()) {
        return false;
    }
    impl.mask = attributeMask;
    impl.detail = detail;

    if (!HasWildcard(namePattern)) {
        // An exact name is looked up directly, as the OS spells it.
        struct stat st {};
        if (stat(pattern.c_str(), &st) != 0) {
            return false;
        }
        const std::uint32_t attributes = AttributesFromStat(st, namePattern);
        if (!PassesFilter(attributes, attributeMask)) {
            return false;
        }
        out.name.assign(namePattern);
        out.attributes = detail == FindDetail::Full ? attributes : attributes & ~kReadOnly;
        out.lastWriteTime = detail == FindDetail::Full ? FileTimeFromTimespec(st.st_mtim) : 0;
        return true;
    }

    // Copied, because `namePattern` only points into the caller's string and Next needs the text
    // after First has returned.
    impl.namePattern.assign(namePattern);
    impl.dir = opendir(FolderOf(pattern).c_str());
    if (impl.dir == nullptr) {
        return false;
    }
    return Next(out);
}

bool DirSearch::Next(FindData& out) {
    Impl& impl = *impl_;
    if (impl.dir == nullptr) {
        return false;
    }
    // readdir also yields "." and ".."; here only the pattern and the filter can drop them. Its
    // null result stands for the end and for a read error alike, so both finish the search.
    while (const struct dirent* entry = readdir(impl.dir)) {
        if (impl.Take(*entry, out)) {
            return true;
        }
    }
    impl.CloseDir();
    return false;
}

void DirSearch::Close() {
    impl_->CloseDir();
}

// Takes the path literally, so '*' and '?' are ordinary characters here, unlike in
// DirSearch::First.
bool FindFile(const std::string& path, FindData& out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    const std::string_view name = LastComponent(path);
    out.name.assign(name);
    out.attributes = AttributesFromStat(st, name);
    out.lastWriteTime = FileTimeFromTimespec(st.st_mtim);
    // The part too fine for ticks: 123,456,789 nanoseconds are 1,234,567 ticks and 89 left over.
    // Passing both values to SetLastWriteTime restores the exact time.
    out.lastWriteExtraNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec % 100);
    return true;
}

// Device and inode together identify the object itself, so different paths to one folder, even
// through links, give equal ids. `volume` can be compared with the values from
// PseudoFileSystemVolumes.
bool GetFolderId(const std::string& path, FolderId& out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    out.volume = static_cast<std::uint64_t>(st.st_dev);
    out.index = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

// st_dev of every folder on a mount is the device the mount table names for it.
std::vector<std::uint64_t> PseudoFileSystemVolumes() {
    std::string table;
    if (ReadWholeFile("/proc/self/mountinfo", table, kMaxMountTableBytes) != ReadResult::Ok) {
        // An unreadable table looks the same to the caller as one without pseudo file systems.
        return {};
    }
    std::vector<std::uint64_t> volumes;
    for (const MountEntry& mount : ParseMountInfo(table)) {
        if (IsPseudoFileSystem(mount.fsType)) {
            // A file system mounted in several places can appear more than once.
            volumes.push_back(static_cast<std::uint64_t>(makedev(mount.major, mount.minor)));
        }
    }
    return volumes;
}

std::uint32_t SetLastWriteTime(const std::string& path, FileTime utc, std::uint32_t extraNanoseconds,
                               const FileStamp* unchangedSince) {
    // Larger values would spill into the tick part, where they belong in `utc`.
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
    // The access time stays as it is; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = TimespecFromFileTime(utc);
    times[1].tv_nsec += static_cast<long>(extraNanoseconds); // stays below a second: ticks give multiples of 100
    std::uint32_t result = 0;
    struct stat st {};
    // The checks and the change all go through the descriptor, so they concern the same file even
    // if the path is renamed or replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        result = static_cast<std::uint32_t>(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result = kInvalidParameterError; // a pipe or a device: its time is no tree's
    } else if (unchangedSince != nullptr && StampFromStat(st) != *unchangedSince) {
        result = kFileChangedError;
    } else if (futimens(fd, times) != 0) {
        result = static_cast<std::uint32_t>(errno);
    }
    // Each errno has been saved in `result` by now, as close may overwrite it.
    close(fd);
    return result;
}

bool FileTimeToLocalFileTime(FileTime utc, FileTime& local) {
    // The offset is the one in force today, not at the converted time: a July time converted in
    // January gets the winter offset, as on Windows. Going back uses the same offset negated, so a
    // round trip holds while the offset stays unchanged.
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
    // The last representable moment falls within the year 30828, so 30827 is the last year that
    // fits whole. `dayOfWeek` in the input is ignored.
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
    // The year has seven bits counted from 1980, so 2107 is the highest.
    if (f.year < 1980 || f.year > 2107) {
        return false;
    }
    // 2024-03-15 packs as 44, 3 and 15, giving 22639.
    dosDate = static_cast<std::uint16_t>(((f.year - 1980) << 9) | (f.month << 5) | f.day);
    // Seconds are stored in steps of two and round down: 13:45:31 is stored as 28079 and reads
    // back as 13:45:30.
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
    // The bit fields can hold impossible values such as month 0, minute 63 or second 62, and
    // JoinFileTime does not check.
    if (!calendar::IsValidDateTime(year, month, day, hour, minute, second, 0)) {
        return false;
    }
    out = JoinFileTime(year, month, day, hour, minute, second, 0);
    return true;
}

std::string LocalAppDataFolder() {
    std::string folder;
    // A relative value is ignored, as the XDG rules ask; it would depend on the current folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            // The user database stands in for a missing or empty HOME. The record belongs to the C
            // library, and its text is copied into `folder` below.
            const struct passwd* pw = getpwuid(getuid());
            home = pw != nullptr ? pw->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] == '\0') {
            return {};
        }
        folder = home;
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        // "/home/u/" becomes "/home/u/.config/", and a root home gives "/.config/" without a
        // doubled slash. The folder is not created here.
        if (folder != "/") {
            folder += '/';
        }
        folder += ".config";
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string ProgramFilePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // readlink cuts a long path without an error and adds no terminator. A result that fills
        // the buffer may therefore be incomplete and is read again with twice the room.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

char PathSeparator() {
    return '/';
}

PathStyle NativePathStyle() {
    return PathStyle::Posix;
}

} // namespace morvane::platform
