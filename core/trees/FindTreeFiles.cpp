#include "core/trees/FindTreeFiles.h"

#include "core/platform/Platform.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace morvane {

namespace {

// A file is listed only when the classic file filter (0x1FF without hidden and directory) lets it through.
constexpr std::uint32_t kNoFileBits = platform::kHidden | platform::kDirectory;

struct FolderIdHash {
    std::size_t operator()(const platform::FolderId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.index * 0x9E3779B97F4A7C15ULL ^ id.volume);
    }
};

bool StopRequested(const FindTreeOptions& options) {
    return options.stop != nullptr && options.stop->load(std::memory_order_relaxed);
}

} // namespace

void FindTreeFiles(std::vector<std::string>& list, const std::string& folder, const std::string& mask,
                   const FindTreeOptions& options) {
    // Folders still to search, the next one at the back. A folder's subfolders are pushed in reverse
    // enumeration order, which gives the same pre-order as a recursive walk without its depth limit.
    std::vector<std::string> pending;
    pending.push_back(folder);
    // Folders already searched, so a link back up the tree cannot make the walk endless.
    std::unordered_set<platform::FolderId, FolderIdHash> entered;
    // /proc, /sys, /dev and the like hold no trees, and a walk through them lists every process's
    // view of the whole system: a search from the root passes them by. Read once, it stays right
    // for the few seconds a search takes.
    const std::vector<std::uint64_t> pseudoVolumes = platform::PseudoFileSystemVolumes();

    // Only the platform's own separator counts as an ending: on Windows "D:/x/" becomes "D:/x/\".
    const char separator = platform::PathSeparator();
    platform::DirSearch search;
    platform::FindData entry;
    std::string current;
    std::string pattern;

    while (!pending.empty() && !StopRequested(options)) {
        current = std::move(pending.back());
        pending.pop_back();
        if (current.empty() || current.back() != separator) {
            current += separator;
        }

        // A folder whose identity cannot be read is searched anyway: losing files is worse than
        // the small risk of searching something twice.
        platform::FolderId id;
        if (platform::GetFolderId(current, id) &&
            (std::find(pseudoVolumes.begin(), pseudoVolumes.end(), id.volume) != pseudoVolumes.end() ||
             !entered.insert(id).second)) {
            continue;
        }
        if (options.onFolder) {
            options.onFolder(current, list.size());
            if (StopRequested(options)) {
                break;
            }
        }

        // One pass over the folder gives both its files and its subfolders, in the order the file
        // system lists them, as two filtered passes (files by mask, folders by "*.*") would.
        pattern.assign(current).push_back('*');
        const std::size_t firstChild = pending.size();
        if (search.First(pattern, platform::kAnyFile, entry, platform::FindDetail::KindsOnly)) {
            do {
                if (options.onEntry) {
                    options.onEntry();
                }
                if (StopRequested(options)) {
                    break;
                }
                if ((entry.attributes & platform::kDirectory) != 0) {
                    if (!entry.name.empty() && entry.name.front() != '.') {
                        std::string& sub = pending.emplace_back();
                        sub.reserve(current.size() + entry.name.size() + 1); // room for its own '\'
                        sub.append(current).append(entry.name);
                    }
                } else if ((entry.attributes & kNoFileBits) == 0 && platform::WildcardMatch(mask, entry.name)) {
                    std::string& path = list.emplace_back();
                    path.reserve(current.size() + entry.name.size());
                    path.append(current).append(entry.name);
                }
            } while (search.Next(entry));
        }
        search.Close();
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    }
}

} // namespace morvane
