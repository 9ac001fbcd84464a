#pragma once

// Reading and writing a tree file's modification time as a packed file date-time.

#include "filetime/DateTimeRules.h"

#include <cstdint>
#include <string>

namespace morvane {

// The file's last-write time as local packed date-time, or -1 when the path is missing, is a
// folder, or its time lies outside what MS-DOS dates hold (before 1980, after 2107).
PackedFileDate ReadFileDate(const std::string& path);

// Sets only the file's last-write time to `packed` (local, taken as unsigned halves, so 2044..2107
// are written like any other). 0 on success, otherwise the platform's error code; a packed value
// that is no valid date (such as 0) gives platform::kInvalidParameterError.
std::uint32_t WriteFileDate(const std::string& path, PackedFileDate packed);

// Refuses a read-only or missing file; otherwise true exactly when WriteFileDate succeeds.
bool SetTreeFileDate(const std::string& path, PackedFileDate packed);

} // namespace morvane
