#pragma once

// The working folder changed for the life of an object, the old one put back after.

#include <filesystem>
#include <string>
#include <system_error>

namespace morvane::test {

class ScopedCwd {
public:
    // Throws std::filesystem::filesystem_error when the folder cannot be entered.
    explicit ScopedCwd(const std::string& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCwd() {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path old_;
};

} // namespace morvane::test
