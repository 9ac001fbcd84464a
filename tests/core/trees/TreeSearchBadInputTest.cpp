// The tree search in a folder holding what users' disks hold: link loops, a pipe with a tree's name,
// paths near and past the length the OS takes, and names in many scripts or in no valid encoding.

#include "core/trees/FindTreeFiles.h"

#include "tests/support/BadInputs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace morvane {
namespace {

using test::TempFolder;
using namespace std::chrono_literals;

// Every entry below the folder open as `folderFd` (links not followed) with its lstat fields and,
// for a regular file, its bytes: to show the search wrote nothing. It goes from folder to folder
// through openat, so it also reaches entries past PATH_MAX (where glibc's nftw gives up).
void SnapshotAt(int folderFd, const std::string& shown, std::string& out) {
    DIR* dir = fdopendir(folderFd);
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") {
            names.emplace_back(entry->d_name);
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = shown + "/" + name.substr(0, 40);
        struct stat st {};
        ASSERT_EQ(fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << path;
        out += path + ": mode " + std::to_string(st.st_mode) + " size " + std::to_string(st.st_size) + " inode " +
               std::to_string(st.st_ino) + " mtime " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + "\n";
        if (S_ISREG(st.st_mode)) {
            const int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW);
            char buffer[4096];
            for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) {
                out.append(buffer, static_cast<std::size_t>(n));
            }
            close(fd);
        } else if (S_ISDIR(st.st_mode)) {
            SnapshotAt(openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW), path, out);
        }
    }
    closedir(dir);
}

std::string SnapshotOfTree(const std::string& folder) {
    std::string out;
    SnapshotAt(open(folder.c_str(), O_RDONLY | O_DIRECTORY), "", out);
    return out;
}

// A chain of `depth` folders named `name` below `folder`, ending in a tree file `file`; made and
// removed through openat, which reaches past PATH_MAX.
class DeepTree {
public:
    DeepTree(const std::string& folder, std::string name, int depth, std::string file)
        : name_(std::move(name)), file_(std::move(file)) {
        fds_.push_back(open(folder.c_str(), O_RDONLY | O_DIRECTORY));
        length_ = folder.size();
        for (int i = 0; i < depth && fds_.back() >= 0; ++i) {
            mkdirat(fds_.back(), name_.c_str(), 0755);
            fds_.push_back(openat(fds_.back(), name_.c_str(), O_RDONLY | O_DIRECTORY));
            length_ += 1 + name_.size();
        }
        const int made = openat(fds_.back(), file_.c_str(), O_WRONLY | O_CREAT, 0644);
        EXPECT_GE(made, 0);
        close(made);
        length_ += 1 + file_.size();
    }
    ~DeepTree() {
        unlinkat(fds_.back(), file_.c_str(), 0);
        for (std::size_t i = fds_.size() - 1; i > 0; --i) {
            close(fds_[i]);
            unlinkat(fds_[i - 1], name_.c_str(), AT_REMOVEDIR);
        }
        close(fds_.front());
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    // Of the tree file's full path.
    std::size_t Length() const { return length_; }

private:
    std::string name_;
    std::string file_;
    std::vector<int> fds_;
    std::size_t length_ = 0;
};

TEST(TreeSearchBadInput, EndsFindsEveryReachableTreeAndChangesNothing) {
    TempFolder dir;
    const std::string root = dir.MakeFolder("Stambomen");
    std::vector<std::string> expected;
    for (const char* name : {
             "\xC3\x89\xC3\xA9n en \xC3\xAB\xC3\xAF\xC3\xBC \xC4\xB3sselmeer.aldf", // Één en ëïü ĳsselmeer
             "\xCE\x9F\xCE\xB9\xCE\xBA\xCE\xBF\xCE\xB3\xCE\xAD\xCE\xBD\xCE\xB5\xCE\xB9\xCE\xB1.aldf", // Οικογένεια
             "\xE5\xAE\xB6\xE8\xB0\xB1.aldf",                                                         // 家谱
             "\xF0\x9F\x8C\xB3\xF0\x9F\x91\xAA.aldf",                                                 // 🌳👪
             "bad \xFF\xFE \xC3 \xED\xA0\x80.aldf", // no valid UTF-8: stray bytes, a cut sequence, a surrogate
             "Cor\xC3\xABlla/L\xC3\xB3pez.aldf",    // Corëlla/López.aldf
         }) {
        expected.push_back(dir.MakeFile(std::string("Stambomen/") + name));
    }
    // Not listed: a link to itself leads nowhere. Listed: a pipe is a name that matches, never opened.
    ASSERT_EQ(symlink("loop.aldf", (root + "/loop.aldf").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/x.aldf").c_str(), 0644), 0);
    expected.push_back(root + "/x.aldf");
    // A folder reached again through a link is searched once.
    ASSERT_EQ(symlink("..", (root + "/Cor\xC3\xABlla/terug").c_str()), 0);

    // A tree at a path of about 4,000 characters is found; one past what the OS takes is not, and
    // the search goes on past it.
    const std::string longName(240, 'l');
    const std::string deepFile = std::string(150, 'd') + ".aldf";
    const DeepTree nearTheLimit(root, longName, 16, deepFile);
    ASSERT_GT(nearTheLimit.Length(), 4000u);
    ASSERT_LT(nearTheLimit.Length(), static_cast<std::size_t>(PATH_MAX));
    std::string deep = root;
    for (int i = 0; i < 16; ++i) {
        deep += "/" + longName;
    }
    expected.push_back(deep + "/" + deepFile);
    const DeepTree pastTheLimit(root, std::string(250, 'p'), 17, "past.aldf");
    ASSERT_GT(pastTheLimit.Length(), static_cast<std::size_t>(PATH_MAX));

    const std::string before = SnapshotOfTree(root);
    ASSERT_NE(before.find("/past.aldf: "), std::string::npos) << "the snapshot must reach past PATH_MAX";
    const test::ChildResult run = test::RunInChild(
        [&] {
            std::vector<std::string> list;
            FindTreeFiles(list, root, "*.ald*");
            std::string out;
            for (const std::string& path : list) {
                out += path + '\0';
            }
            return out;
        },
        20s);
    ASSERT_TRUE(run.exitedNormally) << run.how;

    std::vector<std::string> found;
    for (std::size_t start = 0, end; (end = run.output.find('\0', start)) != std::string::npos; start = end + 1) {
        found.push_back(run.output.substr(start, end - start));
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(SnapshotOfTree(root), before);
}

} // namespace
} // namespace morvane
