#pragma once

// What a tree holds, in sixteen bytes: its size and a fast hash of every byte (XXH3, 64 bits).
// Two readings that agree mean, for all practical purposes, that nobody changed the contents.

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

// Asked between blocks; false stops the reading.
using KeepReading = std::function<bool()>;

// The fingerprint of the file's whole contents as read now; nothing when the file cannot be read to
// its end (missing, no access, locked, a folder or a device) or `keepReading` said to stop.
std::optional<ContentFingerprint> FingerprintFile(const std::string& path, const KeepReading& keepReading = {});

} // namespace morvane
