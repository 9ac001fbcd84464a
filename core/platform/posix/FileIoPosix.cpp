// Whole-file read and one-step replace on POSIX, with an in-place save where no file can be put beside the target.

#include "core/platform/Platform.h"
#include "core/platform/posix/PosixPaths.h"
#include "core/platform/posix/PosixTimes.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvane::platform {

namespace {

// Follows symbolic links to the file they name, so a save replaces that file and keeps the link.
// A dangling link gives the path it points to, which the save then creates.
bool ResolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return false; // a loop of links
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Temporary files are named "." + the target's name (at most 200 bytes, to stay within NAME_MAX)
// + ".tmp" + 1 to 8 digits; nothing else beside the target is ever taken for one.
std::string TempStem(const std::string& target) {
    return "." + std::string(NameOf(target).substr(0, 200)) + ".tmp";
}

bool IsTempName(std::string_view name, std::string_view stem) {
    if (!name.starts_with(stem)) {
        return false;
    }
    const std::string_view digits = name.substr(stem.size());
    return !digits.empty() && digits.size() <= 8 && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Creates a new file next to `target` with a name no one else uses; -1 when that is not possible.
// The file is locked for as long as it is open, which tells a running save from a dead one's leftover.
int CreateTempBeside(const std::string& target, mode_t mode, std::string& tempPath) {
    const std::string stem = TempStem(target);
    const std::string folder = FolderOf(target);
    auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (static_cast<unsigned long long>(getpid()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        tempPath = folder + "/" + stem + std::to_string(seed >> 40);
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            static_cast<void>(flock(fd, LOCK_EX | LOCK_NB)); // a fresh name: nobody else holds it
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Removes the temporary files of saves that were killed before they could clean up (they stay
// beside the target for good otherwise). A file whose lock can be taken has no live save behind
// it; one that is still locked belongs to a save running now and is left alone.
void RemoveStaleTemps(const std::string& target) {
    DIR* dir = opendir(FolderOf(target).c_str());
    if (dir == nullptr) {
        return;
    }
    const std::string stem = TempStem(target);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (IsTempName(entry->d_name, stem)) {
            names.emplace_back(entry->d_name);
        }
    }
    for (const std::string& name : names) {
        const int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(dir), name.c_str(), 0);
        }
        close(fd);
    }
    closedir(dir);
}

// Errors that say the folder takes no new file (no write permission, an immutable folder, a
// read-only mount with the file itself mounted writable), as opposed to a full disk or a missing
// folder, where the old file is better kept as it is.
bool FolderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Rewrites an existing file through the file itself, for when no file can be put beside it. Room
// for a longer content is claimed first, so a full disk fails before any old byte is overwritten.
bool WriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    const auto size = static_cast<off_t>(bytes.size());
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && size > st.st_size && posix_fallocate(fd, 0, size) != 0) {
        const bool restored = ftruncate(fd, st.st_size) == 0; // drop whatever part was claimed
        static_cast<void>(restored);
        ok = false;
    }
    ok = ok && WriteAll(fd, bytes) && ftruncate(fd, size) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Opens a regular file for reading and gives its status in `st`; -1, and in `failure` whether the
// file is missing, when it cannot be opened or is anything else. O_NONBLOCK keeps a pipe in the
// file's place from hanging the open; a device such as /dev/zero, which never ends, is refused too.
int OpenRegularFileForReading(const std::string& path, struct stat& st, ReadResult& failure) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        failure = errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        failure = ReadResult::Failed;
        return -1;
    }
    return fd;
}

} // namespace

ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    struct stat st {};
    ReadResult failure = ReadResult::Failed;
    const int fd = OpenRegularFileForReading(path, st, failure);
    if (fd < 0) {
        return failure;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        close(fd);
        return ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    try {
        // The size may change while reading (and /proc files give 0): the loop, not st_size, decides.
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[64 * 1024];
        for (;;) {
            // One byte beyond the limit is enough to know the file is too large.
            const std::size_t left = maxBytes - bytes.size();
            const std::size_t want = left >= sizeof buffer ? sizeof buffer : left + 1;
            const ssize_t n = read(fd, buffer, want);
            if (n == 0) {
                break;
            }
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                result = ReadResult::Failed;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > maxBytes) {
                result = ReadResult::Failed;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        result = ReadResult::Failed;
    } catch (const std::length_error&) {
        result = ReadResult::Failed;
    }
    close(fd);
    if (result != ReadResult::Ok) {
        bytes.clear();
        bytes.shrink_to_fit();
    }
    return result;
}

ReadResult ReadFileInBlocks(const std::string& path, const std::function<bool(std::string_view block)>& consume,
                            ReadingStamps* stamps) {
    struct stat st {};
    ReadResult failure = ReadResult::Failed;
    const int fd = OpenRegularFileForReading(path, st, failure);
    if (fd < 0) {
        return failure;
    }
    // From the descriptor, not the path: the stamps must be of the file that was read.
    const FileStamp before = StampFromStat(st);
    // Read once, front to back: the kernel may read ahead and need not keep the pages.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Large enough that a call per block costs nothing, small enough to stay in the processor's cache.
    constexpr std::size_t kBlockBytes = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlockBytes]);
    ReadResult result = buffer ? ReadResult::Ok : ReadResult::Failed;
    while (result == ReadResult::Ok) {
        const ssize_t n = read(fd, buffer.get(), kBlockBytes);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno != EINTR) {
                result = ReadResult::Failed;
            }
            continue;
        }
        if (!consume(std::string_view(buffer.get(), static_cast<std::size_t>(n)))) {
            result = ReadResult::Failed;
        }
    }
    if (result == ReadResult::Ok && stamps != nullptr) {
        if (fstat(fd, &st) == 0) {
            *stamps = ReadingStamps{before, StampFromStat(st)};
        } else {
            result = ReadResult::Failed;
        }
    }
    close(fd);
    return result;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
    std::string target = path;
    if (target.empty() || target.back() == '/' || !ResolveLinks(target)) {
        return false;
    }

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return false; // never put a file in place of a folder, device or pipe
    }

    RemoveStaleTemps(target);
    // A new file gets the usual 0666 less the umask from open(); an existing one keeps its bits.
    std::string tempPath;
    const int fd = CreateTempBeside(target, exists ? S_IRUSR | S_IWUSR : 0666, tempPath);
    if (fd < 0) {
        // A writable file in a folder that takes no new files is still saved, though not in one step.
        return exists && FolderRefusesNewFiles(errno) && WriteInPlace(target, bytes);
    }
    bool ok = true;
    if (exists) {
        // As root the new file would otherwise belong to root; best effort only.
        const bool owned = fchown(fd, old.st_uid, old.st_gid) == 0;
        static_cast<void>(owned);
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

} // namespace morvane::platform
