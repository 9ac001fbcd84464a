#pragma once

// Reading and writing a tree file's modification time as a packed file date-time.

#include "filetime/DateTimeRules.h"

#include <cstdint>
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

// Refuses a read-only or missing file; otherwise true exactly when WriteFileDate succeeds.
bool SetTreeFileDate(const std::string& path, PackedFileDate packed);

// As SetTreeFileDate, but writes the time exactly as given, to the last nanosecond the platform keeps.
bool SetTreeFileTime(const std::string& path, const ExactFileTime& time);

} // namespace morvane
