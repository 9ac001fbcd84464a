#pragma once

// File times and stamps as the POSIX side makes them from what stat() gives.

#include "core/platform/Platform.h"

#include <cstdint>
#include <sys/stat.h>
#include <time.h>

namespace morvane::platform {

namespace posix_times {
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;
} // namespace posix_times

inline FileTime FileTimeFromTimespec(const struct timespec& ts) {
    using namespace posix_times;
    const std::int64_t ticks = static_cast<std::int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
    // Before 1601 there is nothing to give.
    return ticks < -kUnixEpochTicks ? 0 : static_cast<FileTime>(ticks + kUnixEpochTicks);
}

inline FileStamp StampFromStat(const struct stat& st) {
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.lastWriteTime = FileTimeFromTimespec(st.st_mtim);
    stamp.lastWriteExtraNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec % 100);
    stamp.changeTime = FileTimeFromTimespec(st.st_ctim);
    stamp.changeExtraNanoseconds = static_cast<std::uint32_t>(st.st_ctim.tv_nsec % 100);
    return stamp;
}

} // namespace morvane::platform
