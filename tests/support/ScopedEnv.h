#pragma once

// An environment variable set or unset for the life of an object, the old value put back after.

#include <cstdlib>
#include <optional>
#include <string>

namespace morvane::test {

// Sets the variable for this process as the C library's getenv sees it (on Windows also as
// GetEnvironmentVariable sees it); a null value unsets it.
void SetEnv(const char* name, const char* value);

class ScopedEnv {
public:
    // A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        SetEnv(name, value);
    }
    ~ScopedEnv() { SetEnv(name_.c_str(), old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace morvane::test
