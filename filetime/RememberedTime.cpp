#include "filetime/RememberedTime.h"

#include "filetime/FileDate.h"

namespace morvane {

std::optional<RememberedTime> RememberedTime::Read(const std::string& path) {
    const PackedFileDate packed = ReadFileDate(path);
    if (packed < 0) {
        return std::nullopt;
    }
    RememberedTime time;
    time.file_ = path;
    time.packed_ = packed;
    // The value goes local -> UTC -> local, the way every time the file system is given and gives
    // back travels; with the offset in force now both ways it is the unpacked value itself, so the
    // editors load exactly the time a reset writes.
    time.value_ = FileTimeToLocalDateTime(DateTimeToUtcFileTime(UnpackFileDate(packed)));
    return time;
}

} // namespace morvane
