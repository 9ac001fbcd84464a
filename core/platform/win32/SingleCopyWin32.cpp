// One copy per user on Windows: a mutex in the session's own namespace is the lock (a copy that
// died leaves it abandoned, which the next one simply takes), and a named pipe carries the
// announcement. Both names hold the user's SID, and both objects admit this user alone; the first
// pipe instance is made with FILE_FLAG_FIRST_PIPE_INSTANCE, so nobody can have slipped one in
// before. Every pipe operation is overlapped, with an event the caller's event loop watches.

#include "core/platform/PrivateFolder.h"
#include "core/platform/SingleCopy.h"
#include "core/platform/win32/Win32Common.h"

#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

namespace morvane::platform {

namespace {

// Connections the running copy reads at the same time; a later one ends the oldest, so clients that
// never finish cannot pile up.
constexpr std::size_t kMaxConnections = 8;
constexpr DWORD kBufferSize = 4096;
const char kReceiptByte = kReceipt;

// The names this process holds the lock of.
std::mutex gHeldMutex;
std::set<std::wstring> gHeld;

std::string ErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result = length > 0 ? Utf8(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
        result.pop_back();
    }
    return result + " (" + std::to_string(error) + ")";
}

// The user's SID as text; empty when the token cannot tell.
std::wstring UserSid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        return {};
    }
    Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    wchar_t* text = nullptr;
    if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size) ||
        !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return {};
    }
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

// One end of the pipe in the running copy, with its own event and overlapped operation.
struct Instance {
    enum class Step { Connecting, Reading, Answering, Draining };

    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED overlapped{};
    Step step = Step::Connecting;
    // An operation is under way and holds `overlapped` and `chunk`.
    bool pending = false;
    std::string received;
    char chunk[kBufferSize];
};

} // namespace

struct SingleCopy::State {
    explicit State(HandleWatcher& w) : watcher(w) {}

    ~State() {
        for (auto& c : connections) {
            Close(*c);
        }
        if (listening) {
            Close(*listening);
        }
        if (mutex != nullptr) {
            if (owned) {
                std::lock_guard<std::mutex> lock(gHeldMutex);
                gHeld.erase(mutexName);
                ReleaseMutex(mutex);
            }
            CloseHandle(mutex);
        }
        LocalFree(descriptor);
    }

    void Close(Instance& i) {
        watcher.Unwatch(reinterpret_cast<WaitHandle>(i.event));
        if (i.pending) {
            DWORD n = 0;
            CancelIoEx(i.pipe, &i.overlapped);
            GetOverlappedResult(i.pipe, &i.overlapped, &n, TRUE);
        }
        CloseHandle(i.pipe);
        CloseHandle(i.event);
    }

    // A new instance waiting for a later start; empty, with `problem` set, when none could be made.
    std::unique_ptr<Instance> Listen(bool first, std::string& problem) {
        auto i = std::make_unique<Instance>();
        i->pipe = CreateNamedPipeW(
            pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, PIPE_UNLIMITED_INSTANCES,
            kBufferSize, kBufferSize, 0, &attributes);
        if (i->pipe == INVALID_HANDLE_VALUE) {
            problem = ErrorText(GetLastError());
            return nullptr;
        }
        i->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (i->event == nullptr) {
            problem = ErrorText(GetLastError());
            CloseHandle(i->pipe);
            return nullptr;
        }
        watcher.Watch(reinterpret_cast<WaitHandle>(i->event));
        for (;;) {
            i->overlapped = OVERLAPPED{};
            i->overlapped.hEvent = i->event;
            ConnectNamedPipe(i->pipe, &i->overlapped);
            const DWORD error = GetLastError();
            if (error == ERROR_IO_PENDING) {
                i->pending = true;
                return i;
            }
            if (error == ERROR_PIPE_CONNECTED) {
                // Connected between the two calls: nothing sets the event then.
                SetEvent(i->event);
                return i;
            }
            if (error != ERROR_NO_DATA) {
                problem = ErrorText(error);
                Close(*i);
                return nullptr;
            }
            // A client that came and went already.
            DisconnectNamedPipe(i->pipe);
        }
    }

    // Starts the operation of the instance's step; false when the instance is done with.
    bool Start(Instance& i) {
        i.overlapped = OVERLAPPED{};
        i.overlapped.hEvent = i.event;
        BOOL ok = FALSE;
        switch (i.step) {
        case Instance::Step::Reading:
            ok = ReadFile(i.pipe, i.chunk, kBufferSize, nullptr, &i.overlapped);
            break;
        case Instance::Step::Answering:
            ok = WriteFile(i.pipe, &kReceiptByte, 1, nullptr, &i.overlapped);
            break;
        case Instance::Step::Draining:
            // Ends when the later start hangs up, after it has read the receipt.
            ok = ReadFile(i.pipe, i.chunk, 1, nullptr, &i.overlapped);
            break;
        case Instance::Step::Connecting:
            return false;
        }
        // Finished at once or not, the event is set when it is over.
        i.pending = ok || GetLastError() == ERROR_IO_PENDING;
        return i.pending;
    }

    // What an ended operation means for the connection; false when it is done with.
    bool Advance(Instance& i, std::vector<std::vector<std::string>>& announcements) {
        DWORD n = 0;
        if (!GetOverlappedResult(i.pipe, &i.overlapped, &n, FALSE)) {
            if (GetLastError() == ERROR_IO_INCOMPLETE) {
                return true;
            }
            i.pending = false;
            return false;
        }
        i.pending = false;
        switch (i.step) {
        case Instance::Step::Reading: {
            i.received.append(i.chunk, n);
            std::vector<std::string> parameters;
            switch (DecodeAnnouncement(i.received, parameters)) {
            case Decoded::Complete:
                announcements.push_back(std::move(parameters));
                i.step = Instance::Step::Answering;
                break;
            case Decoded::Invalid:
                return false;
            case Decoded::Incomplete:
                break;
            }
            break;
        }
        case Instance::Step::Answering:
            i.step = Instance::Step::Draining;
            break;
        case Instance::Step::Draining:
        case Instance::Step::Connecting:
            return false;
        }
        return Start(i);
    }

    HandleWatcher& watcher;
    std::wstring pipeName;
    std::wstring mutexName;
    std::string address;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{};
    HANDLE mutex = nullptr;
    bool owned = false;
    std::unique_ptr<Instance> listening;
    std::deque<std::unique_ptr<Instance>> connections;
};

SingleCopy::SingleCopy(const std::string& name, HandleWatcher& watcher) : state_(std::make_unique<State>(watcher)) {
    State& s = *state_;
    const std::wstring sid = UserSid();
    DWORD session = 0;
    if (sid.empty() || !ProcessIdToSessionId(GetCurrentProcessId(), &session) ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorW((L"D:P(A;;GA;;;" + sid + L")").c_str(), SDDL_REVISION_1,
                                                              &s.descriptor, nullptr)) {
        return;
    }
    s.attributes.nLength = sizeof s.attributes;
    s.attributes.lpSecurityDescriptor = s.descriptor;
    s.attributes.bInheritHandle = FALSE;
    const std::wstring id = Wide(name) + L"-" + sid;
    s.mutexName = L"Local\\" + id;
    s.pipeName = L"\\\\.\\pipe\\" + id + L"-" + std::to_wstring(session);
    s.address = Utf8(s.pipeName);
}

SingleCopy::~SingleCopy() = default;

const std::string& SingleCopy::Address() const {
    return state_->address;
}

CopyClaim SingleCopy::TryBecomeFirst() {
    State& s = *state_;
    CopyClaim claim;
    claim.first = true;
    if (s.address.empty()) {
        claim.unchecked = "the user's SID or session is unknown: " + ErrorText(GetLastError());
        return claim;
    }
    s.mutex = CreateMutexW(&s.attributes, FALSE, s.mutexName.c_str());
    if (s.mutex == nullptr) {
        // Only another user's mutex under this name refuses access.
        claim.unchecked = Utf8(s.mutexName) + ": " + ErrorText(GetLastError());
        return claim;
    }
    // A mutex lets its owning thread in again: a second claim in this process is told apart here.
    std::lock_guard<std::mutex> lock(gHeldMutex);
    const DWORD waited = WaitForSingleObject(s.mutex, 0);
    if ((waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) || !gHeld.insert(s.mutexName).second) {
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            ReleaseMutex(s.mutex);
        }
        claim.first = false;
        return claim;
    }
    s.owned = true;
    s.listening = s.Listen(true, claim.deaf);
    return claim;
}

std::vector<std::vector<std::string>> SingleCopy::Service(WaitHandle handle) {
    State& s = *state_;
    std::vector<std::vector<std::string>> announcements;
    const auto event = reinterpret_cast<HANDLE>(handle);
    if (s.listening && s.listening->event == event) {
        Instance& i = *s.listening;
        DWORD n = 0;
        if (i.pending && !GetOverlappedResult(i.pipe, &i.overlapped, &n, FALSE)) {
            if (GetLastError() == ERROR_IO_INCOMPLETE) {
                return announcements;
            }
            // The client left before it was seen: wait for the next one on a new instance.
            i.pending = false;
            s.Close(i);
            std::string problem;
            s.listening = s.Listen(false, problem);
            return announcements;
        }
        i.pending = false;
        std::unique_ptr<Instance> connected = std::move(s.listening);
        std::string problem;
        // Without a new instance later starts find none, as when the first copy could not listen.
        s.listening = s.Listen(false, problem);
        connected->step = Instance::Step::Reading;
        if (!s.Start(*connected)) {
            s.Close(*connected);
            return announcements;
        }
        if (s.connections.size() >= kMaxConnections) {
            s.Close(*s.connections.front());
            s.connections.pop_front();
        }
        s.connections.push_back(std::move(connected));
        return announcements;
    }
    const auto it = std::find_if(s.connections.begin(), s.connections.end(),
                                 [event](const std::unique_ptr<Instance>& c) { return c->event == event; });
    if (it != s.connections.end() && !s.Advance(**it, announcements)) {
        s.Close(**it);
        s.connections.erase(it);
    }
    return announcements;
}

std::string Announce(const std::string& address, const std::vector<std::string>& parameters, int timeoutMs) {
    if (address.empty()) {
        return "the user's SID or session is unknown";
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&] {
        return static_cast<DWORD>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    const std::wstring name = Wide(address);
    std::string failure;
    HANDLE raw = INVALID_HANDLE_VALUE;
    // The running copy may be busy with other starts (every instance taken): try until the time is
    // up. The running copy may not act as this user on the pipe.
    for (;;) {
        raw = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (raw != INVALID_HANDLE_VALUE) {
            break;
        }
        const DWORD error = GetLastError();
        failure = ErrorText(error);
        if ((error != ERROR_PIPE_BUSY && error != ERROR_FILE_NOT_FOUND) || left() == 0) {
            return failure;
        }
        if (error == ERROR_PIPE_BUSY) {
            WaitNamedPipeW(name.c_str(), std::min<DWORD>(left(), 100));
        } else {
            Sleep(std::min<DWORD>(left(), 50));
        }
    }
    Handle pipe(raw);
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (event.Get() == nullptr) {
        return ErrorText(GetLastError());
    }
    // One overlapped operation, waited for until the time is up; the bytes it moved, or -1.
    OVERLAPPED overlapped{};
    const auto finish = [&](BOOL started, std::string& problem) -> long long {
        if (!started && GetLastError() != ERROR_IO_PENDING) {
            problem = ErrorText(GetLastError());
            return -1;
        }
        DWORD n = 0;
        if (WaitForSingleObject(event.Get(), left()) != WAIT_OBJECT_0) {
            CancelIoEx(pipe.Get(), &overlapped);
            GetOverlappedResult(pipe.Get(), &overlapped, &n, TRUE);
            problem = "no answer within " + std::to_string(timeoutMs) + " ms";
            return -1;
        }
        if (!GetOverlappedResult(pipe.Get(), &overlapped, &n, FALSE)) {
            problem = ErrorText(GetLastError());
            return -1;
        }
        return n;
    };
    const std::string message = EncodeAnnouncement(parameters);
    overlapped.hEvent = event.Get();
    std::string problem;
    const long long written = finish(
        WriteFile(pipe.Get(), message.data(), static_cast<DWORD>(message.size()), nullptr, &overlapped), problem);
    if (written < 0) {
        return problem;
    }
    if (static_cast<std::size_t>(written) != message.size()) {
        return "only part of the announcement was written";
    }
    char receipt = 0;
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event.Get();
    const long long read = finish(ReadFile(pipe.Get(), &receipt, 1, nullptr, &overlapped), problem);
    if (read < 0) {
        return problem;
    }
    return read == 1 && receipt == kReceipt ? std::string() : "an unknown answer";
}

} // namespace morvane::platform
