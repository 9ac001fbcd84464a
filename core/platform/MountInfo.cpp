#include "core/platform/MountInfo.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace morvane::platform {

namespace {

// Splits off the next field of a line; fields are separated by single blanks.
std::string_view NextField(std::string_view& line) {
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(std::min(end + 1, line.size()));
    return field;
}

bool ParseNumber(std::string_view text, std::uint32_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes a blank, tab, newline and backslash in a path as '\' and three octal digits.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && IsOctalDigit(text[i + 1]) && IsOctalDigit(text[i + 2]) &&
            IsOctalDigit(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A line: id, parent id, major:minor, root, mount point, options, optional fields, "-", type, source,
// super options.
bool ParseLine(std::string_view line, MountEntry& out) {
    NextField(line); // mount id
    NextField(line); // parent id
    const std::string_view device = NextField(line);
    NextField(line); // root of the mount within its file system
    const std::string_view mountPoint = NextField(line);
    NextField(line); // mount options
    for (std::string_view field = NextField(line); field != "-"; field = NextField(line)) {
        if (field.empty()) {
            return false; // no separator: not a mountinfo line
        }
    }
    const std::string_view fsType = NextField(line);
    const std::size_t colon = device.find(':');
    if (fsType.empty() || mountPoint.empty() || colon == std::string_view::npos ||
        !ParseNumber(device.substr(0, colon), out.major) || !ParseNumber(device.substr(colon + 1), out.minor)) {
        return false;
    }
    out.mountPoint = Unescape(mountPoint);
    out.fsType.assign(fsType);
    return true;
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        MountEntry entry;
        if (ParseLine(text.substr(0, end), entry)) {
            entries.push_back(std::move(entry));
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return entries;
}

bool IsPseudoFileSystem(std::string_view fsType) {
    // devtmpfs is listed by name: it shares tmpfs's magic number, so only the table tells them apart.
    static constexpr std::string_view kPseudo[] = {
        "proc",    "sysfs", "devtmpfs",   "devpts", "cgroup",    "cgroup2",     "debugfs",  "tracefs",    "securityfs",
        "pstore",  "bpf",   "configfs",   "mqueue", "hugetlbfs", "binfmt_misc", "efivarfs", "selinuxfs",  "smackfs",
        "fusectl", "nsfs",  "rpc_pipefs", "nfsd",   "xenfs",     "devfs",       "usbfs",    "fuse.lxcfs",
    };
    return std::find(std::begin(kPseudo), std::end(kPseudo), fsType) != std::end(kPseudo);
}

} // namespace morvane::platform
