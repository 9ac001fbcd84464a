// Files and folders by name on POSIX, with Windows' attribute bits made from what stat() and
// readdir() give: a leading dot hides, no write bit makes read-only.

#include "core/platform/Matching.h"
#include "core/platform/MountInfo.h"
#include "core/platform/Platform.h"
#include "core/platform/ReadLimits.h"
#include "core/platform/posix/PosixPaths.h"
#include "core/platform/posix/PosixTimes.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#include <vector>

namespace morvane::platform {

namespace {

// The last component of a path, ignoring trailing slashes.
std::string_view LastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "." and ".." name folders by reference; only a real dot-name hides an entry.
bool IsHiddenName(std::string_view name) {
    return !name.empty() && name[0] == '.' && name != "." && name != ".." && name != "/";
}

// The attributes a listing's entry type alone gives (read-only needs stat, and is not given); nothing
// where only stat can tell the kind: an unknown type, or a link, which is followed.
std::optional<std::uint32_t> AttributesFromType(unsigned char type, std::string_view name) {
    std::uint32_t attributes = IsHiddenName(name) ? std::uint32_t{kHidden} : 0U;
    switch (type) {
    case DT_DIR:
        return attributes | kDirectory;
    case DT_REG:
        return attributes | kArchive;
    case DT_UNKNOWN:
    case DT_LNK:
        return std::nullopt;
    default:
        return attributes;
    }
}

std::uint32_t AttributesFromStat(const struct stat& st, std::string_view name) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kDirectory;
    } else if (S_ISREG(st.st_mode)) {
        attributes |= kArchive;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        attributes |= kReadOnly;
    }
    if (IsHiddenName(name)) {
        attributes |= kHidden;
    }
    return attributes;
}

bool HasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

} // namespace

std::uint32_t GetFileAttributes(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return kInvalidAttributes;
    }
    return AttributesFromStat(st, LastComponent(path));
}

bool SetFileAttributes(const std::string& path, std::uint32_t attributes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    mode_t mode = st.st_mode & 07777;
    if ((attributes & kReadOnly) != 0) {
        mode &= ~kWriteBits;
    } else if ((mode & kWriteBits) == 0) {
        mode |= S_IWUSR;
    }
    // The other bits have no POSIX counterpart; an unchanged mode is left untouched.
    return mode == (st.st_mode & 07777) || chmod(path.c_str(), mode) == 0;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty()) {
        return false;
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    // Create each missing level from the top; an existing one (or a race with another creator) is fine.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct DirSearch::Impl {
    DIR* dir = nullptr;
    std::string namePattern;
    std::uint32_t mask = 0;
    FindDetail detail = FindDetail::Full;

    ~Impl() { CloseDir(); }

    void CloseDir() {
        if (dir != nullptr) {
            closedir(dir);
            dir = nullptr;
        }
    }

    // Fills `out` from one directory entry; false when the entry is to be skipped.
    bool Take(const struct dirent& entry, FindData& out) const {
        const std::string_view name(entry.d_name);
        if (!WildcardMatch(namePattern, name)) {
            return false;
        }
        const std::optional<std::uint32_t> fromType = AttributesFromType(entry.d_type, name);
        const bool kindKnown = fromType.has_value();
        std::uint32_t attributes = fromType.value_or(0U);
        // Filter before stat where the kind is known: skipped entries cost nothing more.
        if (kindKnown && !PassesFilter(attributes, mask)) {
            return false;
        }
        FileTime lastWrite = 0;
        if (!kindKnown || detail == FindDetail::Full) {
            struct stat st {};
            if (fstatat(dirfd(dir), entry.d_name, &st, 0) != 0) {
                return false; // a dangling link or an entry gone meanwhile
            }
            attributes = AttributesFromStat(st, name);
            if (!kindKnown && !PassesFilter(attributes, mask)) {
                return false;
            }
            if (detail == FindDetail::Full) {
                lastWrite = FileTimeFromTimespec(st.st_mtim);
            } else {
                attributes &= ~kReadOnly; // as KindsOnly promises nothing about it, give nothing
            }
        }
        out.name.assign(name);
        out.attributes = attributes;
        out.lastWriteTime = lastWrite;
        return true;
    }
};

DirSearch::DirSearch() : impl_(std::make_unique<Impl>()) {}

DirSearch::~DirSearch() = default;

bool DirSearch::First(const std::string& pattern, std::uint32_t attributeMask, FindData& out, FindDetail detail) {
    Impl& impl = *impl_;
    impl.CloseDir();
    const std::string_view namePattern = NameOf(pattern);
    if (namePattern.empty()) {
        return false;
    }
    impl.mask = attributeMask;
    impl.detail = detail;

    if (!HasWildcard(namePattern)) {
        // An exact name is looked up directly, as the OS spells it.
        struct stat st {};
        if (stat(pattern.c_str(), &st) != 0) {
            return false;
        }
        const std::uint32_t attributes = AttributesFromStat(st, namePattern);
        if (!PassesFilter(attributes, attributeMask)) {
            return false;
        }
        out.name.assign(namePattern);
        out.attributes = detail == FindDetail::Full ? attributes : attributes & ~kReadOnly;
        out.lastWriteTime = detail == FindDetail::Full ? FileTimeFromTimespec(st.st_mtim) : 0;
        return true;
    }

    impl.namePattern.assign(namePattern);
    impl.dir = opendir(FolderOf(pattern).c_str());
    if (impl.dir == nullptr) {
        return false;
    }
    return Next(out);
}

bool DirSearch::Next(FindData& out) {
    Impl& impl = *impl_;
    if (impl.dir == nullptr) {
        return false;
    }
    while (const struct dirent* entry = readdir(impl.dir)) {
        if (impl.Take(*entry, out)) {
            return true;
        }
    }
    impl.CloseDir();
    return false;
}

void DirSearch::Close() {
    impl_->CloseDir();
}

bool FindFile(const std::string& path, FindData& out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    const std::string_view name = LastComponent(path);
    out.name.assign(name);
    out.attributes = AttributesFromStat(st, name);
    out.lastWriteTime = FileTimeFromTimespec(st.st_mtim);
    out.lastWriteExtraNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec % 100);
    return true;
}

bool GetFolderId(const std::string& path, FolderId& out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    out.volume = static_cast<std::uint64_t>(st.st_dev);
    out.index = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

// On Linux the entries come straight from getdents64 into a buffer the reader keeps: fdopendir
// would check the handle again with three more calls per folder, and opendir allocates per folder.
struct FolderReader::Impl {
    int fd = -1;
    std::string name; // the name to open through a parent, with its terminating zero
    bool hasId = false;
    FolderId id;
#ifdef __linux__
    std::vector<char> buffer;
    std::size_t at = 0;
    std::size_t filled = 0;
    bool ended = false;

    const char* NextRecord(unsigned char& type) {
        if (at == filled) {
            if (ended) {
                return nullptr;
            }
            if (buffer.empty()) {
                buffer.resize(32 * 1024);
            }
            const long got = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
            if (got <= 0) {
                ended = true; // the end, or an error that ends the listing as readdir's would
                return nullptr;
            }
            at = 0;
            filled = static_cast<std::size_t>(got);
        }
        const auto* record = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
        at += record->d_reclen;
        type = record->d_type;
        return record->d_name;
    }
#else
    DIR* dir = nullptr;

    const char* NextRecord(unsigned char& type) {
        const struct dirent* entry = dir != nullptr ? readdir(dir) : nullptr;
        if (entry == nullptr) {
            return nullptr;
        }
        type = entry->d_type;
        return entry->d_name;
    }
#endif
};

FolderReader::FolderReader() : impl_(std::make_unique<Impl>()) {}

FolderReader::~FolderReader() {
    Close();
}

namespace {

// Kept folders hold a descriptor each; the walk keeps about one per level, and a tree deeper than
// this opens the rest by path.
constexpr int kMaxKeptFolders = 256;
std::atomic<int> g_keptFolders{0};

} // namespace

struct FolderReader::Handle {
    int fd = -1;
    explicit Handle(int f) : fd(f) {}
    ~Handle() {
        close(fd);
        g_keptFolders.fetch_sub(1, std::memory_order_relaxed);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

FolderReader::SharedHandle FolderReader::Keep() {
#ifdef __linux__
    Impl& impl = *impl_;
    if (impl.fd < 0) {
        return nullptr;
    }
    if (g_keptFolders.fetch_add(1, std::memory_order_relaxed) >= kMaxKeptFolders) {
        g_keptFolders.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    auto kept = std::make_shared<const Handle>(impl.fd);
    impl.fd = -1;
    return kept;
#else
    return nullptr; // the DIR owns the descriptor
#endif
}

bool FolderReader::Open(const std::string& folder, const SharedHandle& parent, std::string_view name) {
    Close();
    Impl& impl = *impl_;
    int fd = -1;
    // Through the parent only where the path would work too: a path the OS refuses as too long
    // stays refused.
    if (parent != nullptr && !name.empty() && folder.size() < PATH_MAX && name.find('/') == std::string_view::npos) {
        impl.name.assign(name);
        fd = openat(parent->fd, impl.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        // Not a folder, or not one this user may read: it may still have an identity, as stat() sees it.
        impl.hasId = GetFolderId(folder, impl.id);
        return false;
    }
    struct stat st {};
    impl.hasId = fstat(fd, &st) == 0;
    if (impl.hasId) {
        impl.id.volume = static_cast<std::uint64_t>(st.st_dev);
        impl.id.index = static_cast<std::uint64_t>(st.st_ino);
    }
    impl.fd = fd;
#ifdef __linux__
    impl.at = 0;
    impl.filled = 0;
    impl.ended = false;
#else
    impl.dir = fdopendir(fd);
    if (impl.dir == nullptr) {
        Close();
        return false;
    }
#endif
    return true;
}

bool FolderReader::Id(FolderId& out) const {
    if (impl_->hasId) {
        out = impl_->id;
    }
    return impl_->hasId;
}

bool FolderReader::Next(FindData& out) {
    Impl& impl = *impl_;
    if (impl.fd < 0) {
        return false;
    }
    unsigned char type = DT_UNKNOWN;
    while (const char* entryName = impl.NextRecord(type)) {
        const std::string_view name(entryName);
        std::uint32_t attributes = 0;
        if (const std::optional<std::uint32_t> fromType = AttributesFromType(type, name)) {
            attributes = *fromType;
        } else {
            struct stat st {};
            if (fstatat(impl.fd, entryName, &st, 0) != 0) {
                continue; // a dangling link or an entry gone meanwhile
            }
            attributes = AttributesFromStat(st, name) & ~kReadOnly;
        }
        out.name.assign(name);
        out.attributes = attributes;
        out.lastWriteTime = 0;
        return true;
    }
    return false;
}

void FolderReader::Close() {
    Impl& impl = *impl_;
#ifdef __linux__
    if (impl.fd >= 0) {
        close(impl.fd);
    }
#else
    if (impl.dir != nullptr) {
        closedir(impl.dir); // closes the handle too
    } else if (impl.fd >= 0) {
        close(impl.fd);
    }
    impl.dir = nullptr;
#endif
    impl.fd = -1;
    impl.hasId = false;
}

// st_dev of every folder on a mount is the device the mount table names for it.
std::vector<std::uint64_t> PseudoFileSystemVolumes() {
    std::string table;
    if (ReadWholeFile("/proc/self/mountinfo", table, kMaxMountTableBytes) != ReadResult::Ok) {
        return {};
    }
    std::vector<std::uint64_t> volumes;
    for (const MountEntry& mount : ParseMountInfo(table)) {
        if (IsPseudoFileSystem(mount.fsType)) {
            volumes.push_back(static_cast<std::uint64_t>(makedev(mount.major, mount.minor)));
        }
    }
    return volumes;
}

} // namespace morvane::platform
