#pragma once

// What may lie where Morvane expects a small text file of its own (POSIX): one table, so the
// settings file and Aldfaer.iniprogram meet the same inputs. Plus a way to run code under test in
// a child process, so that a hang or a crash fails one case instead of the whole test program.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace morvane::test {

struct BadInput {
    // What the reader is meant to make of it.
    enum class Expect {
        Unreadable, // no text at all: defaults, and the file is never written
        ReadsText,  // the `text` the case was made from is found in it
        ReadsNoKeys // read, but no key of `text` is found (bytes that are no INI text)
    };
    const char* name;
    Expect expect;
    // Puts the input at `path` (its folder exists), built from `text`, a small INI text; `limit` is
    // the reader's size limit. Gives a reason when the case cannot be made here, else empty.
    std::function<std::string(const std::string& path, const std::string& text, std::size_t limit)> make;
    // Root reads files whatever their mode: such a case runs as another user.
    bool needsOtherUser = false;
};
const std::vector<BadInput>& BadInputs();

// What the path names, to compare before and after: its lstat fields (type, mode, size, inode,
// times) and, for a regular file of up to 8 MiB, a hash of its bytes (short enough to print).
std::string Snapshot(const std::string& path);

struct ChildResult {
    bool timedOut = false;
    bool exitedNormally = false;
    std::string output; // what `f` returned
    std::string how;    // "exit 0", "signal 6", "threw", "timed out": for failure messages
};
// Runs `f` in a forked child (as `user` when given) and gives its result; the child is killed when
// it takes longer than `limit`.
ChildResult RunInChild(const std::function<std::string()>& f, std::chrono::milliseconds limit,
                       std::optional<uid_t> user = std::nullopt);

// The user a case that must not be root runs as; nothing when the tests do not run as root.
std::optional<uid_t> OtherUserIfRoot();

} // namespace morvane::test
