// Times the tree fingerprint against `xxhsum -H3 FILE` (the xxHash tool, reading the same file),
// alternating the two so that both meet the same warm cache, and prints the medians, the
// throughputs and their ratio. Also checks that both give the same hash.
//
// Usage: bench_fingerprint [--megabytes N] [--runs N] [--file PATH]
//   --file  an existing file to read instead of a new one of N megabytes (default 200)

#include "core/filetime/Fingerprint.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Settings {
    std::uint64_t megabytes = 200;
    int runs = 9;
    std::string file;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_fingerprint: %s\n", what.c_str());
    std::exit(2);
}

Settings Parse(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--megabytes" && hasValue) {
            settings.megabytes = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--runs" && hasValue) {
            settings.runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--file" && hasValue) {
            settings.file = argv[++i];
        } else {
            Fail("usage: bench_fingerprint [--megabytes N] [--runs N] [--file PATH]");
        }
    }
    return settings;
}

// Bytes that no compressor or deduplicating file system can shortcut.
void MakeFile(const std::string& path, std::uint64_t megabytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        Fail("cannot create " + path);
    }
    std::mt19937_64 random(20261217);
    std::vector<std::uint64_t> block(125000); // 1 MB
    for (std::uint64_t m = 0; m < megabytes; ++m) {
        std::generate(block.begin(), block.end(), random);
        if (std::fwrite(block.data(), sizeof block[0], block.size(), out) != block.size()) {
            Fail("cannot write " + path);
        }
    }
    if (std::fclose(out) != 0) {
        Fail("cannot write " + path);
    }
}

// Runs `xxhsum -H3 path` with its output in `output`; gives the seconds it took.
double RunXxhsum(const std::string& path, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args{const_cast<char*>("xxhsum"), const_cast<char*>("-H3"), const_cast<char*>(path.c_str()),
                            nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xxhsum", &actions, nullptr, args.data(), environ) != 0) {
        Fail("cannot run xxhsum (Debian package xxhash)");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("xxhsum failed");
    }
    return seconds;
}

// The hash in xxhsum's line "XXH3 (FILE) = 0123456789abcdef".
std::uint64_t XxhsumHash(const std::string& output) {
    FILE* in = std::fopen(output.c_str(), "r");
    char line[4096] = {};
    const bool read = in != nullptr && std::fgets(line, sizeof line, in) != nullptr;
    if (in != nullptr) {
        std::fclose(in);
    }
    const char* equals = read ? std::strrchr(line, '=') : nullptr;
    if (equals == nullptr) {
        Fail("no hash in xxhsum's output");
    }
    return std::strtoull(equals + 1, nullptr, 16);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const Settings settings = Parse(argc, argv);
    const fs::path work = fs::temp_directory_path() / ("morvane-bench-fingerprint-" + std::to_string(getpid()));
    fs::create_directories(work);
    std::string file = settings.file;
    if (file.empty()) {
        file = (work / "tree.aldf").string();
        std::printf("making %" PRIu64 " MB in %s\n", settings.megabytes, file.c_str());
        MakeFile(file, settings.megabytes);
    }
    const std::string output = (work / "xxhsum.txt").string();
    const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;

    // One round of each first, so the file is in the cache for both.
    std::optional<morvane::ContentReading> ours = morvane::FingerprintFile(file);
    RunXxhsum(file, output);
    std::vector<double> oursSeconds;
    std::vector<double> theirsSeconds;
    for (int run = 0; run < settings.runs; ++run) {
        const Clock::time_point start = Clock::now();
        ours = morvane::FingerprintFile(file);
        oursSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        theirsSeconds.push_back(RunXxhsum(file, output));
    }
    const std::uint64_t theirs = XxhsumHash(output);
    fs::remove_all(work);
    if (!ours) {
        Fail("the file could not be read");
    }

    const double oursMedian = Median(oursSeconds);
    const double theirsMedian = Median(theirsSeconds);
    std::printf("file: %.1f MB, %d runs each, warm cache\n", megabytes, settings.runs);
    std::printf("FingerprintFile: median %7.1f ms  %7.0f MB/s  hash %016" PRIx64 "\n", oursMedian * 1e3,
                megabytes / oursMedian, ours->fingerprint.hash);
    std::printf("xxhsum -H3:      median %7.1f ms  %7.0f MB/s  hash %016" PRIx64 "\n", theirsMedian * 1e3,
                megabytes / theirsMedian, theirs);
    std::printf("throughput ratio (ours / xxhsum): %.2f (target at least 0.90)\n", theirsMedian / oursMedian);
    if (theirs != ours->fingerprint.hash) {
        Fail("the hashes differ");
    }
    return 0;
}
