#include "tests/support/PosixFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <linux/capability.h>
#include <optional>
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

} // namespace morvane::test