#pragma once

// The main window. Its members are defined in one file per concern:
//   app/MainForm.cpp               start-up, exit, view switch, keys, drops
//   trees/MainFormTrees.cpp        Aldfaer folder, last-used tree, tree list
//   filetime/MainFormFileTime.cpp  time display, reset, manual date entry

#include "filetime/DateTimeRules.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TMainForm;
}
class QAction;
class QComboBox;
namespace morvane {
class SingleInstance;
}

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window from its description, scales it and runs the whole start-up (FormCreate).
    // A second start announced to `singleInstance` is reported from the start on, so one made
    // while a start-up message box is open is not lost.
    explicit TMainForm(morvane::SingleInstance* singleInstance = nullptr, QWidget* parent = nullptr);
    // Saves the settings (FormDestroy).
    ~TMainForm() override;

    // Shared state, alive for the whole run.
    std::string AldfaerMap;
    std::string LastGoodMap;
    std::string IniProgramFile;
    std::string CurrentTree;
    std::string SelectedTree;
    std::string TreeFolder;
    std::string ConfigDir;
    std::string ConfigFile;
    morvane::PackedFileDate RememberedFileDate = 0;
    morvane::TDateTime RememberedDateTime = 0.0;
    // The file RememberedFileDate was read from: the reset writes only onto that file.
    std::string RememberedFile;
    // The initial folder of the select-folder dialog.
    std::string SelectDirectoryInitialDir;
    bool CompactView = false;
    bool ResetEnabled = true;
    bool Loading = false;

    // Start-up and exit.
    void FormCreate();
    void FormDestroy();
    void BtnSluitPrg();
    void UniqueInstance1OtherInstance(const QStringList& parameters);

    // Aldfaer folder and last-used tree.
    void CheckAldfaerMap(std::string folder);
    std::string ReadRecentTree();
    void btnOpenDirClick();
    void edAldMapKeyUp(int key);
    void FormDropFiles(const QStringList& names);
    void btnReopenStamboomClick();

    // Tree list.
    void FillTreeList();
    void cbStambomenChange();
    void mnSelectedClick(QAction* item);
    void DropDownWidth(QComboBox* combo);

    // Time display, reset and manual entry.
    QString FileDateText(const std::string& path);
    void RefreshTreeDate();
    void stLastDatabaseNameClick();
    void IdleUpdate();
    void DateToEditors();
    void seChange();
    void btnSetClick();

    // View.
    void mnGrootKleinClick();

    Ui::TMainForm* ui() const { return ui_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ConnectSignals();
    void ShowFileDateError();
    void ShowFolderText(const std::string& folder);
    void ShowLastUsedTree(const std::string& tree);
    std::string FolderTyped() const;
    void PlaceArrow();

    std::unique_ptr<Ui::TMainForm> ui_;
    // Whether the last CheckAldfaerMap found an Aldfaer installation, and whether any did this run.
    bool lastCheckPassed_ = false;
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
    // The design's full height of the window's client area, in logical pixels.
    int fullHeight_ = 0;
};
