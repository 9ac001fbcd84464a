// One copy per user on POSIX: a local socket in the private folder. Binding it is the lock; a socket
// that refuses connections belongs to a copy that died and is taken over. A short flock on a guard
// file beside it keeps two copies that start together, or one that starts while another ends, from
// both taking the name. Nothing here is synced to disk.

#include "core/platform/PrivateFolder.h"
#include "core/platform/SingleCopy.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace morvane::platform {

namespace {

// Connections the running copy reads at the same time; a later one ends the oldest, so clients that
// never finish cannot pile up.
constexpr std::size_t kMaxConnections = 8;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// Holds an exclusive flock on `path` while it lives and removes the file when it ends, so that the
// folder holds nothing but the socket. A locker that finds the file gone or replaced after waiting
// tries again on the new one.
class Guard {
public:
    std::string Lock(const std::string& path) {
        for (;;) {
            Descriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (fd.get() < 0) {
                return path + ": " + ErrnoText(errno);
            }
            if (flock(fd.get(), LOCK_EX) != 0) {
                return path + ": " + ErrnoText(errno);
            }
            struct stat held {};
            struct stat named {};
            if (fstat(fd.get(), &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                fd_ = std::move(fd);
                path_ = path;
                return {};
            }
        }
    }
    ~Guard() {
        if (fd_.get() >= 0) {
            unlink(path_.c_str());
        }
    }

private:
    Descriptor fd_;
    std::string path_;
};

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string TooLong(const std::string& path) {
    return "the path " + path + " is longer than a local socket's path may be (" +
           std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) + " bytes)";
}

Descriptor NewSocket() {
    return Descriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// Only this user's own processes may announce; the folder keeps others out already.
bool FromThisUser(int fd) {
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
#else
    (void)fd;
    return true;
#endif
}

} // namespace

struct SingleCopy::State {
    struct Connection {
        Descriptor fd;
        std::string received;
    };

    explicit State(HandleWatcher& w) : watcher(w) {}

    void Drop(std::deque<Connection>::iterator it) {
        watcher.Unwatch(it->fd.get());
        connections.erase(it);
    }

    // Reads what the connection has; true when it is done with, whether whole, broken or garbage.
    bool Read(Connection& c, std::vector<std::vector<std::string>>& announcements) {
        char chunk[4096];
        bool ended = false;
        for (;;) {
            const ssize_t n = recv(c.fd.get(), chunk, sizeof chunk, 0);
            if (n > 0) {
                c.received.append(chunk, static_cast<std::size_t>(n));
                if (c.received.size() > kMaxAnnouncementBytes) {
                    return true;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        std::vector<std::string> parameters;
        switch (DecodeAnnouncement(c.received, parameters)) {
        case Decoded::Complete:
            // The receipt fits in the empty send buffer; a peer that is gone costs no SIGPIPE.
            send(c.fd.get(), &kReceipt, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            announcements.push_back(std::move(parameters));
            return true;
        case Decoded::Invalid:
            return true;
        case Decoded::Incomplete:
            return ended;
        }
        return true;
    }

    HandleWatcher& watcher;
    PrivateFolder folder;
    std::string address;
    Descriptor listening;
    // The socket file this copy bound, so that it removes no later copy's.
    dev_t device = 0;
    ino_t inode = 0;
    std::deque<Connection> connections;
};

SingleCopy::SingleCopy(const std::string& name, HandleWatcher& watcher) : state_(std::make_unique<State>(watcher)) {
    state_->folder = FindPrivateFolder("morvane");
    if (state_->folder.kind == PrivateFolderKind::Lasting) {
        state_->address = state_->folder.path + "/" + name;
    }
}

SingleCopy::~SingleCopy() {
    State& s = *state_;
    while (!s.connections.empty()) {
        s.Drop(s.connections.begin());
    }
    if (s.listening.get() < 0) {
        return;
    }
    s.watcher.Unwatch(s.listening.get());
    Guard guard;
    // Without the guard the socket is still removed; a copy starting this instant may then lose it.
    (void)guard.Lock(s.address + ".lock");
    struct stat st {};
    if (lstat(s.address.c_str(), &st) == 0 && st.st_dev == s.device && st.st_ino == s.inode) {
        unlink(s.address.c_str());
    }
    s.listening.Reset();
}

const std::string& SingleCopy::Address() const {
    return state_->address;
}

CopyClaim SingleCopy::TryBecomeFirst() {
    State& s = *state_;
    CopyClaim claim;
    claim.first = true;
    if (s.address.empty()) {
        claim.unchecked = s.folder.problem.empty() ? "no private folder" : s.folder.problem;
        return claim;
    }
    sockaddr_un address{};
    if (!MakeAddress(s.address, address)) {
        claim.deaf = TooLong(s.address);
        return claim;
    }
    Guard guard;
    if (std::string problem = guard.Lock(s.address + ".lock"); !problem.empty()) {
        claim.deaf = problem;
        return claim;
    }
    Descriptor fd = NewSocket();
    if (fd.get() < 0) {
        claim.deaf = ErrnoText(errno);
        return claim;
    }
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    // The second round follows the removal of a dead copy's socket.
    for (int round = 0; round < 2; ++round) {
        if (bind(fd.get(), raw, sizeof address) == 0) {
            struct stat st {};
            if (listen(fd.get(), 16) != 0 || lstat(s.address.c_str(), &st) != 0) {
                claim.deaf = ErrnoText(errno);
                unlink(s.address.c_str());
                return claim;
            }
            s.device = st.st_dev;
            s.inode = st.st_ino;
            s.listening = std::move(fd);
            s.watcher.Watch(s.listening.get());
            return claim;
        }
        if (errno != EADDRINUSE) {
            claim.deaf = ErrnoText(errno);
            return claim;
        }
        Descriptor probe = NewSocket();
        if (probe.get() < 0) {
            claim.deaf = ErrnoText(errno);
            return claim;
        }
        // A full backlog (EAGAIN) still means a copy that runs, only busy.
        if (connect(probe.get(), raw, sizeof address) == 0 || errno == EAGAIN || errno == EINPROGRESS) {
            claim.first = false;
            return claim;
        }
        if (errno != ECONNREFUSED) {
            claim.deaf = ErrnoText(errno);
            return claim;
        }
        struct stat st {};
        if (lstat(s.address.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            claim.deaf = s.address + " is a folder";
            return claim;
        }
        unlink(s.address.c_str());
    }
    claim.deaf = s.address + ": " + ErrnoText(EADDRINUSE);
    return claim;
}

std::vector<std::vector<std::string>> SingleCopy::Service(WaitHandle handle) {
    State& s = *state_;
    std::vector<std::vector<std::string>> announcements;
    if (s.listening.get() >= 0 && handle == s.listening.get()) {
        for (;;) {
            Descriptor fd(accept4(s.listening.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (fd.get() < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                break;
            }
            if (!FromThisUser(fd.get())) {
                continue;
            }
            State::Connection c{std::move(fd), {}};
            // Most later starts have written all by now.
            if (s.Read(c, announcements)) {
                continue;
            }
            if (s.connections.size() >= kMaxConnections) {
                s.Drop(s.connections.begin());
            }
            s.connections.push_back(std::move(c));
            s.watcher.Watch(s.connections.back().fd.get());
        }
        return announcements;
    }
    const auto it = std::find_if(s.connections.begin(), s.connections.end(),
                                 [handle](const State::Connection& c) { return c.fd.get() == handle; });
    if (it != s.connections.end() && s.Read(*it, announcements)) {
        s.Drop(it);
    }
    return announcements;
}

std::string Announce(const std::string& path, const std::vector<std::string>& parameters, int timeoutMs) {
    if (path.empty()) {
        return "no private folder";
    }
    sockaddr_un address{};
    if (!MakeAddress(path, address)) {
        return TooLong(path);
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&] {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    // Waits until the descriptor is ready for `events`, or the time is up.
    const auto await = [&](int fd, short events) {
        pollfd p{fd, events, 0};
        for (;;) {
            const int n = poll(&p, 1, left());
            if (n >= 0 || errno != EINTR) {
                return n > 0;
            }
        }
    };
    std::string failure;
    Descriptor fd;
    // The running copy may be busy (a full backlog) or gone a moment ago: try until the time is up.
    for (;;) {
        fd = NewSocket();
        if (fd.get() < 0) {
            return ErrnoText(errno);
        }
        if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
        failure = ErrnoText(errno);
        if (errno != EAGAIN && errno != ECONNREFUSED && errno != ENOENT && errno != EINTR) {
            return failure;
        }
        if (left() == 0) {
            return failure;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, left())));
    }
    const std::string message = EncodeAnnouncement(parameters);
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n = send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!await(fd.get(), POLLOUT)) {
                return "no room to write within " + std::to_string(timeoutMs) + " ms";
            }
        } else {
            return ErrnoText(errno);
        }
    }
    for (;;) {
        char receipt = 0;
        const ssize_t n = recv(fd.get(), &receipt, 1, 0);
        if (n == 1) {
            return receipt == kReceipt ? std::string() : "an unknown answer";
        }
        if (n == 0) {
            return "the running copy hung up without a receipt";
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return ErrnoText(errno);
        }
        if (!await(fd.get(), POLLIN)) {
            return "no receipt within " + std::to_string(timeoutMs) + " ms";
        }
    }
}

} // namespace morvane::platform
