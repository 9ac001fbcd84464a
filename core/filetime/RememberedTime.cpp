#include "core/filetime/RememberedTime.h"

namespace morvane {

std::optional<RememberedTime> RememberedTime::Read(const std::string& path) {
    const std::optional<FileTimes> read = ReadFileTimes(path);
    // 2044 and later set the sign bit of the packed value, which the date value cannot hold.
    if (!read || read->packed < 0) {
        return std::nullopt;
    }
    const PackedFileDate packed = read->packed;
    RememberedTime time;
    time.file_ = path;
    time.packed_ = packed;
    time.exact_ = read->exact;
    // The value goes local -> UTC -> local, the way every time the file system is given and gives
    // back travels; with the offset in force now both ways it is the unpacked value itself, so the
    // editors load exactly the time a reset writes.
    time.value_ = FileTimeToLocalDateTime(DateTimeToUtcFileTime(UnpackFileDate(packed)));
    return time;
}

} // namespace morvane
