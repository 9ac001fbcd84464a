#include "core/session/Session.h"

#include "core/filetime/FileDate.h"
#include "core/platform/Platform.h"
#include "core/platform/WinePaths.h"
#include "core/settings/MyIniFiles.h"
#include "core/trees/TreePaths.h"

#include <utility>
#include <vector>

namespace morvane {

namespace {
// A reading the file changed under (Aldfaer saving just then) is made again before the change counts.
constexpr int kReadingsOfAChangingTree = 3;
} // namespace

Session::Session(ContentFingerprints& fingerprints, std::string treeRegisterFile, TreeGuard::Clock now,
                 ContentFingerprints* looks)
    : fingerprints_(fingerprints),
      guard_(looks != nullptr ? *looks : fingerprints, std::move(treeRegisterFile), std::move(now)) {}

void Session::ReadSettings(const TIniFile& settings) {
    storedFolder_ = settings.FindValue("Options", "cAldfaerMap");
    aldfaerFolder_ = storedFolder_.value_or("C:\\Aldfaer");
}

bool Session::WriteSettings(TIniFile& settings) const {
    return settings.SetValue("Options", "cAldfaerMap",
                             anyCheckPassed_ || !storedFolder_ ? aldfaerFolder_ : *storedFolder_);
}

FolderCheck Session::Open() {
    const FolderCheck check = Check(aldfaerFolder_);
    if (check == FolderCheck::NotAldfaer) {
        Load(aldfaerFolder_);
    }
    resetEnabled_ = true;
    folderDialogStart_ = aldfaerFolder_ + platform::PathSeparator();
    return check;
}

FolderCheck Session::ChooseFolder(const std::string& folder) {
    const FolderCheck check = Check(folder);
    folderDialogStart_ = aldfaerFolder_;
    return check;
}

FolderCheck Session::CheckFolder(const std::string& folder) {
    return Check(folder);
}

FolderCheck Session::Check(std::string folder) {
    // A Windows path (C:\Aldfaer under Wine) passes as the folder it names here, which is then what
    // is shown, used and kept. `folder` is a copy: Open passes the session's own folder.
    const std::string local = platform::LocalPath(folder);
    if (IsAldfaerFolder(local)) {
        anyCheckPassed_ = true;
        aldfaerFolder_ = local;
        lastGoodFolder_ = local;
        Load(local);
        LookAtFolderTrees();
        return FolderCheck::Passed;
    }
    folderDialogStart_ = lastGoodFolder_;
    aldfaerFolder_ = lastGoodFolder_;
    return FolderCheck::NotAldfaer;
}

void Session::Load(const std::string& folder) {
    iniProgramFile_ = folder + platform::PathSeparator() + "Aldfaer.iniprogram";
    lastUsedTree_ = ReadRecentTree(iniProgramFile_);
    selectedTree_ = lastUsedTree_;
    treeFolder_ = TreeFolderOf(lastUsedTree_);
    ReadSelectedTree();
}

void Session::LookAtFolderTrees() {
    // The last-used tree is looked at already, with its time (Load).
    guard_.Look(ReadHistoryTrees(iniProgramFile_));
}

bool Session::ReadSelectedTime() {
    const std::optional<RememberedTime> read = RememberedTime::Read(selectedTree_);
    timeFound_ = read.has_value();
    if (read) {
        remembered_ = *read;
        // Begun after the time was read: a reading that the file's time has moved past by then stands
        // for no time at all (ContentReading::BelongsTo).
        rememberedContent_ = fingerprints_.Start(selectedTree_);
    }
    return read.has_value();
}

void Session::ReadSelectedTree() {
    // The guard's look goes through the reading begun for the remembered time: the same contents,
    // read at the same moment, need not be read twice.
    if (ReadSelectedTime()) {
        guard_.LookThrough(selectedTree_, rememberedContent_);
    }
    guard_.Look({selectedTree_});
}

void Session::ChooseTree(const std::string& tree) {
    resetEnabled_ = false;
    selectedTree_ = tree;
    ReadSelectedTree();
}

void Session::ReopenLastUsedTree() {
    resetEnabled_ = true;
    selectedTree_ = lastUsedTree_;
    ReadSelectedTree();
}

ResetOutcome Session::Reset(bool exact) {
    selectedTree_ = lastUsedTree_;
    // The remembered time belongs to the file it was read from; never write it onto another tree.
    if (selectedTree_ != remembered_.file()) {
        return ResetOutcome::NotTheRememberedTree;
    }
    std::optional<platform::FileStamp> unchangedSince;
    switch (CompareContents(unchangedSince)) {
    case Comparison::Cancelled:
        return ResetOutcome::Cancelled;
    case Comparison::Changed:
        return ResetOutcome::ContentsChanged;
    case Comparison::GoAhead:
        break;
    }
    return WriteRememberedTime(exact, unchangedSince ? &*unchangedSince : nullptr);
}

ResetOutcome Session::ResetOverChangedContents(bool exact) {
    if (selectedTree_ != remembered_.file()) {
        return ResetOutcome::NotTheRememberedTree;
    }
    // Written unconditionally: whatever the contents are by then, they are not known.
    comparedContents_.reset();
    return WriteRememberedTime(exact, nullptr);
}

Session::Comparison Session::CompareContents(std::optional<platform::FileStamp>& unchangedSince) {
    unchangedSince.reset();
    comparedContents_.reset();
    // The remembered reading is always of the remembered tree, which the caller made sure is selected.
    if (!rememberedContent_) {
        return Comparison::GoAhead;
    }
    if (!rememberedContent_->Wait(ContentWait::Compare)) {
        return Comparison::Cancelled;
    }
    const std::optional<ContentReading> before = rememberedContent_->Result();
    if (!before) {
        return Comparison::GoAhead;
    }
    // Read while the file changed, or begun after its time had moved: the tree changed after its time
    // was remembered, and these bytes may already hold the edit.
    if (!before->BelongsTo(remembered_.exact())) {
        return Comparison::Changed;
    }
    std::optional<ContentReading> now;
    for (int reading = 0; reading < kReadingsOfAChangingTree; ++reading) {
        const std::unique_ptr<PendingContent> pending = fingerprints_.Start(selectedTree_);
        if (!pending->Wait(ContentWait::Compare)) {
            return Comparison::Cancelled;
        }
        now = pending->Result();
        if (!now || now->Steady()) {
            break;
        }
    }
    if (!now) {
        return Comparison::GoAhead;
    }
    if (!now->Steady() || now->fingerprint != before->fingerprint) {
        return Comparison::Changed;
    }
    // What was compared must still be there when the time is written.
    unchangedSince = now->stamps.after;
    comparedContents_ = now->fingerprint;
    return Comparison::GoAhead;
}

ResetOutcome Session::WriteRememberedTime(bool exact, const platform::FileStamp* unchangedSince) {
    if (!guard_.AwaitLookOf(selectedTree_)) {
        return ResetOutcome::Cancelled;
    }
    const TimeSet result = exact ? SetTreeFileTime(selectedTree_, remembered_.exact(), unchangedSince)
                                 : SetTreeFileDate(selectedTree_, remembered_.packed(), unchangedSince);
    switch (result) {
    case TimeSet::Done:
        // Compared contents are only known here when the write was bound to their stamp.
        RecordWritten(selectedTree_, unchangedSince != nullptr ? comparedContents_ : std::nullopt);
        ReadSelectedTime();
        return ResetOutcome::Done;
    case TimeSet::FileChanged:
        // Saved after the comparison: an edit like any other.
        return ResetOutcome::ContentsChanged;
    case TimeSet::Failed:
        break;
    }
    return ResetOutcome::Refused;
}

ApplyOutcome Session::Apply(TDateTime composed) {
    if (rememberedContent_ && remembered_.file() == selectedTree_ && !rememberedContent_->Wait(ContentWait::Read)) {
        return ApplyOutcome::Cancelled;
    }
    if (!guard_.AwaitLookOf(selectedTree_)) {
        return ApplyOutcome::Cancelled;
    }
    // The contents the new time goes onto, when Morvane's own reading is of them as they are now.
    std::optional<ContentFingerprint> contents;
    if (rememberedContent_ && remembered_.file() == selectedTree_ && rememberedContent_->IsReady()) {
        const std::optional<ContentReading> read = rememberedContent_->Result();
        const std::optional<FileTimes> times = ReadFileTimes(selectedTree_);
        if (read && times && read->BelongsTo(times->exact)) {
            contents = read->fingerprint;
        }
    }
    if (SetTreeFileDate(selectedTree_, PackFileDate(composed)) != TimeSet::Done) {
        return ApplyOutcome::Refused;
    }
    RecordWritten(selectedTree_, contents);
    return ApplyOutcome::Done;
}

void Session::RecordWritten(const std::string& tree, const std::optional<ContentFingerprint>& contents) {
    // The time as the file system kept it, which is what a later look will see.
    if (const std::optional<FileTimes> times = ReadFileTimes(tree)) {
        guard_.RecordWritten(tree, contents, times->exact);
    }
}

bool Session::SelectedTreeIsReadOnly() const {
    const std::uint32_t attributes = platform::GetFileAttributes(selectedTree_);
    return attributes != platform::kInvalidAttributes && (attributes & platform::kReadOnly) != 0 &&
           (attributes & platform::kDirectory) == 0;
}

} // namespace morvane
