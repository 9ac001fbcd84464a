#pragma once

// Reading and writing a tree file's modification time as a packed file date-time.

#include "core/filetime/DateTimeRules.h"
#include "core/platform/Platform.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace morvane {

// A last-write time as exactly as the file system keeps it (UTC): 100 ns ticks, and on POSIX the
// nanoseconds below a tick.
struct ExactFileTime {
    FileTime ticks = 0;
    std::uint32_t extraNanoseconds = 0; // 0..99
    friend bool operator==(const ExactFileTime&, const ExactFileTime&) = default;
};

// One reading of a file's last-write time, packed and exact.
struct FileTimes {
    PackedFileDate packed = -1;
    ExactFileTime exact;
};

// Both forms from one look at the file; nothing exactly where ReadFileDate gives -1.
std::optional<FileTimes> ReadFileTimes(const std::string& path);

// The file's last-write time as local packed date-time, or -1 when the path is missing, is a
// folder, or its time lies outside what MS-DOS dates hold (before 1980, after 2107).
PackedFileDate ReadFileDate(const std::string& path);

// Sets only the file's last-write time to `packed` (local, taken as unsigned halves, so 2044..2107
// are written like any other). 0 on success, otherwise the platform's error code; a packed value
// that is no valid date (such as 0) gives platform::kInvalidParameterError.
std::uint32_t WriteFileDate(const std::string& path, PackedFileDate packed);

// What sets a file's last-write time, with platform::SetLastWriteTime's arguments and codes: that
// call itself, or a stand-in in tests.
using TimeWriter = std::function<std::uint32_t(const std::string& path, FileTime utc, std::uint32_t extraNanoseconds,
                                               const platform::FileStamp* unchangedSince)>;

// How setting a tree's time ended.
enum class TimeSet {
    // Written, and read back as written.
    Done,
    // Refused (read-only, missing, a folder, a pipe or a device, no valid date, an OS error), or the
    // file system took the write but kept another time.
    Failed,
    // Nothing written: the file's stamp had moved from the one the write was to match.
    FileChanged,
};

// Sets the tree's last-write time to `packed` through `write`, refusing a read-only or missing file
// first. With `unchangedSince`, only while the file's stamp still equals it. Afterwards the time is
// read back as the directory lists it: some file systems take a time-only change and keep nothing
// of it. A time within two seconds of the one written counts as kept, as FAT keeps only even
// seconds (exFAT keeps 10 ms, the rest finer).
TimeSet SetTreeFileDate(const std::string& path, PackedFileDate packed,
                        const platform::FileStamp* unchangedSince = nullptr,
                        const TimeWriter& write = platform::SetLastWriteTime);

// As SetTreeFileDate, but writes the time exactly as given, to the last nanosecond the platform keeps.
TimeSet SetTreeFileTime(const std::string& path, const ExactFileTime& time,
                        const platform::FileStamp* unchangedSince = nullptr,
                        const TimeWriter& write = platform::SetLastWriteTime);

} // namespace morvane
