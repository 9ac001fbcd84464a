#pragma once

// What a tree holds, in sixteen bytes: its size and a fast hash of every byte (XXH3, 64 bits).
// Two readings that agree mean, for all practical purposes, that nobody changed the contents.

#include "core/filetime/FileDate.h"
#include "core/platform/Platform.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace morvane {

struct ContentFingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const ContentFingerprint&, const ContentFingerprint&) = default;
};

// One reading of a file's contents: their fingerprint, and the file's stamps on the open file before
// the first block and after the last.
struct ContentReading {
    ContentFingerprint fingerprint;
    platform::ReadingStamps stamps;

    // Nothing changed the file while it was read: the fingerprint is that of one state of the file.
    // Otherwise the reading is void, whatever its bytes were.
    bool Steady() const { return stamps.before == stamps.after; }
    // The fingerprint is that of the contents the file had when its last-write time was `time`: the
    // reading is steady and began while the file still had exactly that time.
    bool BelongsTo(const ExactFileTime& time) const {
        return Steady() && stamps.before.lastWriteTime == time.ticks &&
               stamps.before.lastWriteExtraNanoseconds == time.extraNanoseconds;
    }
};

// Asked between blocks; false stops the reading.
using KeepReading = std::function<bool()>;

// The file's whole contents as read now, and whether the file stayed as it was meanwhile; nothing
// when the file cannot be read to its end (missing, no access, locked, a folder or a device) or
// `keepReading` said to stop.
std::optional<ContentReading> FingerprintFile(const std::string& path, const KeepReading& keepReading = {});

} // namespace morvane
