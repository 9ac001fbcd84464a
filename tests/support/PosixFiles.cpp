#include "tests/support/PosixFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <linux/capability.h>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace morvane::test {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Without this the write past the limit ends the test program instead of failing.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

namespace {
constexpr std::uint32_t kAccessOverrides = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;

// Changes the thread's effective capabilities (the first 32, which hold both overrides): `keep`
// masks them, `add` is then added. Gives what they were before, or nothing when that failed.
std::optional<std::uint32_t> ChangeEffective(std::uint32_t keep, std::uint32_t add) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return std::nullopt;
    }
    const std::uint32_t old = data[0].effective;
    data[0].effective = (old & keep) | add;
    if (syscall(SYS_capset, &header, data) != 0) {
        return std::nullopt;
    }
    return old;
}
} // namespace

WithoutAccessOverride::WithoutAccessOverride() {
    const std::optional<std::uint32_t> old = ChangeEffective(~kAccessOverrides, 0);
    EXPECT_TRUE(old) << "cannot drop the file access override";
    dropped_ = old.has_value();
    oldEffective_ = old.value_or(0);
}

WithoutAccessOverride::~WithoutAccessOverride() {
    if (dropped_) {
        ChangeEffective(~0u, oldEffective_ & kAccessOverrides);
    }
}

FileWriteCounter::FileWriteCounter(const std::string& path)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(path.substr(path.rfind('/') + 1)) {
    // The folder is watched, not the file: a replace puts a new file in the old one's place.
    const std::string folder = path.substr(0, path.rfind('/'));
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0) << folder;
}

FileWriteCounter::~FileWriteCounter() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

int FileWriteCounter::count() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            return count_;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name_ == event->name) {
                ++count_;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace morvane::test
