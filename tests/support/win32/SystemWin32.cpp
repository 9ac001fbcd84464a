// The test support's Windows side: file times, the wall clock, the environment, and whether Wine
// stands in for Windows.

#include "tests/support/FileTimes.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnderWine.h"
#include "tests/support/WallClock.h"

#include <cstdlib>

#ifndef NOMINMAX // MinGW's C++ library may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace morvane::test {

const long kFileTimeStepNs = 100;

namespace {

HANDLE Open(const std::string& path, DWORD access) {
    return CreateFileW(ToFsPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

struct timespec MTime(const std::string& path) {
    const HANDLE file = Open(path, FILE_READ_ATTRIBUTES);
    struct timespec time {};
    FILETIME written{};
    const bool read = file != INVALID_HANDLE_VALUE && GetFileTime(file, nullptr, nullptr, &written);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    if (!read) {
        return time;
    }
    const std::int64_t ticks = static_cast<std::int64_t>(written.dwHighDateTime) << 32 | written.dwLowDateTime;
    time.tv_sec = ticks / kTicksPerSecond - kEpochDifference;
    time.tv_nsec = static_cast<long>(ticks % kTicksPerSecond * 100);
    return time;
}

bool SetMTime(const std::string& path, const struct timespec& time) {
    const std::int64_t ticks = (time.tv_sec + kEpochDifference) * kTicksPerSecond + time.tv_nsec / 100;
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(ticks);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    const HANDLE file = Open(path, FILE_WRITE_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool set = SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    return set;
}

long OffsetNow() {
    TIME_ZONE_INFORMATION zone;
    const DWORD which = GetTimeZoneInformation(&zone);
    LONG bias = zone.Bias;
    if (which == TIME_ZONE_ID_DAYLIGHT) {
        bias += zone.DaylightBias;
    } else if (which == TIME_ZONE_ID_STANDARD) {
        bias += zone.StandardBias;
    }
    // The bias is minutes west of UTC.
    return -bias * 60L;
}

void SetEnv(const char* name, const char* value) {
    // The C runtime's copy and the process's own both change; an empty value removes the variable.
    _putenv_s(name, value != nullptr ? value : "");
}

bool RunningUnderWine() {
    // Wine's own export, which no Windows has.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

} // namespace morvane::test
