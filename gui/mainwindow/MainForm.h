#pragma once

// The main window. Its members are defined in one file per concern, all in this folder:
//   MainForm.cpp          start-up, exit, view switch, drops, second start
//   MainFormCommands.cpp  menu commands, keys, companion windows and their placement
//   MainFormTrees.cpp     Aldfaer folder, last-used tree, tree list
//   MainFormFileTime.cpp  time display, reset, manual date entry
//
// Its state belongs to it alone: the handlers change it in response to the controls, and the
// read-only accessors below show what no control shows.

#include "core/filetime/RememberedTime.h"
#include "gui/mainwindow/PendingFingerprint.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Ui {
class TMainForm;
}
class QAction;
class QComboBox;
class TAdresForm;
class THelpForm;
class TResetForm;
namespace morvane {
class SingleInstance;
}

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window from its description, scales it and runs the whole start-up. A second start
    // announced to `singleInstance` is reported from the start on, so one made while a start-up
    // message box is open is not lost.
    explicit TMainForm(morvane::SingleInstance* singleInstance = nullptr, QWidget* parent = nullptr);
    // Saves the settings.
    ~TMainForm() override;

    // The chosen Aldfaer folder, as given (a Windows path that passed: the folder it names here), and
    // the last one that passed the check.
    const std::string& aldfaerMap() const { return AldfaerMap; }
    const std::string& lastGoodMap() const { return LastGoodMap; }
    const std::string& iniProgramFile() const { return IniProgramFile; }
    // The tree the captions name, and the tree whose time is shown, remembered and set.
    const std::string& currentTree() const { return CurrentTree; }
    const std::string& selectedTree() const { return SelectedTree; }
    // The folder the all-trees list searches.
    const std::string& treeFolder() const { return TreeFolder; }
    // Where the folder dialog opens.
    const std::string& folderDialogStart() const { return SelectDirectoryInitialDir; }
    const morvane::RememberedTime& rememberedTime() const { return remembered_; }
    // The fingerprint of the remembered tree's contents, made beside the remembered time.
    const morvane::PendingFingerprint& rememberedContent() const { return rememberedContent_; }
    // Whether "Zet datum terug" is to be enabled at the next idle moment.
    bool resetEnabled() const { return ResetEnabled; }
    // The settings folder.
    const std::string& configDir() const { return ConfigDir; }

    // Puts `companion` against the main window (right of it, or left where the right would pass the
    // primary screen's width), shows it and brings it to the front.
    void PlaceBesideMain(QWidget* companion);

    // What reads a tree's contents for its fingerprint from now on (tests put a stand-in here).
    void setContentReader(morvane::ContentReader reader) { contentReader_ = std::move(reader); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Start-up and exit.
    void ConnectSignals();
    void FormCreate();
    void FormDestroy();
    void CloseProgram();
    void ReportSecondStart();

    // Aldfaer folder and last-used tree.
    bool CheckAldfaerMap(std::string folder);
    void LoadAldfaerFolder(const std::string& folder);
    void btnOpenDirClick();
    void CheckTypedFolder();
    void FormDropFiles(const QStringList& names);
    void btnReopenStamboomClick();
    void ShowFolderText(const std::string& folder);
    void ShowLastUsedTree(const std::string& tree);
    std::string FolderTyped() const;

    // Tree list.
    void FillTreeList();
    void cbStambomenChange();
    void mnSelectedClick(QAction* item);
    void DropDownWidth(QComboBox* combo);

    // Time display, reset and manual entry.
    void RefreshTreeDate();
    void ResetTreeDate();
    void IdleUpdate();
    void DateToEditors();
    void seChange();
    void btnSetClick();
    void ShowFileDateError();
    bool ConfirmResetOverChangedContents(std::optional<morvane::platform::FileStamp>& unchangedSince);
    bool AskResetOverChangedContents();
    void PlaceArrow();

    // View.
    void ApplyView(bool compact);

    // Commands, keys and companion windows.
    void CreateCompanions();
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void myHelp();
    void Adressen();
    void About();
    void ResetAttr();
    void OfferReadOnlyRecovery();
    void OpenFolder(const std::string& folder);

    std::unique_ptr<Ui::TMainForm> ui_;

    std::string AldfaerMap;
    std::string LastGoodMap;
    std::string IniProgramFile;
    std::string CurrentTree;
    std::string SelectedTree;
    std::string TreeFolder;
    std::string ConfigDir;
    std::string ConfigFile;
    std::string SelectDirectoryInitialDir;
    morvane::RememberedTime remembered_;
    // Made whenever a time is remembered: a reset that would hide an edit must be confirmed.
    morvane::PendingFingerprint rememberedContent_;
    morvane::ContentReader contentReader_ = morvane::FingerprintFile;
    bool CompactView = false;
    bool ResetEnabled = true;
    bool Loading = false;

    // Whether a folder passed the check during this run.
    bool anyCheckPassed_ = false;
    // The folder as stored in the settings file, if it held one: written back unchanged when no
    // folder passed during the run, so a drive that is only briefly absent is not forgotten.
    std::optional<std::string> storedAldfaerMap_;
    // The paths behind the folder box and the last-used-tree caption, as bytes: a name that is no
    // valid UTF-8 shows with replacement characters but is used as it was read.
    std::string shownFolder_;
    std::string lastUsedTree_;
    // An Enter pressed in the folder box; its release checks the folder. A release whose press went
    // to a message box (the one that rejected the folder) does nothing.
    bool enterPressedInFolderBox_ = false;
    // A second start reported while start-up ran; shown once the window is up.
    bool secondStartDuringStartUp_ = false;
    // The all-trees search that start-up left for when the window has first been painted.
    bool searchWhenShown_ = false;
    // The design's full height of the window's client area, in logical pixels.
    int fullHeight_ = 0;
    // Keys pressed while this window had the keyboard, with the modifiers held at the press; only
    // their release counts as a key here. A release whose press closed a message box or a menu is not one.
    QHash<int, Qt::KeyboardModifiers> keysPressedHere_;

    // Companion windows: made hidden at start, shown by their commands, owned by this window.
    THelpForm* HelpForm = nullptr;
    TAdresForm* AdresForm = nullptr;
    TResetForm* ResetForm = nullptr;
};
