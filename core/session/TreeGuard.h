#pragma once

// The rule that guards every tree's time across runs. Looking at a tree reads its contents whole:
// - the same contents as registered, another time: the tree was only opened (Aldfaer moves the time
//   of every tree it closes), and its right time is the registered one, which a restore puts back;
// - other contents, or a tree not registered yet: it was changed, and the register takes these
//   contents with the time they have now;
// - a tree that cannot be read (missing, locked) is left alone, and so is its entry.
// A time Morvane writes itself (a reset, "Pas datum aan", a restore) is recorded as the right time
// for the contents it was written over. Reads go through ContentFingerprints, so nothing here has
// threads of its own; the register is saved after every change to it.

#include "core/filetime/FileDate.h"
#include "core/session/ContentFingerprints.h"
#include "core/session/TreeRegister.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

enum class TreeState {
    // Its time is its last real change.
    InOrder,
    // Only opened: the contents are the registered ones, the time is not. A restore puts it back.
    TimeMoved,
    // Changed at the last look: the register now holds these contents and their time.
    Changed,
    // Not there (a drive not plugged in, the tree moved or deleted).
    NotFound,
    // There, but its contents could not be read to the end (locked, no access, changing meanwhile).
    Unreadable,
    // Registered, not looked at yet in this run.
    NotLookedAt,
};

// One registered tree as the last look found it.
struct TreeStatus {
    std::string path;
    TreeState state = TreeState::NotLookedAt;
    // The time on disk at the look; nothing when not found or not looked at.
    std::optional<ExactFileTime> onDisk;
    // The registered last real change; nothing for a tree not (or no longer) registered.
    std::optional<ExactFileTime> lastChange;
};

enum class RestoreResult {
    // The right time is on the tree again, read back.
    Restored,
    // Not a tree that was only opened at its last look: nothing written.
    NotMoved,
    // The tree changed since that look (its stamp moved): nothing written; the next look tells.
    ChangedSinceLook,
    // The system refused the time (read-only, missing, ...).
    Refused,
};

class TreeGuard {
public:
    // What "now" is when an entry is recorded (UTC); the system clock unless a test sets one.
    using Clock = std::function<FileTime()>;

    // `fingerprints` must outlive the guard. `registerFile` is read at once and written after every
    // change; empty: a register in memory only.
    TreeGuard(ContentFingerprints& fingerprints, std::string registerFile, Clock now = {});
    TreeGuard(const TreeGuard&) = delete;
    TreeGuard& operator=(const TreeGuard&) = delete;

    // Starts reading each of `trees` (not twice for a tree whose reading is still going); missing
    // trees are noted at once. The findings come in through Collect.
    void Look(const std::vector<std::string>& trees);
    // Looks at `path` through `reading`, which someone else began on it just now, unless a look of it
    // is going already: the same contents need not be read twice.
    void LookThrough(const std::string& path, std::shared_ptr<PendingContent> reading);
    // Looks at every registered tree.
    void LookAtAll();
    // Takes in every reading that has ended; true when that changed any tree's status.
    bool Collect();
    // Whether readings are still going.
    bool Looking() const;
    // Waits for the reading of `path`, if one is going (showing ContentWait::Read), then collects:
    // Windows sets no time on a file that is open for reading. False when the user gave up waiting.
    bool AwaitLookOf(const std::string& path);
    // Waits for every reading going (showing ContentWait::Look), then collects. False when the
    // user gave up waiting; what had ended is collected all the same.
    bool AwaitLooks();

    // Every registered tree, and every tree looked at this run that could not be read or found, in
    // the register's order with those after it.
    std::vector<TreeStatus> Overview() const;
    std::optional<TreeStatus> StatusOf(const std::string& path) const;

    // Puts the right time back on each of `trees` that was only opened at its last look, only while
    // its stamp is still the one that look read. Afterwards the tree is in order. A look of the tree
    // still going is waited for first; a tree whose wait the user gave up is left alone (NotMoved).
    std::map<std::string, RestoreResult> Restore(const std::vector<std::string>& trees);
    // Restore of every tree whose last look found it only opened.
    std::map<std::string, RestoreResult> RestoreAllMoved();

    // Morvane wrote `written` onto `path` over the contents `contents` (a reset, "Pas datum aan"):
    // that is now the tree's right time. With the contents unknown the entry is dropped, so that no
    // later look takes the written time for a moved one.
    void RecordWritten(const std::string& path, const std::optional<ContentFingerprint>& contents,
                       const ExactFileTime& written);

    const TreeRegister& treeRegister() const { return register_; }

private:
    struct Look;
    void Take(const std::string& path, const std::optional<ContentReading>& reading);
    void Save();

    ContentFingerprints& fingerprints_;
    std::string registerFile_;
    Clock now_;
    TreeRegister register_;
    // Shared where the look goes through someone else's reading (LookThrough).
    std::map<std::string, std::shared_ptr<PendingContent>> pending_;
    // What the last look at each tree found this run, with the stamp it read (for the restore).
    std::map<std::string, std::pair<TreeStatus, std::optional<platform::FileStamp>>> looked_;
};

} // namespace morvane
