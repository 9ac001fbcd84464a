#include "core/trees/FindTreeFiles.h"

#include "core/platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace morvane {

namespace {

// A file is listed only when the classic file filter (0x1FF without hidden and directory) lets it through.
constexpr std::uint32_t kNoFileBits = platform::kHidden | platform::kDirectory;

// Reading ahead pays only once a search has some breadth: a handful of folders is over before a
// thread would have started.
constexpr std::size_t kFoldersBeforeReaders = 8;

// How many folders may be read ahead of the walk and not yet taken by it. Each holds its listing and
// may keep a folder open for its subfolders, so this bounds both memory and open handles.
constexpr std::size_t kMostAhead = 1024;

struct FolderIdHash {
    std::size_t operator()(const platform::FolderId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.index * 0x9E3779B97F4A7C15ULL ^ id.volume);
    }
};

bool StopRequested(const FindTreeOptions& options) {
    return options.stop != nullptr && options.stop->load(std::memory_order_relaxed);
}

enum class EntryKind : std::uint8_t { Skip, File, Folder };

// A file to list or a folder to enter, as its full path (a folder's ending in the separator); a
// skipped entry keeps its place, with no path, so that a stop counts entries as the folder gave them.
struct Entry {
    std::string path;
    EntryKind kind = EntryKind::Skip;
};

EntryKind KindOf(const platform::FindData& entry, const std::string& mask) {
    if ((entry.attributes & platform::kDirectory) != 0) {
        return !entry.name.empty() && entry.name.front() != '.' ? EntryKind::Folder : EntryKind::Skip;
    }
    return (entry.attributes & kNoFileBits) == 0 && platform::WildcardMatch(mask, entry.name) ? EntryKind::File
                                                                                              : EntryKind::Skip;
}

void MakePath(std::string& path, const std::string& folder, const std::string& name, EntryKind kind, char separator) {
    path.reserve(folder.size() + name.size() + 1);
    path.append(folder).append(name);
    if (kind == EntryKind::Folder) {
        path.push_back(separator);
    }
}

// One folder read by a reader thread before the walk gets to it. Whoever moves it out of Queued
// first reads it: a reader (Reading, then Done) or the walk itself (Taken). A walk that has to wait
// for the reader says so (Awaited), so that the reader only wakes a walk that sleeps.
struct ReadAhead {
    enum State : int { Queued, Reading, Awaited, Done, Taken };
    ReadAhead(std::string f, platform::FolderReader::SharedHandle p, std::size_t n)
        : folder(std::move(f)), parent(std::move(p)), nameStart(n) {}
    const std::string folder;
    std::atomic<int> state = Queued;
    const platform::FolderReader::SharedHandle parent;
    const std::size_t nameStart;
    // All below are the reader's until the state is Done.
    bool failed = false; // the walk reads the folder itself then
    bool hasId = false;
    platform::FolderId id;
    std::vector<Entry> entries;
    platform::FolderReader::SharedHandle kept; // for its subfolders
    // Read-aheads of its subfolders, one per Folder entry in their order, when the reader could
    // start them; empty otherwise.
    std::vector<std::shared_ptr<ReadAhead>> subfolders;
};

// A folder still to search, the next one at the back of the walk's stack.
struct Pending {
    std::string folder;
    std::shared_ptr<ReadAhead> ahead;
    platform::FolderReader::SharedHandle parent; // the folder it is in, when kept open
    std::size_t nameStart = 0;                   // where its own name begins in `folder`
};

// The folder's own name, without the separator it ends in.
std::string_view NameOf(const std::string& folder, std::size_t nameStart) {
    return std::string_view(folder).substr(nameStart, folder.size() - nameStart - 1);
}

// Reader threads that list folders ahead of the walk while the walk takes the ones it has reached,
// in its own order. A reader that has listed a folder queues its subfolders itself, first one first
// at the front of the queue, so the readers go through the tree in the walk's order without waiting
// for it, as far as the budget of folders ahead allows; the walk hands them the next folders on its
// stack that nobody has begun. A folder no reader has begun yet is read by the walk itself, so the
// walk never waits for a reader that has not started, and readers only ever run ahead. While a
// reader still lists the folder the walk needs, the walk reads the next queued ones itself.
class ReadAheads {
public:
    ReadAheads(const std::string& mask, const std::vector<std::uint64_t>& pseudoVolumes, const FindTreeOptions& options)
        : mask_(mask), pseudoVolumes_(pseudoVolumes), options_(options) {}

    ~ReadAheads() {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        work_.notify_all();
        for (std::thread& reader : readers_) {
            reader.join();
        }
    }

    ReadAheads(const ReadAheads&) = delete;
    ReadAheads& operator=(const ReadAheads&) = delete;

    // Hands the folders next in line on the stack (at its back) to the readers, nearest first.
    void Plan(std::vector<Pending>& pending) {
        if (readers_.empty() && !Start()) {
            return;
        }
        std::vector<std::shared_ptr<ReadAhead>> batch;
        const std::size_t lookAhead = std::min(pending.size(), 8 * readers_.size());
        for (std::size_t i = 0; i < lookAhead && Reserve(1); ++i) {
            Pending& next = pending[pending.size() - 1 - i];
            if (next.ahead == nullptr) {
                next.ahead = std::make_shared<ReadAhead>(next.folder, next.parent, next.nameStart);
                batch.push_back(next.ahead);
            } else {
                Release(1);
            }
        }
        Enqueue(batch);
    }

    // The folder as a reader read it, once it is read; false when the walk is to read it itself.
    bool Take(const std::shared_ptr<ReadAhead>& ahead) {
        Release(1);
        int state = ReadAhead::Queued;
        if (ahead->state.compare_exchange_strong(state, ReadAhead::Taken, std::memory_order_acquire)) {
            return false;
        }
        while (state == ReadAhead::Reading) {
            // Rather than sleep, the walk reads what is queued next, while there is any.
            if (const std::shared_ptr<ReadAhead> other = Claim()) {
                Read(*other, helper_);
                state = ahead->state.load(std::memory_order_acquire);
                continue;
            }
            if (!ahead->state.compare_exchange_strong(state, ReadAhead::Awaited, std::memory_order_acquire)) {
                continue; // done meanwhile
            }
            // Only the reader moves it on from Awaited, to Done.
            std::unique_lock lock(doneMutex_);
            done_.wait(lock, [&] {
                state = ahead->state.load(std::memory_order_acquire);
                return state != ReadAhead::Awaited;
            });
        }
        return !ahead->failed;
    }

    // Gives up the read-aheads below a folder the walk took but does not enter: readers leave the
    // ones not begun, and the budget gets them all back.
    void Discard(const std::shared_ptr<ReadAhead>& ahead) {
        std::vector<std::shared_ptr<ReadAhead>> left = std::move(ahead->subfolders);
        while (!left.empty()) {
            const std::shared_ptr<ReadAhead> next = std::move(left.back());
            left.pop_back();
            if (Take(next)) {
                std::move(next->subfolders.begin(), next->subfolders.end(), std::back_inserter(left));
            }
        }
    }

private:
    bool Reserve(std::size_t count) {
        std::size_t now = ahead_.load(std::memory_order_relaxed);
        do {
            if (now + count > kMostAhead) {
                return false;
            }
        } while (!ahead_.compare_exchange_weak(now, now + count, std::memory_order_relaxed));
        return true;
    }

    void Release(std::size_t count) { ahead_.fetch_sub(count, std::memory_order_relaxed); }

    // Queues the batch at the front, its first folder first.
    void Enqueue(std::vector<std::shared_ptr<ReadAhead>>& batch) {
        if (batch.empty()) {
            return;
        }
        std::size_t idle = 0;
        {
            const std::lock_guard lock(mutex_);
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
                queue_.push_front(*it);
            }
            idle = idle_;
        }
        // Waking a reader costs about as much as reading a small folder: only one that sleeps.
        if (idle == 1 || (idle > 1 && batch.size() == 1)) {
            work_.notify_one();
        } else if (idle > 1) {
            work_.notify_all();
        }
    }

    // Starts the subfolders of a folder just read, all or none, within the budget.
    void ReadSubfoldersAhead(ReadAhead& ahead) {
        const auto count = static_cast<std::size_t>(std::count_if(
            ahead.entries.begin(), ahead.entries.end(), [](const Entry& e) { return e.kind == EntryKind::Folder; }));
        if (count == 0 || Abandoned() || !Reserve(count)) {
            return;
        }
        std::vector<std::shared_ptr<ReadAhead>> made;
        try {
            made.reserve(count);
            for (const Entry& entry : ahead.entries) {
                if (entry.kind == EntryKind::Folder) {
                    made.push_back(std::make_shared<ReadAhead>(entry.path, ahead.kept, ahead.folder.size()));
                }
            }
        } catch (...) {
            Release(count);
            throw;
        }
        ahead.subfolders = std::move(made);
        Enqueue(ahead.subfolders);
    }

    bool Start() {
        // The walk reads too whenever it would wait, so it counts as one of the processors.
        const unsigned processors = std::max(std::thread::hardware_concurrency(), 2U);
        const std::size_t count = std::min<std::size_t>(processors - 1, 3);
        try {
            while (readers_.size() < count) {
                readers_.emplace_back([this] { Run(); });
            }
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there are (or the walk alone) do the work.
        }
        return !readers_.empty();
    }

    bool Abandoned() const { return quit_.load(std::memory_order_relaxed) || StopRequested(options_); }

    void Run() {
        platform::FolderReader reader;
        for (;;) {
            std::shared_ptr<ReadAhead> ahead;
            {
                std::unique_lock lock(mutex_);
                if (!quit_ && queue_.empty()) {
                    ++idle_;
                    work_.wait(lock, [&] { return quit_ || !queue_.empty(); });
                    --idle_;
                }
                if (quit_) {
                    return;
                }
                ahead = std::move(queue_.front());
                queue_.pop_front();
            }
            int state = ReadAhead::Queued;
            if (ahead->state.compare_exchange_strong(state, ReadAhead::Reading, std::memory_order_acquire)) {
                Read(*ahead, reader);
            } // else the walk got there first
        }
    }

    // The next queued folder nobody has begun, now the caller's to read; null when there is none.
    std::shared_ptr<ReadAhead> Claim() {
        const std::lock_guard lock(mutex_);
        while (!queue_.empty()) {
            std::shared_ptr<ReadAhead> ahead = std::move(queue_.front());
            queue_.pop_front();
            int state = ReadAhead::Queued;
            if (ahead->state.compare_exchange_strong(state, ReadAhead::Reading, std::memory_order_acquire)) {
                return ahead;
            }
        }
        return nullptr;
    }

    // Lists a folder claimed for reading (state Reading) and hands it over (Done).
    void Read(ReadAhead& ahead, platform::FolderReader& reader) {
        const char separator = platform::PathSeparator();
        platform::FindData entry;
        try {
            const bool opened =
                reader.Open(ahead.folder, ahead.parent,
                            ahead.parent != nullptr ? NameOf(ahead.folder, ahead.nameStart) : std::string_view());
            ahead.hasId = reader.Id(ahead.id);
            const bool pseudo = ahead.hasId && std::find(pseudoVolumes_.begin(), pseudoVolumes_.end(),
                                                         ahead.id.volume) != pseudoVolumes_.end();
            ahead.entries.reserve(32);
            // A stop leaves the listing short; the walk stops too before it would miss anything.
            while (opened && !pseudo && !Abandoned() && reader.Next(entry)) {
                Entry& taken = ahead.entries.emplace_back();
                taken.kind = KindOf(entry, mask_);
                if (taken.kind != EntryKind::Skip) {
                    MakePath(taken.path, ahead.folder, entry.name, taken.kind, separator);
                }
            }
            if (std::any_of(ahead.entries.begin(), ahead.entries.end(),
                            [](const Entry& e) { return e.kind == EntryKind::Folder; })) {
                ahead.kept = reader.Keep();
                ReadSubfoldersAhead(ahead);
            }
        } catch (...) {
            // Whatever it queued is already the walk's to take or give up; only the listing is dropped.
            ahead.failed = true;
            ahead.entries = {};
            ahead.kept = nullptr;
        }
        reader.Close();
        if (ahead.state.exchange(ReadAhead::Done, std::memory_order_release) == ReadAhead::Awaited) {
            // Through the walk's lock, so that the wake-up cannot fall between its look and its sleep.
            { const std::lock_guard lock(doneMutex_); }
            done_.notify_one();
        }
    }

    const std::string& mask_;
    const std::vector<std::uint64_t>& pseudoVolumes_;
    const FindTreeOptions& options_;
    std::vector<std::thread> readers_;
    std::atomic<std::size_t> ahead_ = 0; // read-aheads made and not yet taken by the walk
    platform::FolderReader helper_;      // the walk's, for reading ahead while it waits

    // The walk sleeps here for a folder a reader still lists. Not std::atomic::wait: libstdc++ 12
    // can lose its wake-ups where the system has no futex (Windows), and the walk would sleep for good.
    std::mutex doneMutex_;
    std::condition_variable done_;

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<std::shared_ptr<ReadAhead>> queue_; // nearest first
    std::size_t idle_ = 0;                         // readers waiting for work
    std::atomic<bool> quit_ = false;
};

} // namespace

void FindTreeFiles(std::vector<std::string>& list, const std::string& folder, const std::string& mask,
                   const FindTreeOptions& options) {
    // Only the platform's own separator counts as an ending: on Windows "D:/x/" becomes "D:/x/\".
    const char separator = platform::PathSeparator();
    // Folders still to search, the next one at the back, each ending in the separator. A folder's
    // subfolders are pushed in reverse enumeration order, which gives the same pre-order as a
    // recursive walk without its depth limit.
    std::vector<Pending> pending;
    pending.push_back({folder, nullptr, nullptr, 0});
    if (folder.empty() || folder.back() != separator) {
        pending.back().folder += separator;
    }
    // Folders already searched, so a link back up the tree cannot make the walk endless.
    std::unordered_set<platform::FolderId, FolderIdHash> entered;
    // /proc, /sys, /dev and the like hold no trees, and a walk through them lists every process's
    // view of the whole system: a search from the root passes them by. Read once, it stays right
    // for the few seconds a search takes.
    const std::vector<std::uint64_t> pseudoVolumes = platform::PseudoFileSystemVolumes();

    // Declared after everything its readers look at, so that its threads are joined first.
    ReadAheads readAheads(mask, pseudoVolumes, options);
    platform::FolderReader reader;
    platform::FindData found;
    std::size_t searched = 0;
    platform::FolderReader::SharedHandle kept;
    Entry own;

    while (!pending.empty() && !StopRequested(options)) {
        const std::string current = std::move(pending.back().folder);
        const std::shared_ptr<ReadAhead> ahead = std::move(pending.back().ahead);
        const platform::FolderReader::SharedHandle parent = std::move(pending.back().parent);
        const std::size_t nameStart = pending.back().nameStart;
        pending.pop_back();

        const bool readAhead = ahead != nullptr && readAheads.Take(ahead);
        if (ahead != nullptr && !readAhead) {
            readAheads.Discard(ahead); // what a failed reading queued below it
        }
        bool opened = false;
        bool hasId = false;
        platform::FolderId id;
        if (readAhead) {
            hasId = ahead->hasId;
            id = ahead->id;
        } else {
            opened = reader.Open(current, parent, parent != nullptr ? NameOf(current, nameStart) : std::string_view());
            hasId = reader.Id(id);
        }
        // A folder whose identity cannot be read is searched anyway: losing files is worse than
        // the small risk of searching something twice.
        if (hasId && (std::find(pseudoVolumes.begin(), pseudoVolumes.end(), id.volume) != pseudoVolumes.end() ||
                      !entered.insert(id).second)) {
            if (readAhead) {
                readAheads.Discard(ahead);
            }
            continue;
        }
        ++searched;
        if (options.onFolder) {
            options.onFolder(current, list.size());
            if (StopRequested(options)) {
                break;
            }
        }

        // One pass over the folder gives both its files and its subfolders, in the order the file
        // system lists them, as two filtered passes (files by mask, folders by "*.*") would.
        const std::size_t firstChild = pending.size();
        const auto take = [&](Entry& entry) {
            if (entry.kind == EntryKind::Folder) {
                pending.push_back({std::move(entry.path), nullptr, nullptr, current.size()});
            } else if (entry.kind == EntryKind::File) {
                list.push_back(std::move(entry.path));
            }
        };
        if (readAhead) {
            std::size_t subfolder = 0;
            for (Entry& entry : ahead->entries) {
                if (options.onEntry) {
                    options.onEntry();
                }
                if (StopRequested(options)) {
                    break;
                }
                take(entry);
                if (entry.kind == EntryKind::Folder && subfolder < ahead->subfolders.size()) {
                    pending.back().ahead = std::move(ahead->subfolders[subfolder++]);
                }
            }
        } else {
            while (opened && reader.Next(found)) {
                if (options.onEntry) {
                    options.onEntry();
                }
                if (StopRequested(options)) {
                    break;
                }
                own.kind = KindOf(found, mask);
                own.path.clear();
                if (own.kind != EntryKind::Skip) {
                    MakePath(own.path, current, found.name, own.kind, separator);
                    take(own);
                }
            }
            if (pending.size() > firstChild) {
                kept = reader.Keep();
            }
            reader.Close();
        }
        if (readAhead) {
            kept = std::move(ahead->kept);
        }
        for (std::size_t i = firstChild; i < pending.size(); ++i) {
            pending[i].parent = kept;
        }
        kept = nullptr;
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
        if (searched >= kFoldersBeforeReaders && pending.size() > 1 && !StopRequested(options)) {
            readAheads.Plan(pending);
        }
    }
}

} // namespace morvane
