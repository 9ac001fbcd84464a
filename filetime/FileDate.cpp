#include "filetime/FileDate.h"

namespace morvane {

std::optional<FileTimes> ReadFileTimes(const std::string& path) {
    // Looked up without opening the file, so a tree that another program holds locked can still be
    // read; and by its literal name, so "Wie?.aldf" is never taken for "Wiea.aldf".
    platform::FindData entry;
    if (!platform::FindFile(path, entry) || (entry.attributes & platform::kDirectory) != 0) {
        return std::nullopt;
    }
    FileTime local = 0;
    std::uint16_t dosDate = 0;
    std::uint16_t dosTime = 0;
    if (!platform::FileTimeToLocalFileTime(entry.lastWriteTime, local) ||
        !platform::FileTimeToDosDateTime(local, dosDate, dosTime)) {
        return std::nullopt;
    }
    return FileTimes{static_cast<PackedFileDate>(static_cast<std::uint32_t>(dosDate) << 16 | dosTime),
                     ExactFileTime{entry.lastWriteTime, entry.lastWriteExtraNanoseconds}};
}

PackedFileDate ReadFileDate(const std::string& path) {
    const std::optional<FileTimes> times = ReadFileTimes(path);
    return times ? times->packed : -1;
}

std::uint32_t WriteFileDate(const std::string& path, PackedFileDate packed) {
    // Unsigned halves: 2044..2107 have the top bit set and are written like any other year.
    const auto bits = static_cast<std::uint32_t>(packed);
    FileTime local = 0;
    FileTime utc = 0;
    if (!platform::DosDateTimeToFileTime(static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits),
                                         local) ||
        !platform::LocalFileTimeToFileTime(local, utc)) {
        return platform::kInvalidParameterError; // no date the file system can take
    }
    return platform::SetLastWriteTime(path, utc);
}

bool SetTreeFileDate(const std::string& path, PackedFileDate packed) {
    // A missing file gives all ones, read-only bit included, and is refused here too.
    if ((platform::GetFileAttributes(path) & platform::kReadOnly) != 0) {
        return false;
    }
    return WriteFileDate(path, packed) == 0;
}

bool SetTreeFileTime(const std::string& path, const ExactFileTime& time) {
    if ((platform::GetFileAttributes(path) & platform::kReadOnly) != 0) {
        return false;
    }
    return platform::SetLastWriteTime(path, time.ticks, time.extraNanoseconds) == 0;
}

} // namespace morvane
