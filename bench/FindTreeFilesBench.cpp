// Times FindTreeFiles against a plain single-threaded readdir walk written here (the floor: one
// opendir per folder, the kind from d_type, no stat by path) and against `find DIR -iname '*.ald*'`,
// on a synthetic tree built in a temporary folder, taking turns so that all see the same cache
// state, and prints the medians and ratios. The floor walk gives the same list in the same order,
// which is checked. With --cold the page cache is dropped before every timed run (root only).
// With --stop-in-folder N it measures instead how long a stop takes to end a search that is
// listing one folder of N entries: from the moment the stop is asked to the moment the search returns.
//
// Usage: bench_find_tree_files [--folders N] [--files N] [--runs N] [--cold] [--only-ours] [--keep]
//        bench_find_tree_files --stop-in-folder N [--runs N] [--keep]

#include "core/platform/Platform.h"
#include "core/trees/FindTreeFiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Settings {
    int folders = 20000;
    int filesPerFolder = 10;
    int runs = 7;
    bool onlyOurs = false; // for profiling runs
    bool keep = false;
    bool cold = false;
    int stopInFolder = 0; // entries of the one folder a stop is measured in; 0: the comparison with find
};

struct TreeStats {
    std::size_t folders = 0;
    std::size_t entries = 0;
    std::size_t treeFiles = 0; // what FindTreeFiles must list
};

void Touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    ::close(fd);
}

void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

// A random recursive tree: folder i hangs below a random earlier folder, which gives a few wide
// folders near the top and depths up to about twenty. Every folder holds the same number of
// files; about one in thirty is a tree file, and some are hidden. One folder in a hundred also
// gets a small dot folder, which the search skips and find does not.
TreeStats MakeTree(const std::string& root, const Settings& settings) {
    std::mt19937 random(20240607);
    TreeStats stats;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(settings.folders));
    paths.push_back(root);
    MakeFolder(root);
    for (int i = 1; i < settings.folders; ++i) {
        const std::size_t parent = std::uniform_int_distribution<std::size_t>(0, paths.size() - 1)(random);
        paths.push_back(paths[parent] + "/d" + std::to_string(i));
        MakeFolder(paths.back());
        ++stats.entries;
    }
    stats.folders = paths.size();

    std::uniform_int_distribution<int> kind(0, 299);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (int f = 0; f < settings.filesPerFolder; ++f) {
            const int k = kind(random);
            std::string name = std::to_string(f).insert(0, 1, 'f');
            if (k < 8) {
                name += ".aldf";
                ++stats.treeFiles;
            } else if (k < 10) {
                name += ".ALDF";
                ++stats.treeFiles;
            } else if (k < 13) {
                name = std::string(".h").append(name).append(".aldf"); // hidden tree file: not listed
            } else if (k < 16) {
                name = std::string(".h").append(name).append(".txt");
            } else {
                name += k % 2 == 0 ? ".txt" : ".jpg";
            }
            Touch(paths[i] + "/" + name);
            ++stats.entries;
        }
        if (i % 100 == 50) {
            const std::string dot = paths[i] + "/.git";
            MakeFolder(dot);
            ++stats.entries;
            ++stats.folders;
            for (int f = 0; f < 5; ++f) {
                Touch(dot + "/o" + std::to_string(f) + (f == 0 ? ".aldf" : ""));
                ++stats.entries;
            }
        }
    }
    return stats;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double TimeOurs(const std::string& root, std::size_t& found) {
    const auto start = Clock::now();
    std::vector<std::string> list;
    morvane::FindTreeFiles(list, root, "*.ald*");
    const auto end = Clock::now();
    found = list.size();
    return Seconds(end - start);
}

// The floor: what one thread must do at least to give the list. Same rules as the search on this
// tree: names starting with '.' are neither listed nor entered, a folder's files come before its
// subfolders', both in the order readdir gives them.
void FloorWalk(const std::string& folder, std::vector<std::string>& list) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> subfolders;
    while (const struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.') {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), name, &st, 0) != 0) {
                continue;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            subfolders.push_back(folder + name + "/");
        } else if (morvane::platform::WildcardMatch("*.ald*", name)) {
            list.push_back(folder + name);
        }
    }
    ::closedir(dir);
    for (const std::string& sub : subfolders) {
        FloorWalk(sub, list);
    }
}

double TimeFloor(const std::string& root, std::vector<std::string>& list) {
    const auto start = Clock::now();
    list.clear();
    FloorWalk(root + "/", list);
    return Seconds(Clock::now() - start);
}

// Empties the page cache, dentries and inodes; false when that is not allowed here.
bool DropCaches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, "3", 1) == 1;
    ::close(fd);
    return ok;
}

double TimeFind(const std::string& root) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string rootArg = root;
    std::string findArg = "find", inameArg = "-iname", maskArg = "*.ald*";
    char* argv[] = {findArg.data(), rootArg.data(), inameArg.data(), maskArg.data(), nullptr};

    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "find", &actions, nullptr, argv, environ);
    int status = 0;
    if (rc == 0) {
        ::waitpid(pid, &status, 0);
    }
    const auto end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "find failed\n");
        std::exit(2);
    }
    return Seconds(end - start);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Settings ParseArgs(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto number = [&]() {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a number\n", arg.c_str());
                std::exit(2);
            }
            return std::max(1, std::atoi(argv[++i]));
        };
        if (arg == "--folders") {
            s.folders = number();
        } else if (arg == "--files") {
            s.filesPerFolder = number();
        } else if (arg == "--runs") {
            s.runs = number();
        } else if (arg == "--only-ours") {
            s.onlyOurs = true;
        } else if (arg == "--cold") {
            s.cold = true;
        } else if (arg == "--keep") {
            s.keep = true;
        } else if (arg == "--stop-in-folder") {
            s.stopInFolder = number();
        } else {
            std::fprintf(stderr,
                         "usage: %s [--folders N] [--files N] [--runs N] [--cold] [--only-ours] [--keep]\n"
                         "       %s --stop-in-folder N [--runs N] [--keep]\n",
                         argv[0], argv[0]);
            std::exit(2);
        }
    }
    return s;
}

// One folder of `entries` files, one in thirty a tree file; a stop is asked once the search has
// been listing it for a while, and the time until the search returns is measured.
int MeasureStopInFolder(const std::string& root, const Settings& settings) {
    const auto buildStart = Clock::now();
    MakeFolder(root);
    for (int i = 0; i < settings.stopInFolder; ++i) {
        Touch(root + "/f" + std::to_string(1'000'000 + i) + (i % 30 == 0 ? ".aldf" : ".txt"));
    }
    std::printf("folder: %d entries (built in %.1f s in %s)\n", settings.stopInFolder,
                Seconds(Clock::now() - buildStart), root.c_str());

    // How long listing the whole folder takes, warm: the stop comes at a third of that.
    std::size_t found = 0;
    TimeOurs(root, found);
    const double whole = TimeOurs(root, found);
    const auto stopAfter = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(whole / 3));

    std::vector<double> latencies;
    std::vector<double> kept;
    for (int run = 0; run < settings.runs; ++run) {
        std::atomic<bool> stop = false;
        std::atomic<bool> listing = false;
        morvane::FindTreeOptions options;
        options.stop = &stop;
        options.onFolder = [&listing](const std::string&, std::size_t) { listing = true; };
        std::vector<std::string> list;
        Clock::time_point ended;
        std::thread search([&] {
            morvane::FindTreeFiles(list, root, "*.ald*", options);
            ended = Clock::now();
        });
        while (!listing) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(stopAfter);
        const auto asked = Clock::now();
        stop = true;
        search.join();
        latencies.push_back(Seconds(ended - asked));
        kept.push_back(static_cast<double>(list.size()));
    }
    std::printf("whole folder listed in %.1f ms; stop asked after %.1f ms\n", whole * 1e3, Seconds(stopAfter) * 1e3);
    std::printf("stop to return: median %.3f ms over %d runs (max %.3f); trees kept: median %.0f of %zu\n",
                Median(latencies) * 1e3, settings.runs, *std::max_element(latencies.begin(), latencies.end()) * 1e3,
                Median(kept), found);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const Settings settings = ParseArgs(argc, argv);

    std::string base = (fs::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (::mkdtemp(base.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string root = base + "/tree";
    if (settings.stopInFolder > 0) {
        const int result = MeasureStopInFolder(root, settings);
        if (!settings.keep) {
            std::error_code ignored;
            fs::remove_all(base, ignored);
        }
        return result;
    }

    const auto buildStart = Clock::now();
    const TreeStats stats = MakeTree(root, settings);
    std::printf("tree: %zu folders, %zu entries, %zu tree files to list (built in %.1f s in %s)\n", stats.folders,
                stats.entries, stats.treeFiles, Seconds(Clock::now() - buildStart), root.c_str());

    if (settings.cold && !DropCaches()) {
        std::printf("--cold: /proc/sys/vm/drop_caches is not writable here; the runs below are warm\n");
    }
    // Untimed first pass of each, so all start from a warm cache (a cold run drops it again anyway).
    std::size_t found = 0;
    std::vector<std::string> floorList;
    TimeOurs(root, found);
    TimeFloor(root, floorList);
    if (!settings.onlyOurs) {
        TimeFind(root);
    }
    {
        std::vector<std::string> list;
        morvane::FindTreeFiles(list, root, "*.ald*");
        if (list != floorList) {
            std::fprintf(stderr, "FindTreeFiles and the floor walk listed different files (%zu, %zu)\n", list.size(),
                         floorList.size());
            return 1;
        }
    }

    std::vector<double> ours;
    std::vector<double> floor;
    std::vector<double> theirs;
    const auto before = [&] {
        if (settings.cold) {
            DropCaches();
        }
    };
    for (int run = 0; run < settings.runs; ++run) {
        before();
        ours.push_back(TimeOurs(root, found));
        if (found != stats.treeFiles) {
            std::fprintf(stderr, "FindTreeFiles listed %zu files, expected %zu\n", found, stats.treeFiles);
            return 1;
        }
        before();
        floor.push_back(TimeFloor(root, floorList));
        if (floorList.size() != stats.treeFiles) {
            std::fprintf(stderr, "the floor walk listed %zu files, expected %zu\n", floorList.size(), stats.treeFiles);
            return 1;
        }
        if (!settings.onlyOurs) {
            before();
            theirs.push_back(TimeFind(root));
        }
    }

    const auto print = [&](const char* what, const std::vector<double>& times) {
        std::printf("%-14s median %.1f ms over %d runs (min %.1f, max %.1f)\n", what, Median(times) * 1e3,
                    settings.runs, *std::min_element(times.begin(), times.end()) * 1e3,
                    *std::max_element(times.begin(), times.end()) * 1e3);
    };
    std::printf("cache: %s\n", settings.cold ? "cold (dropped before each run)" : "warm");
    print("FindTreeFiles:", ours);
    print("readdir floor:", floor);
    std::printf("ratio FindTreeFiles/floor: %.2f\n", Median(ours) / Median(floor));
    if (!settings.onlyOurs) {
        print("find -iname:", theirs);
        std::printf("ratio FindTreeFiles/find: %.2f\n", Median(ours) / Median(theirs));
    }

    if (settings.keep) {
        std::printf("kept %s\n", base.c_str());
    } else {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    return 0;
}
