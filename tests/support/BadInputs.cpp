/*
 * Supplies a table of inputs that are hard or impossible to read, each with a maker that puts it
 * at a given path and the outcome a reader should have. A maker returns an empty string when the
 * input is in place and a reason otherwise. Snapshot, taken before and after, tells whether a path
 * was changed. RunInChild runs the work in a forked process under a time limit, so that a hang or
 * crash there does not take the test program with it. OtherUserIfRoot gives a user for cases where
 * root's rights would hide the effect of permissions.
 */
#include "tests/support/BadInputs.h"

#include "tests/support/Files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::test {

namespace {

using Expect = BadInput::Expect;

// "/a/b.ini" gives "/a"; a path without a slash comes back whole.
std::string Folder(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// Holds for ASCII alone, where the high byte is zero: "A" becomes FF FE 41 00.
std::string Utf16LEWithBom(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string Write(const std::string& path, const std::string& bytes) {
    WriteBytes(path, bytes);
    return {};
}

// Call it straight after the failing call, before anything else can set errno.
std::string Failed(const char* what) {
    return std::string(what) + " failed: errno " + std::to_string(errno);
}

} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid.
const std::vector<BadInput>& BadInputs() {
    static const std::vector<BadInput> inputs = {
        {"sparse 1 GiB, far past the limit", Expect::Unreadable,
         [](const std::string& path, const std::string& text, std::size_t limit) {
             WriteBytes(path, text);
             // At least 1 GiB, or one byte past a larger limit. truncate extends the file with a
             // hole, so it takes hardly any disk space.
             const off_t size = std::max<off_t>(off_t{1} << 30, static_cast<off_t>(limit) + 1);
             return truncate(path.c_str(), size) == 0 ? std::string() : Failed("truncate");
         }},
        {"one byte past the limit", Expect::Unreadable,
         [](const std::string& path, const std::string& text, std::size_t limit) {
             // The text must not be longer than the limit, or the unsigned subtraction wraps. With
             // a limit of 100 and 20 bytes of text, 81 semicolons make 101 bytes.
             return Write(path, text + std::string(limit + 1 - text.size(), ';'));
         }},
        {"exactly at the limit", Expect::ReadsText,
         [](const std::string& path, const std::string& text, std::size_t limit) {
             return Write(path, text + std::string(limit - text.size(), ';'));
         }},
        {"random bytes", Expect::ReadsNoKeys,
         [](const std::string& path, const std::string&, std::size_t) {
             // A fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(20240611);
             std::string bytes(64 * 1024, '\0');
             for (char& c : bytes) {
                 c = static_cast<char>(random() & 0xFF);
             }
             return Write(path, bytes);
         }},
        {"UTF-16 with BOM", Expect::ReadsText,
         [](const std::string& path, const std::string& text, std::size_t) {
             return Write(path, Utf16LEWithBom(text));
         }},
        {"NUL bytes", Expect::ReadsText,
         [](const std::string& path, const std::string& text, std::size_t) {
             using namespace std::string_literals;
             // The s suffixes keep the NULs, which would otherwise end the literals early.
             return Write(path, "\0\0"s + text + "a\0b=c\0\r\n\0"s);
         }},
        {"one line of 1 MB", Expect::ReadsText,
         [](const std::string& path, const std::string& text, std::size_t) {
             return Write(path, text + "Long=" + std::string(1'000'000, 'x'));
         }},
        {"a folder", Expect::Unreadable,
         [](const std::string& path, const std::string&, std::size_t) {
             return mkdir(path.c_str(), 0755) == 0 ? std::string() : Failed("mkdir");
         }},
        {"a FIFO", Expect::Unreadable,
         [](const std::string& path, const std::string&, std::size_t) {
             return mkfifo(path.c_str(), 0644) == 0 ? std::string() : Failed("mkfifo");
         }},
        {"a link to itself", Expect::Unreadable,
         [](const std::string& path, const std::string&, std::size_t) {
             return symlink(path.c_str(), path.c_str()) == 0 ? std::string() : Failed("symlink");
         }},
        {"a link to /dev/zero", Expect::Unreadable,
         [](const std::string& path, const std::string&, std::size_t) {
             // The device never reports an end, so a reader that waits for one before checking the
             // size would go on forever.
             return symlink("/dev/zero", path.c_str()) == 0 ? std::string() : Failed("symlink");
         }},
        {"no read permission", Expect::Unreadable,
         [](const std::string& path, const std::string& text, std::size_t) {
             WriteBytes(path, text);
             if (chmod(path.c_str(), 0) != 0) {
                 return Failed("chmod");
             }
             // The other user gets the folder, so a save that ignored the failed read could replace the file.
             if (const auto user = OtherUserIfRoot(); user && chown(Folder(path).c_str(), *user, *user) != 0) {
                 return Failed("chown");
             }
             return std::string();
         },
         true},
    };
    return inputs;
}

// lstat describes a link itself rather than its target. The inode shows a replacement even by
// equal content; access time is left out because mere reading can change it.
std::string Snapshot(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return "missing";
    }
    std::string s = "mode " + std::to_string(st.st_mode) + " size " + std::to_string(st.st_size) + " inode " +
                    std::to_string(st.st_ino) + " blocks " + std::to_string(st.st_blocks) + " mtime " +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " uid " +
                    std::to_string(st.st_uid);
    // Other file types are not opened, as a FIFO would block, and files above 8 MiB, such as the
    // sparse one, are not read through.
    if (S_ISREG(st.st_mode) && st.st_size <= (off_t{8} << 20)) {
        s += " bytes hashed " + std::to_string(std::hash<std::string>{}(ReadBytes(path)));
    }
    return s;
}

// Output is read while the child runs: a pipe holds a limited amount, so waiting for the exit
// first could leave both sides stuck.
ChildResult RunInChild(const std::function<std::string()>& f, std::chrono::milliseconds limit,
                       std::optional<uid_t> user) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.how = "no pipe";
        return result;
    }
    const pid_t child = fork();
    if (child < 0) {
        result.how = "no fork";
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (child == 0) {
        close(fds[0]);
        // The group goes first, since after setuid the process no longer has the right to change
        // it.
        if (user && (setgid(*user) != 0 || setuid(*user) != 0)) {
            _exit(3);
        }
        std::string out;
        try {
            out = f();
        } catch (...) {
            _exit(5); // never back into the test program's own run
        }
        std::size_t done = 0;
        while (done < out.size()) {
            // write may take part of the data, so the loop goes on from what is done.
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) {
                _exit(4);
            }
            done += static_cast<std::size_t>(n);
        }
        // _exit skips the exit handlers and stream buffers that the fork copied from the test
        // program.
        _exit(0);
    }
    // While the parent holds a write end itself, read would never report the end of the output.
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        // Worked out anew each round, so output in small pieces or an interrupted poll does not
        // extend the limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            // Zero means the time ran out; a negative value is an error of poll itself.
            result.timedOut = ready == 0;
            break;
        }
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break; // the child closed its end: it is done
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (result.timedOut) {
        // Must come before waitpid, which would otherwise wait for a hung child without end.
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (result.timedOut) {
        result.how = "timed out";
    } else if (WIFEXITED(status)) {
        // Exit codes set above: 0 for done, 3 for a failed change of user, 4 for a failed write, 5
        // for an exception.
        result.exitedNormally = WEXITSTATUS(status) == 0;
        result.how = WEXITSTATUS(status) == 5 ? "threw" : "exit " + std::to_string(WEXITSTATUS(status));
    } else {
        result.how = "signal " + std::to_string(WTERMSIG(status));
    }
    return result;
}

// Root reads files whatever their permission bits say, so a permission test needs another user;
// anyone else is bound by them already and gets no value.
std::optional<uid_t> OtherUserIfRoot() {
    return geteuid() == 0 ? std::optional<uid_t>(65534) : std::nullopt;
}

} // namespace morvane::test
