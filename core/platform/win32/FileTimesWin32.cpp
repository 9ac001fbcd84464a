// Windows' own file-time calls, with the checks that make Wine refuse what Windows refuses.

#include "core/platform/Calendar.h"
#include "core/platform/win32/Win32Common.h"

namespace morvane::platform {

namespace {

constexpr FileTime kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL; // the calls reject file times with the top bit set
constexpr FileTime k2108 = 159992928000000000ULL;        // 2108-01-01 00:00, the end of MS-DOS dates

// The shift by the zone's bias wraps around below 1601 and past the last valid time without failing;
// a wrapped result is refused here, as no valid file time could come of it.
bool ShiftByBias(BOOL(WINAPI* shift)(const FILETIME*, LPFILETIME), FileTime in, FileTime& out) {
    const FILETIME from = ToFiletime(in);
    FILETIME result;
    if (in > kMaxFileTime || !shift(&from, &result) || FromFiletime(result) > kMaxFileTime) {
        return false;
    }
    out = FromFiletime(result);
    return true;
}

} // namespace

std::uint32_t SetLastWriteTime(const std::string& path, FileTime utc, std::uint32_t extraNanoseconds,
                               const FileStamp* unchangedSince) {
    // Windows keeps 100 ns ticks and reads never give finer parts; one that is no part of a tick is refused.
    if (extraNanoseconds > 99) {
        return ERROR_INVALID_PARAMETER;
    }
    // Write sharing only: a program that holds the file open for reading or for deleting keeps it.
    Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        return GetLastError();
    }
    // Wine's answer to the device query below moves the access time, as a read would: it is read
    // first, to be put back.
    FILE_BASIC_INFO first;
    const DWORD firstError =
        GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &first, sizeof first) ? 0 : GetLastError();
    // A device or a pipe answers to a file name too, and the backup flag opens folders as well.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return ERROR_INVALID_PARAMETER;
    }
    if (firstError != 0) {
        return firstError;
    }
    FileStamp now;
    FILE_BASIC_INFO basic;
    if (!StampOf(file.Get(), now, &basic)) {
        return GetLastError();
    }
    if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ERROR_ACCESS_DENIED; // as opening it without the backup flag would
    }
    if (unchangedSince != nullptr && now != *unchangedSince) {
        return kFileChangedError;
    }
    const FILETIME lastWrite = ToFiletime(utc);
    const FILETIME access = ToFiletime(static_cast<FileTime>(first.LastAccessTime.QuadPart));
    const bool accessMoved = basic.LastAccessTime.QuadPart != first.LastAccessTime.QuadPart;
    if (!SetFileTime(file.Get(), nullptr, accessMoved ? &access : nullptr, &lastWrite)) {
        return GetLastError();
    }
    return file.Close() ? 0 : GetLastError();
}

bool FileTimeToLocalFileTime(FileTime utc, FileTime& local) {
    return ShiftByBias(::FileTimeToLocalFileTime, utc, local);
}

bool LocalFileTimeToFileTime(FileTime local, FileTime& utc) {
    return ShiftByBias(::LocalFileTimeToFileTime, local, utc);
}

bool FileTimeToSystemTime(FileTime time, SystemTime& out) {
    const FILETIME in = ToFiletime(time);
    SYSTEMTIME st;
    if (!::FileTimeToSystemTime(&in, &st)) {
        return false;
    }
    out.year = st.wYear;
    out.month = st.wMonth;
    out.dayOfWeek = st.wDayOfWeek;
    out.day = st.wDay;
    out.hour = st.wHour;
    out.minute = st.wMinute;
    out.second = st.wSecond;
    out.milliseconds = st.wMilliseconds;
    return true;
}

bool SystemTimeToFileTime(const SystemTime& in, FileTime& out) {
    // Checked here as well: Wine's conversion takes 29 February of any year and years after 30827.
    if (in.year < 1601 || in.year > 30827 ||
        !calendar::IsValidDateTime(in.year, in.month, in.day, in.hour, in.minute, in.second, in.milliseconds)) {
        return false;
    }
    SYSTEMTIME st;
    st.wYear = in.year;
    st.wMonth = in.month;
    st.wDayOfWeek = in.dayOfWeek;
    st.wDay = in.day;
    st.wHour = in.hour;
    st.wMinute = in.minute;
    st.wSecond = in.second;
    st.wMilliseconds = in.milliseconds;
    FILETIME result;
    if (!::SystemTimeToFileTime(&st, &result)) {
        return false;
    }
    out = FromFiletime(result);
    return true;
}

bool FileTimeToDosDateTime(FileTime time, std::uint16_t& dosDate, std::uint16_t& dosTime) {
    // Windows refuses times after 2107 itself; Wine wraps the year round to 1980 instead.
    if (time >= k2108) {
        return false;
    }
    const FILETIME in = ToFiletime(time);
    WORD date = 0;
    WORD clock = 0;
    if (!::FileTimeToDosDateTime(&in, &date, &clock)) {
        return false;
    }
    dosDate = date;
    dosTime = clock;
    return true;
}

bool DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime, FileTime& out) {
    // As above: Wine's conversion takes fields that Windows refuses.
    if (!calendar::IsValidDateTime(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F, dosTime >> 11,
                                   (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2, 0)) {
        return false;
    }
    FILETIME result;
    if (!::DosDateTimeToFileTime(dosDate, dosTime, &result)) {
        return false;
    }
    out = FromFiletime(result);
    return true;
}

} // namespace morvane::platform
