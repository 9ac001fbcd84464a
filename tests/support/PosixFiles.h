#pragma once

// File modes and a stand-in for a full disk, for the tests that use POSIX calls.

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

} // namespace morvane::test
