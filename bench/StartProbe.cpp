// Starts a windowed program on the X server of $DISPLAY and measures, from the outside, what a user
// waits for and what the machine pays:
//   map_ms     from the fork to the program's first top-level window being mapped
//   rss_kib    the program's peak resident memory (wait4's ru_maxrss)
//   exit_ms    from the close request (WM_DELETE_WINDOW, as the close box sends it) to the program's end
//   wakeups    with --idle SECONDS: how often its threads woke (voluntary and forced context switches)
//              while it sat idle that long, nobody touching it
// Prints one line of "name=value" pairs. Usage:
//   start_probe [--settle MS] [--idle SECONDS] -- PROGRAM [ARGUMENTS...]

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long WindowPid(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (format == 32 && count == 1) {
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return pid;
}

// Context switches of every thread of the process so far: each one is a thread that went to sleep
// and woke again, or was put aside.
long long ContextSwitches(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return -1;
    }
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::atoll(line.c_str() + line.find(':') + 1);
            }
        }
    }
    closedir(dir);
    return total;
}

[[noreturn]] void Fail(const char* what, pid_t child) {
    std::fprintf(stderr, "start_probe: %s\n", what);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    int settleMs = 500;
    int idleSeconds = 0;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--settle" && first + 1 < argc) {
            settleMs = std::atoi(argv[++first]);
        } else if (arg == "--idle" && first + 1 < argc) {
            idleSeconds = std::atoi(argv[++first]);
        } else if (arg == "--") {
            ++first;
            break;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fputs("usage: start_probe [--settle MS] [--idle SECONDS] -- PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        Fail("cannot open the display", 0);
    }
    const Window root = DefaultRootWindow(display);
    // Without a window manager a top-level window is mapped as a child of the root; with one, the
    // frame is, and the client's own map is reported to the frame. Bare Xvfb is what this measures.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point started = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        Fail("fork failed", 0);
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::perror("start_probe: exec");
        _exit(127);
    }

    Window window = None;
    double mapMs = 0;
    while (window == None) {
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            if (poll(&fd, 1, 20000) <= 0) {
                Fail("no window was mapped within 20 s", child);
            }
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect &&
            WindowPid(display, event.xmap.window) == child) {
            window = event.xmap.window;
            mapMs = MsSince(started);
        }
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    long long wakeups = -1;
    if (idleSeconds > 0) {
        const long long before = ContextSwitches(child);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        wakeups = ContextSwitches(child) - before;
    }

    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    const Clock::time_point closing = Clock::now();
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        Fail("wait4 failed", child);
    }
    const double exitMs = MsSince(closing);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("the program did not end normally", 0);
    }
    std::printf("map_ms=%.2f rss_kib=%ld exit_ms=%.2f", mapMs, usage.ru_maxrss, exitMs);
    if (idleSeconds > 0) {
        std::printf(" wakeups=%lld per_minute=%.1f", wakeups, wakeups * 60.0 / idleSeconds);
    }
    std::printf("\n");
    XCloseDisplay(display);
    return 0;
}
