#pragma once

// The kernel's table of mounts (Linux: /proc/self/mountinfo), read to know which folders belong to
// pseudo file systems. Plain text handling, so it builds and is tested on every platform.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::platform {

struct MountEntry {
    std::uint32_t major = 0; // the device of the mount, as stat() gives it for every folder on it
    std::uint32_t minor = 0;
    std::string mountPoint; // the kernel's octal escapes ("\040" for a blank) undone
    std::string fsType;
};

// One entry per well-formed line, in table order; other lines are passed over.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// True for the kernel's own file systems that show processes, devices and settings rather than
// files (proc, sysfs, devtmpfs, cgroup, ...). tmpfs and ramfs hold real files and are not among them.
bool IsPseudoFileSystem(std::string_view fsType);

} // namespace morvane::platform
