#include "core/filetime/FileDate.h"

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

namespace {

// FAT's step, the coarsest of the file systems trees live on.
constexpr FileTime kCoarsestTimeStep = 2 * 10'000'000;

// The packed local time as UTC; false for a value that is no valid date.
bool UtcOfPacked(PackedFileDate packed, FileTime& utc) {
    // Unsigned halves: 2044..2107 have the top bit set and are written like any other year.
    const auto bits = static_cast<std::uint32_t>(packed);
    FileTime local = 0;
    return platform::DosDateTimeToFileTime(static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits),
                                           local) &&
           platform::LocalFileTimeToFileTime(local, utc);
}

TimeSet SetTreeTime(const std::string& path, FileTime utc, std::uint32_t extraNanoseconds,
                    const platform::FileStamp* unchangedSince, const TimeWriter& write) {
    // A missing file gives all ones, read-only bit included, and is refused here too.
    if ((platform::GetFileAttributes(path) & platform::kReadOnly) != 0) {
        return TimeSet::Failed;
    }
    const std::uint32_t code = write(path, utc, extraNanoseconds, unchangedSince);
    if (code == platform::kFileChangedError) {
        return TimeSet::FileChanged;
    }
    if (code != 0) {
        return TimeSet::Failed;
    }
    // A reset the file system ignored would otherwise be reported as done, and the tree would keep
    // the time Aldfaer gave it.
    platform::FindData entry;
    if (!platform::FindFile(path, entry)) {
        return TimeSet::Failed;
    }
    const FileTime kept = entry.lastWriteTime;
    const FileTime apart = kept > utc ? kept - utc : utc - kept;
    return apart < kCoarsestTimeStep ? TimeSet::Done : TimeSet::Failed;
}

} // namespace

std::uint32_t WriteFileDate(const std::string& path, PackedFileDate packed) {
    FileTime utc = 0;
    if (!UtcOfPacked(packed, utc)) {
        return platform::kInvalidParameterError; // no date the file system can take
    }
    return platform::SetLastWriteTime(path, utc);
}

TimeSet SetTreeFileDate(const std::string& path, PackedFileDate packed, const platform::FileStamp* unchangedSince,
                        const TimeWriter& write) {
    FileTime utc = 0;
    if (!UtcOfPacked(packed, utc)) {
        return TimeSet::Failed;
    }
    return SetTreeTime(path, utc, 0, unchangedSince, write);
}

TimeSet SetTreeFileTime(const std::string& path, const ExactFileTime& time, const platform::FileStamp* unchangedSince,
                        const TimeWriter& write) {
    return SetTreeTime(path, time.ticks, time.extraNanoseconds, unchangedSince, write);
}

} // namespace morvane
