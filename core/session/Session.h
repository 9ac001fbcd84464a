#pragma once

// What Morvane knows during a run and the rules it keeps: the Aldfaer folder and its check, the
// last-used tree and the tree whose time is shown, the remembered time with the fingerprint of the
// contents it belongs to, and the reset and the manual date that act on that tree. It calls the
// platform layer and the settings class and shows nothing: every rule ends in a value, which the
// main window turns into controls, message boxes and questions.

#include "core/filetime/DateTimeRules.h"
#include "core/filetime/RememberedTime.h"
#include "core/session/ContentFingerprints.h"
#include "core/session/TreeGuard.h"

#include <memory>
#include <optional>
#include <string>

namespace morvane {

class TIniFile;

enum class FolderCheck {
    // The folder is an Aldfaer installation, now the session's, with its last-used tree loaded.
    Passed,
    // It is not: the session is back on the last folder that passed (empty when none did).
    NotAldfaer,
};

enum class ResetOutcome {
    // The remembered time is on the tree again, and read back from it.
    Done,
    // The last-used tree is not the tree whose time is remembered: nothing was written.
    NotTheRememberedTree,
    // The system refused the time (read-only, missing, no plain file, no valid date).
    Refused,
    // The contents changed since the time was remembered: the old time could hide that edit from a
    // synchronisation or back-up program. Nothing was written; ResetOverChangedContents writes it
    // once the user has agreed.
    ContentsChanged,
    // The user gave up waiting for the contents to be read: nothing was written.
    Cancelled,
};

enum class ApplyOutcome { Done, Refused, Cancelled };

class Session {
public:
    // `fingerprints` reads the trees' contents; it must outlive the session, as must `looks`, which
    // reads them for the tree guard (the same reader when none is given). `treeRegisterFile` is the
    // guard's register (empty: in memory only); `now` its clock.
    explicit Session(ContentFingerprints& fingerprints, std::string treeRegisterFile = {}, TreeGuard::Clock now = {},
                     ContentFingerprints* looks = nullptr);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The Aldfaer folder as stored ("C:\Aldfaer" when none is): not checked yet, see Open.
    void ReadSettings(const TIniFile& settings);
    // Sets the folder to keep, unsaved. A folder that never passed this run (a drive not plugged in,
    // a share not yet mounted) keeps what was stored, so it is found again when it is back. False,
    // nothing set, for a folder whose name holds a line break: it served this run only.
    bool WriteSettings(TIniFile& settings) const;

    // Start of a run: checks the folder read from the settings. One that fails still loads the
    // folder the check fell back on (no last-used tree, the root as tree folder). The reset is
    // enabled, and the folder dialog starts inside the folder.
    FolderCheck Open();
    // A folder typed or picked in the folder dialog: checked, and where the dialog starts next.
    FolderCheck ChooseFolder(const std::string& folder);
    // A folder dropped on the window: checked; the dialog's start moves only when it fails.
    FolderCheck CheckFolder(const std::string& folder);

    // A tree picked from the list: its time is read (and remembered when it has one); the reset,
    // which acts on the last-used tree only, is disabled.
    void ChooseTree(const std::string& tree);
    // Back to the last-used tree, its time read again; the reset is enabled.
    void ReopenLastUsedTree();

    // Puts the remembered time back on the last-used tree, which becomes the selected tree whatever
    // the outcome: to the even second, or `exact` to the last step the file system keeps. Waits for
    // the contents first. A tree whose contents are unchanged is written only while it stays as it
    // was compared; contents unknown then or now give no grounds to ask.
    ResetOutcome Reset(bool exact);
    // After ContentsChanged and the user's "Ja": writes the remembered time without comparing.
    // Done, NotTheRememberedTree or Refused.
    ResetOutcome ResetOverChangedContents(bool exact);

    // "Pas datum aan": writes `composed` (local, to the even second) onto the selected tree, once
    // Morvane's own reading of it has ended. The remembered time stays.
    ApplyOutcome Apply(TDateTime composed);

    // The selected tree is a file with its read-only attribute set: clearing that may let a refused
    // time through.
    bool SelectedTreeIsReadOnly() const;

    // The Aldfaer folder as the check left it (a Windows path that passed: the folder it names here).
    const std::string& aldfaerFolder() const { return aldfaerFolder_; }
    const std::string& lastGoodFolder() const { return lastGoodFolder_; }
    const std::string& iniProgramFile() const { return iniProgramFile_; }
    // The tree Aldfaer used last, as its ini-program file names it.
    const std::string& lastUsedTree() const { return lastUsedTree_; }
    // The tree the captions name and whose time is shown, remembered and set.
    const std::string& selectedTree() const { return selectedTree_; }
    // The folder the all-trees list searches: the last-used tree's.
    const std::string& treeFolder() const { return treeFolder_; }
    const std::string& folderDialogStart() const { return folderDialogStart_; }
    // Only a tree with a time replaces it: one without leaves the time remembered before.
    const RememberedTime& rememberedTime() const { return remembered_; }
    // Whether the last look at the selected tree found a time.
    bool timeFound() const { return timeFound_; }
    // Whether the reading of the remembered tree's contents has ended (or none was started).
    bool RememberedContentReady() const { return !rememberedContent_ || rememberedContent_->IsReady(); }
    bool resetEnabled() const { return resetEnabled_; }

    // Every tree's last real change. The session starts its looks (a folder that passes: the
    // last-used tree and Aldfaer's history; a tree chosen or reopened) and records the times it
    // writes, but never waits for a look: whoever shows the trees collects them.
    TreeGuard& trees() { return guard_; }
    const TreeGuard& trees() const { return guard_; }

private:
    FolderCheck Check(std::string folder);
    void Load(const std::string& folder);
    // Reads the selected tree's time and, when it has one, remembers it and begins reading its
    // contents: true then.
    bool ReadSelectedTime();
    // ReadSelectedTime, and the guard's look at the selected tree.
    void ReadSelectedTree();
    enum class Comparison { GoAhead, Changed, Cancelled };
    Comparison CompareContents(std::optional<platform::FileStamp>& unchangedSince);
    ResetOutcome WriteRememberedTime(bool exact, const platform::FileStamp* unchangedSince);
    void LookAtFolderTrees();
    // The time on `tree` after Morvane wrote it, for the guard.
    void RecordWritten(const std::string& tree, const std::optional<ContentFingerprint>& contents);

    ContentFingerprints& fingerprints_;
    TreeGuard guard_;

    std::string aldfaerFolder_;
    std::string lastGoodFolder_;
    // Whether a folder passed the check during this run.
    bool anyCheckPassed_ = false;
    // The folder as stored in the settings file, if it held one.
    std::optional<std::string> storedFolder_;
    std::string iniProgramFile_;
    std::string lastUsedTree_;
    std::string selectedTree_;
    std::string treeFolder_;
    std::string folderDialogStart_;
    RememberedTime remembered_;
    // Started whenever a time is remembered, of the same file: a reset that would hide an edit must
    // be confirmed. Shared with the guard's look at the same tree.
    std::shared_ptr<PendingContent> rememberedContent_;
    // What the reset's comparison found on the tree and may write over; nothing when not compared.
    std::optional<ContentFingerprint> comparedContents_;
    bool timeFound_ = false;
    bool resetEnabled_ = true;
};

} // namespace morvane
