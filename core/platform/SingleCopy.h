#pragma once

// One copy of the program per user, and the announcement of a later start to it, without a lock
// file and without polling. POSIX: a local socket in the user's private folder (PrivateFolder.h),
// whose successful bind is the lock; a socket left by a copy that died is taken over. Windows: a
// mutex of the session is the lock, and a pipe that only this user can open carries the
// announcement. The running copy is woken by the system when a later start connects: the caller's
// event loop watches the handles this class names, and hands each one that became ready back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::platform {

// What an event loop waits on: a descriptor on POSIX, an event's HANDLE on Windows.
using WaitHandle = std::intptr_t;

// The caller's event loop, told which handles to wait on.
class HandleWatcher {
public:
    virtual ~HandleWatcher() = default;
    virtual void Watch(WaitHandle handle) = 0;
    // Always before the handle is closed.
    virtual void Unwatch(WaitHandle handle) = 0;
};

struct CopyClaim {
    bool first = false;
    // Why this copy runs without the check (no private folder); it is then first.
    std::string unchecked;
    // Why later starts cannot reach this first copy.
    std::string deaf;
};

class SingleCopy {
public:
    // `name` tells program and user apart, in characters that are safe in a file and pipe name. The
    // private folder is looked up here.
    SingleCopy(const std::string& name, HandleWatcher& watcher);
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // Where a later start reaches the first copy: a socket's path on POSIX, a pipe's name on
    // Windows; empty without a private folder.
    const std::string& Address() const;

    CopyClaim TryBecomeFirst();

    // Does what a watched handle became ready for, without blocking; returns the announcements it
    // completed, each the parameters of a later start.
    std::vector<std::vector<std::string>> Service(WaitHandle handle);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Hands the parameters to the copy at `address` and waits for its receipt; empty when it arrived,
// otherwise why not.
std::string Announce(const std::string& address, const std::vector<std::string>& parameters, int timeoutMs);

// The announcement on the wire: a count, then each parameter's length and bytes, the numbers as
// four bytes, least significant first. The running copy answers a whole one with kReceipt.
inline constexpr std::size_t kMaxAnnouncementBytes = 64 * 1024;
inline constexpr char kReceipt = '\x06';

std::string EncodeAnnouncement(const std::vector<std::string>& parameters);

enum class Decoded { Incomplete, Complete, Invalid };
// Invalid also for bytes beyond the announcement and for more than kMaxAnnouncementBytes.
Decoded DecodeAnnouncement(std::string_view bytes, std::vector<std::string>& parameters);

} // namespace morvane::platform
