#pragma once

// File modes and a stand-in for a full disk, for the tests that use POSIX calls.

#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>

namespace morvane::test {

// The permission bits of the file a path names (links followed); fails the test when there is none.
mode_t ModeOf(const std::string& path);

// Makes writes beyond `bytes` fail with EFBIG, the way a full disk fails a write, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// While it lives, the calling thread loses root's power to read and write files whatever their
// permission bits say (Linux capabilities DAC_OVERRIDE and DAC_READ_SEARCH), so a test run as root
// meets a file it may not read as any user would. Does nothing for other users, who have no such power.
class WithoutAccessOverride {
public:
    WithoutAccessOverride();
    ~WithoutAccessOverride();
    WithoutAccessOverride(const WithoutAccessOverride&) = delete;
    WithoutAccessOverride& operator=(const WithoutAccessOverride&) = delete;

private:
    bool dropped_ = false;
    std::uint32_t oldEffective_ = 0;
};

// Counts how often a file is written anew from construction on: each time another file is renamed
// onto it (a one-step replace) or it is closed after being written in place. Linux only (inotify).
class FileWriteCounter {
public:
    explicit FileWriteCounter(const std::string& path);
    ~FileWriteCounter();
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    // The writes seen so far.
    int count();

private:
    int fd_ = -1;
    std::string name_;
    int count_ = 0;
};

} // namespace morvane::test
