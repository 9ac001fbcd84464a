#pragma once

// A tree's modification time as one read gave it: the file it was read from, the packed time the
// reset writes back (or the exact time, when the user wants that), and the date-time value the date
// editors load. They are only ever set together, so the reset can never write one tree's time onto another.

#include "core/filetime/DateTimeRules.h"
#include "core/filetime/FileDate.h"

#include <optional>
#include <string>

namespace morvane {

class RememberedTime {
public:
    // Nothing read yet: no file, packed 0, value 0.0 (the editors then show 31 December 1899).
    RememberedTime() = default;

    // Reads the file's time; nothing when it has none a packed date can hold (missing file, a
    // folder, before 1980, 2044 or later).
    static std::optional<RememberedTime> Read(const std::string& path);

    const std::string& file() const { return file_; }
    PackedFileDate packed() const { return packed_; }
    const ExactFileTime& exact() const { return exact_; }
    TDateTime value() const { return value_; }

private:
    std::string file_;
    PackedFileDate packed_ = 0;
    ExactFileTime exact_;
    TDateTime value_ = 0.0;
};

} // namespace morvane
