// The guard over every tree's time: what a look finds, what a restore puts back, and how the session
// feeds it.

#include "SessionFixture.h"

#include "core/session/TreeGuard.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace morvane {
// GoogleTest looks for PrintTo in the namespace of the printed type, so this one has to stand in
// morvane, outside the test namespace. With it a failed comparison shows a state by name instead
// of as raw bytes or a number.
inline void PrintTo(TreeState state, std::ostream* out) {
    // Indexed by the enumerator's own value: the names must stand in the order of TreeState, with
    // one for each state. A state added or moved there has to be added or moved here too.
    const char* const names[] = {"InOrder", "TimeMoved", "Changed", "NotFound", "Unreadable", "NotLookedAt"};
    *out << names[static_cast<int>(state)];
}
// Also used for the results inside the maps that the restore tests compare, since GoogleTest
// prints a container element by element through the same lookup.
inline void PrintTo(RestoreResult result, std::ostream* out) {
    const char* const names[] = {"Restored", "NotMoved", "ChangedSinceLook", "Refused"};
    *out << names[static_cast<int>(result)];
}
} // namespace morvane

namespace morvane::test {
namespace {

// The odd second matters: a reset that is not exact goes to the even second below, so 10:15:33
// becomes 10:15:32 and can be told from an exact one.
const Wall kLastChange{2024, 3, 5, 10, 15, 33};
const Wall kOpenedAt{2024, 8, 1, 12, 0, 1};
const Wall kEditedAt{2024, 8, 2, 9, 30, 0};

// A time that can't be read counts as a failure but doesn't stop the test; the empty value
// returned then lets the caller's comparison go on.
ExactFileTime TimeOnDisk(const std::string& path) {
    const std::optional<FileTimes> times = ReadFileTimes(path);
    EXPECT_TRUE(times.has_value()) << path;
    return times ? times->exact : ExactFileTime{};
}

// Changes the contents first and the time after, because writing the file sets its time to now and
// would undo savedAt. The tests count on "TREE" being other contents than MakeTree wrote.
void Edit(const std::string& tree, const Wall& savedAt) {
    WriteBytes(tree, "TREE");
    SetWallTime(tree, savedAt);
}

// Stands for a file that can't be read at all. The parameters are there only to fit looks.read.
std::optional<ContentReading> Unreadable(const std::string&, int) {
    return std::nullopt;
}
// Read while something wrote to the file.
std::optional<ContentReading> Unsteady(const std::string& path, int) {
    // The fingerprint is the real one; only the change time stamped after the reading is raised by
    // one. The contents thus look right, and the stamps alone tell that the reading can't be
    // relied on.
    std::optional<ContentReading> reading = FingerprintFile(path);
    if (reading) {
        ++reading->stamps.after.changeTime;
    }
    return reading;
}

// Adds to the session fixture a register file and a clock that the guards and sessions of one test
// share, so that a new guard or session knows what an earlier one recorded.
class TreeGuardTest : public SessionTest {
protected:
    const std::string registerFile = temp / "stambomen.txt";
    // A clock that goes up by one at each reading: the first gives 1001, and no two records get
    // the same time. Between readings it holds the time last given out, which a test can compare
    // with a recorded one.
    FileTime ticks = 1'000;

    std::unique_ptr<TreeGuard> NewGuard() {
        return std::make_unique<TreeGuard>(looks, registerFile, [this] { return ++ticks; });
    }

    // Look begins the reading, Collect takes in what has ended, and only then does StatusOf give
    // the outcome. Without the Collect the status would still be the one from before the look.
    static TreeStatus LookAt(TreeGuard& guard, const std::string& tree) {
        guard.Look({tree});
        guard.Collect();
        EXPECT_FALSE(guard.Looking()) << "the stand-in's readings end at once";
        const std::optional<TreeStatus> status = guard.StatusOf(tree);
        EXPECT_TRUE(status.has_value()) << tree;
        return status.value_or(TreeStatus{});
    }

    // Loads the file anew, so it shows what was really saved and not what a guard holds in memory.
    // It returns a copy because Find points into reg, which ends with this method.
    std::optional<RegisteredTree> OnFile(const std::string& tree) const {
        const TreeRegister reg = TreeRegister::Load(registerFile);
        const RegisteredTree* found = reg.Find(tree);
        return found != nullptr ? std::optional(*found) : std::nullopt;
    }
};

// The first look registers the tree; the guard goes (Morvane ends), the tree meets its fate, and a
// new guard over the same register file looks again.
TEST_F(TreeGuardTest, TheSecondLookAfterARestart) {
    using Read = std::function<std::optional<ContentReading>(const std::string&, int)>;
    struct Case {
        const char* name;
        std::function<void(const std::string& tree)> change;
        Read read;
        TreeState state;
        RestoreResult restore;
        // The register takes the tree as it is now.
        bool recorded = false;
    };
    const auto none = [](const std::string&) {};
    const auto open = [](const std::string& tree) { SetWallTime(tree, kOpenedAt, 5); };
    const auto edit = [](const std::string& tree) { Edit(tree, kEditedAt); };
    const auto remove = [](const std::string& tree) { std::filesystem::remove(ToFsPath(tree)); };
    // The same opening is read in three ways: only a reading that succeeds and holds steady shows
    // that the contents are unchanged and the time may go back. Locked or written while read, the
    // tree is Unreadable and its time is left alone.
    const Case cases[] = {
        {"untouched", none, StandInFingerprints::AsTheFileIs, TreeState::InOrder, RestoreResult::NotMoved},
        {"only opened", open, StandInFingerprints::AsTheFileIs, TreeState::TimeMoved, RestoreResult::Restored},
        {"edited", edit, StandInFingerprints::AsTheFileIs, TreeState::Changed, RestoreResult::NotMoved, true},
        {"opened, but locked", open, Unreadable, TreeState::Unreadable, RestoreResult::NotMoved},
        {"opened, and written while read", open, Unsteady, TreeState::Unreadable, RestoreResult::NotMoved},
        {"gone", remove, StandInFingerprints::AsTheFileIs, TreeState::NotFound, RestoreResult::NotMoved},
    };
    // Gives each case its own folder. The register file is shared by the cases, so a path used
    // twice would already be known at what should be its first look.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left Unreadable or Unsteady in looks.read, and the first look
        // below has to succeed.
        looks.Clear();
        const std::string tree = MakeTree("Case" + std::to_string(++n), "Familie.aldf", kLastChange, 123'456'789);
        // The same moment in two forms: as the platform keeps it, to check the file itself, and as
        // the guard reports and registers it.
        const struct timespec original = MTime(tree);
        const ExactFileTime right = TimeOnDisk(tree);
        {
            // The block ends the first guard before the tree changes. What the second guard knows
            // of the tree can then only come from the register file.
            const std::unique_ptr<TreeGuard> first = NewGuard();
            // Seen for the first time: nothing to differ from.
            const TreeStatus seen = LookAt(*first, tree);
            EXPECT_EQ(seen.state, TreeState::InOrder);
            EXPECT_EQ(seen.lastChange, right);
        }
        const std::optional<RegisteredTree> registered = OnFile(tree);
        ASSERT_TRUE(registered.has_value());
        EXPECT_EQ(registered->lastChange, right);

        // Done while no guard exists, as when Aldfaer runs after Morvane has ended.
        c.change(tree);
        // Taken after the change, to show later that a tree not restored kept this time. For the
        // removed tree there is no such time, and the check below leaves that case out.
        const struct timespec changed = MTime(tree);
        // Set only now, so that the first look could register the tree from a proper reading.
        looks.read = c.read;
        const std::unique_ptr<TreeGuard> guard = NewGuard();
        // The new guard knows the tree from the register before any look, but claims nothing about
        // it yet.
        EXPECT_EQ(guard->StatusOf(tree)->state, TreeState::NotLookedAt);
        const TreeStatus status = LookAt(*guard, tree);
        EXPECT_EQ(status.state, c.state);
        // Restore answers for the tree it was asked about even when it had nothing to put back;
        // at() would throw if the entry were absent. RestoreAllMoved differs: it lists only the
        // trees that had moved.
        EXPECT_EQ(guard->Restore({tree}).at(tree), c.restore);

        if (c.restore == RestoreResult::Restored) {
            // Back to the nanosecond the platform keeps.
            EXPECT_TRUE(SameMTime(MTime(tree), original));
            // Asked without a new look: the restore itself must bring the status up to date.
            EXPECT_EQ(guard->StatusOf(tree)->state, TreeState::InOrder);
            EXPECT_EQ(guard->StatusOf(tree)->onDisk, right);
        } else if (c.state != TreeState::NotFound) {
            // NotMoved must mean that nothing was written, also where the time had moved but the
            // contents could not be read.
            EXPECT_TRUE(SameMTime(MTime(tree), changed));
        }
        if (c.recorded) {
            // Fingerprinted here apart from the guard, to check the recorded contents against the
            // file. Comparing with ticks works because recording the edit was the last thing to
            // read the clock.
            const ContentReading now = FingerprintFile(tree).value();
            EXPECT_EQ(status.lastChange, TimeOnDisk(tree));
            EXPECT_EQ(OnFile(tree), (RegisteredTree{tree, now.fingerprint, TimeOnDisk(tree), ticks}));
        } else {
            // A moved, locked or missing tree keeps its registered time as the right one. The
            // whole entry must be the same, the time of recording included, so a look that finds
            // no new contents doesn't record again.
            EXPECT_EQ(status.lastChange, right);
            EXPECT_EQ(OnFile(tree), registered);
        }
        // Nothing here waits: looks are collected when ended.
        EXPECT_TRUE(looks.waits.empty());
    }
}

// A restore acts on what the last look found, so it has to check the file again before writing.
// Each case has a tree found moved, changes it behind the guard's back, and expects the time then
// on disk to stay.
TEST_F(TreeGuardTest, NoRestoreOverWhatChangedSinceTheLook) {
    struct Case {
        const char* name;
        std::function<void(const std::string& tree)> afterLook;
        RestoreResult restore;
    };
    // The second case changes the time alone, and that is enough to hold the restore back. The
    // third leaves the time as the look found it, so the restore does try, and the write is what
    // fails.
    const Case cases[] = {
        {"edited", [](const std::string& tree) { Edit(tree, kEditedAt); }, RestoreResult::ChangedSinceLook},
        {"opened again", [](const std::string& tree) { SetWallTime(tree, kEditedAt); },
         RestoreResult::ChangedSinceLook},
        {"made read-only", [](const std::string& tree) { MakeReadOnly(tree); }, RestoreResult::Refused},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree = MakeTree("Case" + std::to_string(++n), "Familie.aldf", kLastChange);
        const std::unique_ptr<TreeGuard> guard = NewGuard();
        // Registers kLastChange as the right time; without this look the next one would be the
        // first and would find the opened tree in order.
        LookAt(*guard, tree);
        SetWallTime(tree, kOpenedAt);
        ASSERT_EQ(LookAt(*guard, tree).state, TreeState::TimeMoved);

        // A fatal assertion in a helper only leaves that helper. This wrapper ends the test as
        // well, so that no restore is judged on a change that didn't happen.
        ASSERT_NO_FATAL_FAILURE(c.afterLook(tree));
        const struct timespec before = MTime(tree);
        // One entry, though the register file also holds the trees of the earlier cases: this
        // guard hasn't looked at those, so to it they are not moved.
        EXPECT_EQ(guard->RestoreAllMoved(), (std::map<std::string, RestoreResult>{{tree, c.restore}}));
        EXPECT_TRUE(SameMTime(MTime(tree), before));
    }
}

// Two runs of a session over one register, with the trees changed in between. It shows which trees
// the session hands to the guard by itself and that a restore of all touches just the moved one.
TEST_F(TreeGuardTest, TheSessionLooksAtTheFolderTreesAndTheChosenOne) {
    // The fraction of a second is there to show that the restore at the end brings back more than
    // whole seconds.
    const std::string lastUsed = MakeTree("Trees", "Jansen.aldf", kLastChange, 987'654'321);
    const std::string edited = MakeTree("Trees", "Pietersen.aldf", kLastChange);
    const std::string untouched = MakeTree("Trees", "Klaassen.aldf", kLastChange);
    // Lies outside the Aldfaer folder's list, so it can reach the guard only through ChooseTree.
    const std::string chosen = MakeTree("Elders", "Anders.aldf", kLastChange);
    const std::string folder = MakeAldfaerFolder("Ald", lastUsed);
    // Lists three trees: the recent one and two from the history. Pietersen comes before Klaassen
    // here, so that the order found later can't simply be the order of this file.
    WriteBytes(folder + sep + "Aldfaer.iniprogram", "[Main]\r\nRecent=" + lastUsed + "\r\n[Path]\r\nFileHistory0=" +
                                                        edited + "\r\nFileHistory1=" + untouched + "\r\n");
    const struct timespec original = MTime(lastUsed);

    // One run registers them; Aldfaer runs after it.
    session = NewSession(registerFile, [this] { return ++ticks; });
    ASSERT_EQ(OpenOn(folder), FolderCheck::Passed);
    session->trees().Collect();
    // The three trees the ini-program file names; Anders.aldf hasn't been chosen yet.
    EXPECT_EQ(session->trees().treeRegister().trees().size(), 3u);
    // Ends the first run before the trees change, so that the second has only the register to
    // compare with.
    session.reset();
    SetWallTime(lastUsed, kOpenedAt);
    Edit(edited, kEditedAt);
    const struct timespec editedAt = MTime(edited);

    // The next run finds what happened, and puts back only the time of the tree that was opened.
    session = NewSession(registerFile, [this] { return ++ticks; });
    ASSERT_EQ(OpenOn(folder), FolderCheck::Passed);
    session->trees().Collect();
    // A tree new to the register: this look is its first, which is why it is expected in order
    // below.
    session->ChooseTree(chosen);
    session->trees().Collect();
    std::vector<std::pair<std::string, TreeState>> states;
    // The first run recorded Jansen, Klaassen and Pietersen in one look, hence by name. Anders
    // comes last although its name sorts first, because it was recorded later; recording the
    // edited Pietersen again doesn't move it.
    for (const TreeStatus& status : session->trees().Overview()) {
        states.emplace_back(status.path, status.state);
    }
    // In the order first recorded: those of one look by name.
    EXPECT_EQ(states, (std::vector<std::pair<std::string, TreeState>>{{lastUsed, TreeState::TimeMoved},
                                                                      {untouched, TreeState::InOrder},
                                                                      {edited, TreeState::Changed},
                                                                      {chosen, TreeState::InOrder}}));
    EXPECT_EQ(session->trees().RestoreAllMoved(),
              (std::map<std::string, RestoreResult>{{lastUsed, RestoreResult::Restored}}));
    EXPECT_TRUE(SameMTime(MTime(lastUsed), original));
    // The edited tree has a new right time of its own, and putting back the old one would hide a
    // real change.
    EXPECT_TRUE(SameMTime(MTime(edited), editedAt));
    // The session never waited for a look.
    EXPECT_TRUE(looks.waits.empty());
}

// A time Morvane wrote is the tree's right time: the next look finds it in order, not moved.
TEST_F(TreeGuardTest, WhatTheSessionWritesIsTheRightTime) {
    struct Case {
        const char* name;
        // Runs after the session has read and registered the tree and before it writes, so the
        // session must notice the change itself.
        std::function<void(const std::string& tree)> change;
        std::function<void(Session& session)> write;
        // The contents written over are known, and the register keeps them.
        bool contentsKnown;
    };
    const auto open = [](const std::string& tree) { SetWallTime(tree, kOpenedAt); };
    // Makes the write for one case; exact is copied into the inner function, which runs long after
    // this one has returned.
    const auto reset = [](bool exact) {
        return [exact](Session& s) { EXPECT_EQ(s.Reset(exact), ResetOutcome::Done); };
    };
    const auto apply = [](Session& s) {
        EXPECT_EQ(s.Apply(SafeEncodeDateTime(2024, 12, 5, 23, 55, 56, 0)), ApplyOutcome::Done);
    };
    // The register may keep an entry only if the contents under the new time are known. A date set
    // on a tree untouched since its reading keeps them known. Once the tree was opened, setting a
    // date no longer shows that they are the same, so the entry goes; a reset of the opened tree
    // does keep it.
    const Case cases[] = {
        // Back to the even second below the registered one, which then is the right time.
        {"a reset", open, reset(false), true},
        {"an exact reset", open, reset(true), true},
        {"a date set on the tree as it was read", [](const std::string&) {}, apply, true},
        {"a date set on a tree opened since it was read", open, apply, false},
        {"a reset over changed contents", [](const std::string& tree) { Edit(tree, kEditedAt); },
         [](Session& s) {
             // The plain reset must decline first; only the separate call writes over changed
             // contents.
             EXPECT_EQ(s.Reset(false), ResetOutcome::ContentsChanged);
             EXPECT_EQ(s.ResetOverChangedContents(false), ResetOutcome::Done);
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "Case" + std::to_string(++n);
        const std::string tree = MakeTree(folder, "Jansen.aldf", kLastChange);
        session = NewSession(registerFile, [this] { return ++ticks; });
        ASSERT_EQ(OpenOn(MakeAldfaerFolder(folder + sep + "Ald", tree)), FolderCheck::Passed);
        // Takes in the first look before the change, so that the register holds the tree as it was
        // and not as changed.
        session->trees().Collect();
        c.change(tree);
        c.write(*session);

        // Points into the session's own register, so it is used before the look below, which may
        // record the tree again.
        const RegisteredTree* kept = session->trees().treeRegister().Find(tree);
        EXPECT_EQ(kept != nullptr, c.contentsKnown);
        if (kept != nullptr) {
            EXPECT_EQ(kept->lastChange, TimeOnDisk(tree));
            EXPECT_EQ(kept->contents, FingerprintFile(tree).value().fingerprint);
        }
        // A tree still registered is compared with the time just written; one whose entry went is
        // seen as new and registered as it is. Both must come out in order.
        const TreeStatus status = LookAt(session->trees(), tree);
        EXPECT_EQ(status.state, TreeState::InOrder);
        EXPECT_EQ(status.onDisk, TimeOnDisk(tree));
        EXPECT_EQ(status.lastChange, TimeOnDisk(tree));
        EXPECT_EQ(OnFile(tree).value_or(RegisteredTree{}).lastChange, TimeOnDisk(tree));
    }
}

// Windows sets no time on a file open for reading: a write by the session waits for a look of that
// tree still going, and a wait given up writes nothing.
TEST_F(TreeGuardTest, TheSessionWritesOnlyOnceTheLookOfTheTreeHasEnded) {
    // Each write tells whether it wrote, so one loop can hold both against the same expectation.
    // Refused is ruled out inside, since a wait given up must not pass for a write the system
    // turned down.
    const struct {
        const char* name;
        std::function<bool(Session& session)> write; // true when it wrote
    } writes[] = {{"reset",
                   [](Session& s) {
                       const ResetOutcome outcome = s.Reset(true);
                       EXPECT_NE(outcome, ResetOutcome::Refused);
                       return outcome == ResetOutcome::Done;
                   }},
                  {"date set", [](Session& s) {
                       const ApplyOutcome outcome = s.Apply(SafeEncodeDateTime(2024, 12, 5, 23, 55, 56, 0));
                       EXPECT_NE(outcome, ApplyOutcome::Refused);
                       return outcome == ApplyOutcome::Done;
                   }}};
    int n = 0;
    for (const auto& w : writes) {
        // Each write runs twice, waited for and given up, which makes four trees in folders Case1
        // to Case4.
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (cancel ? ", wait given up" : ", waited"));
            const std::string folder = "Case" + std::to_string(++n);
            const std::string tree = MakeTree(folder, "Jansen.aldf", kLastChange);
            session = NewSession(registerFile, [this] { return ++ticks; });
            ASSERT_EQ(OpenOn(MakeAldfaerFolder(folder + sep + "Ald", tree)), FolderCheck::Passed);
            // Gives the reset something to put back, and the check below a time that both the
            // reset and the set date differ from.
            SetWallTime(tree, kOpenedAt);
            const ExactFileTime opened = TimeOnDisk(tree);
            // The look begun with the session went through the session's own reading, which its write
            // waits for anyway; a later look (all trees, as the overview's) reads on its own.
            session->trees().Collect();
            // Not collected on purpose: to the session this look is still going when the write
            // comes.
            session->trees().LookAtAll();
            // Drops waits from the opening, so that the list holds only what the write below
            // causes.
            looks.waits.clear();
            looks.cancelWaits = cancel;

            EXPECT_EQ(w.write(*session), !cancel);
            // One wait in both cases: giving up ends the write and doesn't lead to another try.
            EXPECT_EQ(looks.waits, std::vector<ContentWait>{ContentWait::Read});
            // The file itself must agree with the answer: its time changes when the wait was seen
            // through and stays when it was given up.
            EXPECT_EQ(TimeOnDisk(tree) != opened, !cancel);
            // Also takes back cancelWaits, which would otherwise reach into the opening of the
            // next session.
            looks.Clear();
        }
    }
}

} // namespace
} // namespace morvane::test
