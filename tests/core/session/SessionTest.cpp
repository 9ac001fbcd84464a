// The session's rules without windows: the folder check, what a run starts on and keeps, the choice
// of a tree, the reset and the manual date.

#include "SessionFixture.h"

#include "core/trees/TreePaths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

// An edit saved from outside: other contents of the same size, and the time the save gives.
void EditTree(const std::string& tree, const Wall& savedAt) {
    WriteBytes(tree, "TREE");
    SetWallTime(tree, savedAt);
}

const Wall kRemembered{2024, 3, 5, 10, 15, 33};
// What the reset writes back: the even second below.
const Wall kResetTo{2024, 3, 5, 10, 15, 32};
const Wall kMovedTo{2024, 8, 1, 12, 0, 1};
const Wall kSavedDuringReset{2024, 8, 1, 12, 0, 3};

TEST_F(SessionTest, FolderCheck) {
    const std::string treeA = MakeTree("TreesA", "Familie.aldf", {2024, 3, 5, 10, 15, 32});
    const std::string treeB = MakeTree("TreesB", "Andere.aldfx", {2023, 1, 2, 3, 4, 6});
    const std::string folderA = MakeAldfaerFolder("AldA", treeA);
    const std::string folderB = MakeAldfaerFolder("AldB", treeB);
    const std::string onlyExe = temp.MakeFolder("OnlyExe");
    temp.MakeFile("OnlyExe" + sep + "Aldfaer.exe");
    struct Case {
        const char* name;
        std::string folder;
        bool dropped;
        FolderCheck check;
        // The folder and tree the session is on afterwards, and where the folder dialog starts.
        std::string aldfaerFolder, tree, dialogStart;
    };
    const Case cases[] = {
        {"an Aldfaer folder", folderB, false, FolderCheck::Passed, folderB, treeB, folderB},
        {"the separator doubled, as typed", folderB + sep, false, FolderCheck::Passed, folderB + sep, treeB,
         folderB + sep},
        {"dropped: the dialog keeps its start", folderB, true, FolderCheck::Passed, folderB, treeB, folderA + sep},
        {"a missing folder", temp / "Weg", false, FolderCheck::NotAldfaer, folderA, treeA, folderA},
        {"a space before it", " " + folderB, false, FolderCheck::NotAldfaer, folderA, treeA, folderA},
        {"a tree file", treeB, false, FolderCheck::NotAldfaer, folderA, treeA, folderA},
        {"Aldfaer.exe without Aldfaer.ini", onlyExe, false, FolderCheck::NotAldfaer, folderA, treeA, folderA},
        {"dropped and refused: the dialog starts at the last good folder", treeB, true, FolderCheck::NotAldfaer,
         folderA, treeA, folderA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(OpenOn(folderA), FolderCheck::Passed);

        EXPECT_EQ(c.dropped ? session->CheckFolder(c.folder) : session->ChooseFolder(c.folder), c.check);
        EXPECT_EQ(session->aldfaerFolder(), c.aldfaerFolder);
        EXPECT_EQ(session->lastGoodFolder(), c.aldfaerFolder);
        EXPECT_EQ(session->iniProgramFile(), c.aldfaerFolder + sep + "Aldfaer.iniprogram");
        EXPECT_EQ(session->lastUsedTree(), c.tree);
        EXPECT_EQ(session->selectedTree(), c.tree);
        EXPECT_EQ(session->treeFolder(), TreeFolderOf(c.tree));
        EXPECT_EQ(session->rememberedTime().file(), c.tree);
        EXPECT_TRUE(session->timeFound());
        EXPECT_EQ(session->folderDialogStart(), c.dialogStart);
        EXPECT_EQ(fingerprints.started, c.check == FolderCheck::Passed ? 2 : 1);
        // The guard looked at each last-used tree through that reading, not with one of its own.
        EXPECT_EQ(looks.started, 0);
        session->trees().Collect();
        EXPECT_EQ(session->trees().StatusOf(c.tree).value_or(TreeStatus{}).state, TreeState::InOrder);
    }
}

TEST_F(SessionTest, StartOfARun) {
    const std::string tree = MakeTree("Trees", "Familie.aldf", {2024, 3, 5, 10, 15, 32});
    const std::string folder = MakeAldfaerFolder("Ald", tree);
    const std::string missing = temp / "Weg";
    struct Case {
        const char* name;
        std::string settings;
        FolderCheck check;
        std::string aldfaerFolder, tree;
    };
    const Case cases[] = {
        {"the stored folder passes", "[Options]\r\ncAldfaerMap=" + folder + "\r\n", FolderCheck::Passed, folder, tree},
        // The empty folder the check falls back on is loaded all the same: no tree, the root as tree folder.
        {"the stored folder is gone", "[Options]\r\ncAldfaerMap=" + missing + "\r\n", FolderCheck::NotAldfaer, "", ""},
        {"nothing stored: C:\\Aldfaer, not there", "[Options]\r\nGrKl=1\r\n", FolderCheck::NotAldfaer, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        EXPECT_EQ(OpenWith(c.settings), c.check);
        EXPECT_EQ(session->aldfaerFolder(), c.aldfaerFolder);
        EXPECT_EQ(session->iniProgramFile(), c.aldfaerFolder + sep + "Aldfaer.iniprogram");
        EXPECT_EQ(session->selectedTree(), c.tree);
        EXPECT_EQ(session->lastUsedTree(), c.tree);
        EXPECT_EQ(session->treeFolder(), TreeFolderOf(c.tree));
        EXPECT_EQ(session->timeFound(), !c.tree.empty());
        EXPECT_EQ(session->folderDialogStart(), c.aldfaerFolder + sep);
        EXPECT_TRUE(session->resetEnabled());
    }
}

// A drive not plugged in or a share not yet mounted must not cost the user the stored folder.
TEST_F(SessionTest, TheStoredFolderIsKeptUntilAFolderPasses) {
    const std::string folderA = MakeAldfaerFolder("AldA", "");
    const std::string folderB = MakeAldfaerFolder("AldB", "");
    const std::string missing = temp / "Weg";
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::vector<std::string> checked; // one after the other, during the run
        std::string kept;
    };
    const Case cases[] = {
        {"stored, gone, nothing else", missing, {}, missing},
        {"stored, gone, another gone too", missing, {temp / "Ook weg"}, missing},
        {"stored, gone, then one passes", missing, {folderB}, folderB},
        {"stored, gone, one passes and one fails", missing, {folderB, temp / "Ook weg"}, folderB},
        {"stored and there, then one fails", folderA, {missing}, folderA},
        {"stored and there, then another passes", folderA, {folderB}, folderB},
        {"none stored: the folder the run ends on", std::nullopt, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        OpenWith(c.stored ? "[Options]\r\ncAldfaerMap=" + *c.stored + "\r\n" : "");
        for (const std::string& folder : c.checked) {
            session->ChooseFolder(folder);
        }
        EXPECT_EQ(FolderKept(), c.kept);
    }
}

// The reset acts on the last-used tree only; a tree picked from the list is shown and can be given a
// time by hand, and a tree without a time leaves the time remembered before.
TEST_F(SessionTest, ChoosingATreeAndReopeningTheLastUsedOne) {
    const std::string a = MakeTree("Trees", "A.aldf", {2024, 3, 5, 10, 15, 32});
    const std::string b = MakeTree("Trees", "B.aldf", {2001, 2, 3, 4, 5, 6});
    const std::string old = MakeTree("Trees", "Oud.aldf", {1975, 6, 1, 12, 0, 0});
    const std::string missing = temp / "Weg.aldf";
    OpenOn(MakeAldfaerFolder("Ald", a));
    struct Step {
        const char* name;
        std::optional<std::string> chosen; // nothing: the last-used tree reopened
        std::string remembered;
        bool timeFound;
        bool resetEnabled;
        int readings;
    };
    const Step steps[] = {
        {"B", b, b, true, false, 2},
        {"a tree dated before 1980", old, b, false, false, 2},
        {"a missing tree", missing, b, false, false, 2},
        {"the last-used tree again", std::nullopt, a, true, true, 3},
        {"the missing tree, then", missing, a, false, false, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.chosen) {
            session->ChooseTree(*step.chosen);
        } else {
            session->ReopenLastUsedTree();
        }
        EXPECT_EQ(session->selectedTree(), step.chosen.value_or(a));
        EXPECT_EQ(session->rememberedTime().file(), step.remembered);
        EXPECT_EQ(session->timeFound(), step.timeFound);
        EXPECT_EQ(session->resetEnabled(), step.resetEnabled);
        // A reading of the contents goes with every time remembered, and with nothing else.
        EXPECT_EQ(fingerprints.started, step.readings);
        EXPECT_EQ(session->lastUsedTree(), a);
        EXPECT_EQ(session->treeFolder(), TreeFolderOf(a));
    }
}

std::optional<ContentReading> Void(std::optional<ContentReading> reading) {
    if (reading) {
        ++reading->stamps.after.changeTime;
    }
    return reading;
}

// Steady, but begun when the file already had another time than the one remembered.
std::optional<ContentReading> OfALaterTime(std::optional<ContentReading> reading) {
    if (reading) {
        ++reading->stamps.before.lastWriteTime;
        ++reading->stamps.after.lastWriteTime;
    }
    return reading;
}

TEST_F(SessionTest, ResetOutcomes) {
    using Read = std::function<std::optional<ContentReading>(const std::string&, int)>;
    struct Case {
        const char* name;
        // What happens to the tree between the start and the reset.
        std::function<void(const std::string& tree)> change;
        // How its contents read; empty: as they are.
        Read read;
        ResetOutcome outcome;
        // Readings started by the end, the remembered one first.
        int readings;
        bool readOnly = false;
        // An edit is saved during the reset, at kSavedDuringReset.
        bool savedDuringReset = false;
    };
    const auto moveTime = [](const std::string& tree) { SetWallTime(tree, kMovedTo); };
    const auto edit = [](const std::string& tree) { EditTree(tree, kMovedTo); };
    const Case cases[] = {
        // Compared, unchanged, written, and remembered anew.
        {"only the time moved", moveTime, {}, ResetOutcome::Done, 3},
        {"the contents changed", edit, {}, ResetOutcome::ContentsChanged, 2},
        {"the remembered reading is void", moveTime,
         [](const std::string& path, int n) { return n == 1 ? Void(FingerprintFile(path)) : FingerprintFile(path); },
         ResetOutcome::ContentsChanged, 1},
        {"the remembered reading began after the time moved", moveTime,
         [](const std::string& path, int n) {
             return n == 1 ? OfALaterTime(FingerprintFile(path)) : FingerprintFile(path);
         },
         ResetOutcome::ContentsChanged, 1},
        {"the reset's reading is void once, then steady", moveTime,
         [](const std::string& path, int n) { return n == 2 ? Void(FingerprintFile(path)) : FingerprintFile(path); },
         ResetOutcome::Done, 4},
        {"the reset's reading is void three times", moveTime,
         [](const std::string& path, int n) { return n > 1 ? Void(FingerprintFile(path)) : FingerprintFile(path); },
         ResetOutcome::ContentsChanged, 4},
        {"an edit saved after the reset's reading", moveTime,
         [](const std::string& path, int n) {
             std::optional<ContentReading> reading = FingerprintFile(path);
             if (n == 2) {
                 EditTree(path, kSavedDuringReset);
             }
             return reading;
         },
         ResetOutcome::ContentsChanged, 2, false, true},
        // Contents unknown then or now give no grounds to ask.
        {"the contents cannot be read", edit,
         [](const std::string&, int) -> std::optional<ContentReading> { return std::nullopt; }, ResetOutcome::Done, 2},
        {"the contents cannot be read now", edit,
         [](const std::string& path, int n) { return n == 1 ? FingerprintFile(path) : std::nullopt; },
         ResetOutcome::Done, 3},
        {"the tree is read-only",
         [](const std::string& tree) {
             SetWallTime(tree, kMovedTo);
             MakeReadOnly(tree);
         },
         {},
         ResetOutcome::Refused,
         2,
         true},
        {"the tree is gone",
         [](const std::string& tree) { std::filesystem::remove(ToFsPath(tree)); },
         {},
         ResetOutcome::Refused,
         2},
        {"the wait is given up",
         [this](const std::string& tree) {
             EditTree(tree, kMovedTo);
             fingerprints.cancelWaits = true;
         },
         {},
         ResetOutcome::Cancelled,
         1},
        // The new folder's last-used tree has no time: the one remembered is another tree's.
        {"the last-used tree is another",
         [this](const std::string&) { session->ChooseFolder(temp / "AldOther"); },
         {},
         ResetOutcome::NotTheRememberedTree,
         1},
    };
    MakeAldfaerFolder("AldOther", temp / "Weg.aldf");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.read) {
            fingerprints.read = c.read;
        }
        const std::string folder = "Case" + std::to_string(++n);
        const std::string tree = MakeTree(folder, "Jansen.aldf", kRemembered, 742'000'000);
        ASSERT_EQ(OpenOn(MakeAldfaerFolder(folder + sep + "Ald", tree)), FolderCheck::Passed);
        ASSERT_NO_FATAL_FAILURE(c.change(tree));
        const struct timespec before = MTime(tree);

        EXPECT_EQ(session->Reset(false), c.outcome);
        EXPECT_EQ(session->selectedTree(), session->lastUsedTree());
        if (c.outcome == ResetOutcome::Done) {
            EXPECT_EQ(MTime(tree).tv_sec, Seconds(kResetTo));
            EXPECT_EQ(MTime(tree).tv_nsec, 0);
            EXPECT_TRUE(session->timeFound());
            EXPECT_EQ(session->rememberedTime().file(), tree);
        } else if (c.savedDuringReset) {
            EXPECT_EQ(MTime(tree).tv_sec, Seconds(kSavedDuringReset));
        } else {
            EXPECT_TRUE(SameMTime(MTime(tree), before));
        }
        EXPECT_EQ(fingerprints.started, c.readings);
        // The comparison's waits, then, before writing, the guard's for its look at the tree, which
        // goes through the remembered reading.
        std::vector<ContentWait> waits = fingerprints.waits;
        if (!waits.empty() && waits.back() == ContentWait::Read) {
            waits.pop_back();
        }
        EXPECT_EQ(waits, std::vector<ContentWait>(waits.size(), ContentWait::Compare));
        EXPECT_EQ(session->SelectedTreeIsReadOnly(), c.readOnly);

        // The user's "Ja" to the question: written as it stands.
        if (c.outcome == ResetOutcome::ContentsChanged) {
            EXPECT_EQ(session->ResetOverChangedContents(false), ResetOutcome::Done);
            EXPECT_EQ(MTime(tree).tv_sec, Seconds(kResetTo));
            EXPECT_EQ(fingerprints.started, c.readings + 1);
        }
    }
}

TEST_F(SessionTest, ResetToTheEvenSecondOrExactly) {
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "even second");
        Restart();
        const std::string folder = exact ? "exact" : "even";
        const std::string tree = MakeTree(folder, "Jansen.aldf", kRemembered, 742'123'456);
        OpenOn(MakeAldfaerFolder(folder + sep + "Ald", tree));
        SetWallTime(tree, kMovedTo);

        EXPECT_EQ(session->Reset(exact), ResetOutcome::Done);
        EXPECT_EQ(MTime(tree).tv_sec, Seconds(exact ? kRemembered : kResetTo));
        // To the step the file system keeps: the nanosecond on Linux, 100 ns on Windows.
        EXPECT_EQ(MTime(tree).tv_nsec, exact ? 742'123'456 - 742'123'456 % kFileTimeStepNs : 0);
    }
}

TEST_F(SessionTest, ApplyOutcomes) {
    struct Case {
        const char* name;
        // Done before "Pas datum aan"; gives the tree it acts on.
        std::function<std::string(const std::string& lastUsed)> before;
        Wall composed;
        ApplyOutcome outcome;
        // Whether Morvane's own reading of the tree is waited for first.
        bool waits = true;
        bool readOnly = false;
    };
    const auto asStarted = [](const std::string& tree) { return tree; };
    const Case cases[] = {
        {"a date", asStarted, {2024, 12, 5, 23, 55, 55}, ApplyOutcome::Done},
        {"the first second there is", asStarted, {1980, 1, 1, 0, 0, 0}, ApplyOutcome::Done},
        {"a date before 1980", asStarted, {1979, 12, 31, 23, 59, 59}, ApplyOutcome::Refused},
        {"a read-only tree",
         [](const std::string& tree) {
             MakeReadOnly(tree);
             return tree;
         },
         {2024, 12, 5, 23, 55, 55},
         ApplyOutcome::Refused,
         true,
         true},
        {"the wait is given up",
         [this](const std::string& tree) {
             fingerprints.cancelWaits = true;
             return tree;
         },
         {2024, 12, 5, 23, 55, 55},
         ApplyOutcome::Cancelled},
        // No time of its own remembered, so no reading of it is under way.
        {"a chosen tree dated before 1980",
         [this](const std::string&) {
             const std::string old = MakeTree("Oud", "Oud.aldf", {1975, 6, 1, 12, 0, 0});
             session->ChooseTree(old);
             return old;
         },
         {2024, 12, 5, 23, 55, 55},
         ApplyOutcome::Done,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        const std::string folder = "Case" + std::to_string(++n);
        const std::string lastUsed = MakeTree(folder, "Jansen.aldf", kRemembered);
        OpenOn(MakeAldfaerFolder(folder + sep + "Ald", lastUsed));
        std::string tree;
        ASSERT_NO_FATAL_FAILURE(tree = c.before(lastUsed));
        const struct timespec before = MTime(tree);
        const PackedFileDate remembered = session->rememberedTime().packed();
        fingerprints.waits.clear();

        const Wall& w = c.composed;
        EXPECT_EQ(session->Apply(SafeEncodeDateTime(w.year, w.month, w.day, w.hour, w.minute, w.second, 0)), c.outcome);
        if (c.outcome == ApplyOutcome::Done) {
            EXPECT_EQ(MTime(tree).tv_sec, Seconds({w.year, w.month, w.day, w.hour, w.minute, w.second - w.second % 2}));
            EXPECT_EQ(MTime(tree).tv_nsec, 0);
        } else {
            EXPECT_TRUE(SameMTime(MTime(tree), before));
        }
        // The session's wait, then the guard's for its look, which goes through the same reading.
        std::vector<ContentWait> waits;
        if (c.waits) {
            waits = {ContentWait::Read};
            if (c.outcome != ApplyOutcome::Cancelled) {
                waits.push_back(ContentWait::Read);
            }
        }
        EXPECT_EQ(fingerprints.waits, waits);
        EXPECT_EQ(session->SelectedTreeIsReadOnly(), c.readOnly);
        // Nothing is read again until a refresh.
        EXPECT_EQ(session->rememberedTime().packed(), remembered);
    }
}

} // namespace
} // namespace morvane::test
