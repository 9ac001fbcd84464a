#pragma once

// The largest file Morvane reads, one limit per kind of file, all in this one place. A larger file
// is treated as one that cannot be read: reading it whole would only stall the program (a sparse
// file of a gigabyte costs seconds to read and as much again to write back) or exhaust memory.

#include <cstddef>

namespace morvane {

// Morvane's own settings: a few dozen short lines, well under a kilobyte. 4 MiB leaves room for
// thousands of lines a user or another program may add and still reads in a blink.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{4} << 20;

// Aldfaer.iniprogram: Aldfaer's own settings with its list of recent trees, tens of kilobytes at
// most. Same reasoning and the same margin.
inline constexpr std::size_t kMaxIniProgramFileBytes = std::size_t{4} << 20;

// /proc/self/mountinfo: about 150 bytes a mount, so this allows for 100,000 mounts.
inline constexpr std::size_t kMaxMountTableBytes = std::size_t{16} << 20;

} // namespace morvane
