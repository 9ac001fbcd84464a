/*
 * Looks at trees by starting content readings that wait in pending_ until Collect finds them ended
 * and hands them to Take, the step that compares them with the register. Take leaves its verdict
 * in looked_, together with the stamp the reading saw, and Restore needs both: the verdict to pick
 * its trees, the stamp to write onto the file as it was read. Starting a look therefore changes no
 * verdict for a tree that is present until something collects. The register outlives the run
 * through its file, while pending_ and looked_ last as long as the object.
 */
#include "core/session/TreeGuard.h"

#include <chrono>
#include <utility>

namespace morvane {

namespace {

FileTime SystemNow() {
    // 1601-01-01 to 1970-01-01, the system clock's epoch.
    constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto sinceUnix = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    // One second after the Unix epoch is 10,000,000 ticks, so it comes out as
    // 116,444,736,010,000,000.
    return static_cast<FileTime>(sinceUnix.count() + kUnixEpochTicks);
}

// Attributes that cannot be had count as missing, whatever the cause.
bool Missing(const std::string& path) {
    return platform::GetFileAttributes(path) == platform::kInvalidAttributes;
}

ExactFileTime TimeOf(const platform::FileStamp& stamp) {
    return {stamp.lastWriteTime, stamp.lastWriteExtraNanoseconds};
}

bool SameStatus(const TreeStatus& a, const TreeStatus& b) {
    return a.path == b.path && a.state == b.state && a.onDisk == b.onDisk && a.lastChange == b.lastChange;
}

} // namespace

TreeGuard::TreeGuard(ContentFingerprints& fingerprints, std::string registerFile, Clock now)
    : fingerprints_(fingerprints), registerFile_(std::move(registerFile)),
      now_(now ? std::move(now) : Clock(SystemNow)) {
    // Tests the member, because the parameter was moved from in the initialiser list.
    if (!registerFile_.empty()) {
        register_ = TreeRegister::Load(registerFile_);
    }
}

void TreeGuard::Look(const std::vector<std::string>& trees) {
    for (const std::string& path : trees) {
        // An entry made earlier in this same loop counts too, so a path listed twice starts one
        // reading.
        if (path.empty() || pending_.count(path) != 0) {
            continue;
        }
        if (Missing(path)) {
            // No reading is started: Take gets none and notes the tree as not found, leaving its
            // register entry alone.
            Take(path, std::nullopt);
            continue;
        }
        pending_[path] = fingerprints_.Start(path);
    }
}

void TreeGuard::LookThrough(const std::string& path, std::shared_ptr<PendingContent> reading) {
    if (!path.empty() && reading != nullptr) {
        // Keeps a look already going under this path; the reading handed in is then dropped.
        pending_.try_emplace(path, std::move(reading));
    }
}

void TreeGuard::LookAtAll() {
    std::vector<std::string> paths;
    for (const RegisteredTree& tree : register_.trees()) {
        paths.push_back(tree.path);
    }
    Look(paths);
}

bool TreeGuard::Collect() {
    bool changed = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!it->second->IsReady()) {
            ++it;
            continue;
        }
        // Taken before Take overwrites the status, so that the two can be compared below.
        const std::optional<TreeStatus> before = StatusOf(it->first);
        const std::optional<ContentReading> reading = it->second->Result();
        // Copied because the erase destroys the key that the iterator refers to.
        const std::string path = it->first;
        it = pending_.erase(it);
        Take(path, reading);
        const std::optional<TreeStatus> after = StatusOf(path);
        // A tree without any status before, neither registered nor looked at, counts as changed.
        changed = changed || !before || !after || !SameStatus(*before, *after);
    }
    return changed;
}

bool TreeGuard::Looking() const {
    return !pending_.empty();
}

bool TreeGuard::AwaitLooks() {
    bool waited = true;
    for (const auto& [path, pending] : pending_) {
        if (!pending->Wait(ContentWait::Look)) {
            waited = false;
            break;
        }
    }
    // Runs after a cancelled wait as well, so readings that had ended are not left behind; the
    // others stay pending.
    Collect();
    return waited;
}

bool TreeGuard::AwaitLookOf(const std::string& path) {
    const auto pending = pending_.find(path);
    if (pending == pending_.end()) {
        return true;
    }
    if (!pending->second->Wait(ContentWait::Read)) {
        // Nothing is collected here and the reading stays pending, so a later call can wait for it
        // again.
        return false;
    }
    Collect();
    return true;
}

// Turns a reading into a status, and into a register entry when the contents are new. With
// contents A registered at 10:00, a reading of A at 11:00 gives TimeMoved and keeps 10:00; a
// reading of B at 11:00 gives Changed and registers B at 11:00, so the next look at an untouched
// file gives InOrder.
void TreeGuard::Take(const std::string& path, const std::optional<ContentReading>& reading) {
    const RegisteredTree* known = register_.Find(path);
    TreeStatus status;
    status.path = path;
    if (known != nullptr) {
        status.lastChange = known->lastChange;
    }
    // Void when the file changed while it was read: left alone like a locked one, till the next look.
    if (!reading || !reading->Steady()) {
        // Asked again, as the file may have gone since the look began.
        if (Missing(path)) {
            status.state = TreeState::NotFound;
        } else {
            status.state = TreeState::Unreadable;
            if (const std::optional<FileTimes> times = ReadFileTimes(path)) {
                status.onDisk = times->exact;
            }
        }
        // Stored without a stamp, which keeps Restore from writing to this tree.
        looked_[path] = {status, std::nullopt};
        return;
    }
    const ExactFileTime onDisk = TimeOf(reading->stamps.before);
    status.onDisk = onDisk;
    if (known != nullptr && known->contents == reading->fingerprint) {
        status.state = known->lastChange == onDisk ? TreeState::InOrder : TreeState::TimeMoved;
        // The stamp goes along because Restore passes it on when it writes the time.
        looked_[path] = {status, reading->stamps.before};
        return;
    }
    // A tree seen for the first time has nothing to differ from: its time is taken as it is, and
    // the overview shows it in order rather than as an edit nobody made.
    status.state = known != nullptr ? TreeState::Changed : TreeState::InOrder;
    status.lastChange = onDisk;
    register_.Record({path, reading->fingerprint, onDisk, now_()});
    looked_[path] = {status, reading->stamps.before};
    Save();
}

std::vector<TreeStatus> TreeGuard::Overview() const {
    std::vector<TreeStatus> overview;
    for (const RegisteredTree& tree : register_.trees()) {
        // StatusOf has a value for any registered path, so the dereference holds.
        overview.push_back(*StatusOf(tree.path));
    }
    for (const auto& [path, look] : looked_) {
        const TreeState state = look.first.state;
        if (register_.Find(path) == nullptr && (state == TreeState::NotFound || state == TreeState::Unreadable)) {
            overview.push_back(look.first);
        }
    }
    return overview;
}

std::optional<TreeStatus> TreeGuard::StatusOf(const std::string& path) const {
    const RegisteredTree* known = register_.Find(path);
    const auto looked = looked_.find(path);
    if (looked != looked_.end()) {
        TreeStatus status = looked->second.first;
        // Taken from the register rather than from the look: Restore may correct the registered
        // time without updating the copy in the status.
        status.lastChange = known != nullptr ? std::optional(known->lastChange) : std::nullopt;
        return status;
    }
    if (known == nullptr) {
        return std::nullopt;
    }
    TreeStatus status;
    status.path = path;
    status.lastChange = known->lastChange;
    return status;
}

std::map<std::string, RestoreResult> TreeGuard::Restore(const std::vector<std::string>& trees) {
    std::map<std::string, RestoreResult> results;
    for (const std::string& path : trees) {
        if (!AwaitLookOf(path)) {
            results[path] = RestoreResult::NotMoved;
            continue;
        }
        // Looked up after the wait, since the Collect inside it can replace both the register
        // entry and the verdict.
        const RegisteredTree* known = register_.Find(path);
        const auto looked = looked_.find(path);
        if (known == nullptr || looked == looked_.end() || looked->second.first.state != TreeState::TimeMoved ||
            !looked->second.second) {
            results[path] = RestoreResult::NotMoved;
            continue;
        }
        const ExactFileTime right = known->lastChange;
        switch (SetTreeFileTime(path, right, &*looked->second.second)) {
        case TimeSet::Done: {
            // A file system that keeps coarser times (FAT: even seconds) kept its own near the one
            // written: that is now the time these contents have.
            const std::optional<FileTimes> back = ReadFileTimes(path);
            // When the time cannot be read back, the one written is assumed to have been kept.
            const ExactFileTime kept = back ? back->exact : right;
            // If 12:00:07 was written and 12:00:06 kept, the register must move to 12:00:06;
            // otherwise the next look would find the same contents at another time and report the
            // tree as moved again.
            if (kept != right) {
                RegisteredTree corrected = *known;
                corrected.lastChange = kept;
                corrected.recordedAt = now_();
                register_.Record(corrected);
                Save();
            }
            TreeStatus& status = looked->second.first;
            status.state = TreeState::InOrder;
            status.onDisk = kept;
            // The write moved the stamp: a later restore needs a new look.
            looked->second.second.reset();
            results[path] = RestoreResult::Restored;
            break;
        }
        case TimeSet::FileChanged:
            results[path] = RestoreResult::ChangedSinceLook;
            break;
        case TimeSet::Failed:
            results[path] = RestoreResult::Refused;
            break;
        }
    }
    return results;
}

std::map<std::string, RestoreResult> TreeGuard::RestoreAllMoved() {
    // The paths are gathered first because Restore changes the states in looked_ as it goes.
    std::vector<std::string> moved;
    for (const auto& [path, look] : looked_) {
        if (look.first.state == TreeState::TimeMoved) {
            moved.push_back(path);
        }
    }
    return Restore(moved);
}

void TreeGuard::RecordWritten(const std::string& path, const std::optional<ContentFingerprint>& contents,
                              const ExactFileTime& written) {
    // A look begun before the write would take the time written over for a moved one.
    pending_.erase(path);
    if (contents) {
        // Replaces what the register held, so the next look compares with the written time and
        // finds the tree in order.
        register_.Record({path, *contents, written, now_()});
        TreeStatus status;
        status.path = path;
        status.state = TreeState::InOrder;
        status.onDisk = written;
        status.lastChange = written;
        looked_[path] = {status, std::nullopt};
    } else {
        // Without an entry, the next look treats the tree as seen for the first time and registers
        // the time it then has.
        register_.Forget(path);
        looked_.erase(path);
    }
    Save();
}

void TreeGuard::Save() {
    if (!registerFile_.empty()) {
        register_.Save(registerFile_);
    }
}

} // namespace morvane
