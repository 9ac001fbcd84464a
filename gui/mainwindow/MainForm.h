#pragma once

// The main window. Its members are defined in one file per concern, all in this folder:
//   MainForm.cpp          start-up, exit, view switch, drops, second start
//   MainFormCommands.cpp  menu commands, keys, companion windows and their placement, starting Aldfaer
//   MainFormTrees.cpp     Aldfaer folder, last-used tree, tree list
//   MainFormFileTime.cpp  time display, reset, manual date entry
//
// It is the view of the session (core/session/Session.h), which knows the folder, the trees and the
// remembered time and keeps the rules: the handlers turn control events into calls on the session,
// and its state and outcomes into controls, message boxes and questions.

#include "core/session/Session.h"
#include "gui/mainwindow/AldfaerLauncher.h"
#include "gui/mainwindow/BackgroundFingerprints.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>

namespace Ui {
class TMainForm;
}
class QAction;
class QComboBox;
class TAdresForm;
class THelpForm;
class TOverviewForm;
class TResetForm;
namespace morvane {
class SingleInstance;
}

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // When the start-up's readings of trees begin. A large tree read alongside delays the first paint,
    // so the program reads after it; a window that is never shown reads at once.
    enum class FirstReadings { AtOnce, AfterFirstPaint };

    // Builds the window from its description, scales it and runs the whole start-up. A second start
    // announced to `singleInstance` is reported from the start on, so one made while a start-up
    // message box is open is not lost.
    explicit TMainForm(morvane::SingleInstance* singleInstance = nullptr,
                       FirstReadings firstReadings = FirstReadings::AtOnce, QWidget* parent = nullptr);
    // Saves the settings.
    ~TMainForm() override;

    // What the window shows.
    const morvane::Session& session() const { return session_; }

    // Puts `companion` against the main window (right of it, or left where the right would pass the
    // primary screen's width), shows it and brings it to the front.
    void PlaceBesideMain(QWidget* companion);

    // What reads a tree's contents for its fingerprint from now on (tests put a stand-in here).
    void setContentReader(std::shared_ptr<morvane::ContentReader> reader) {
        fingerprints_.setReader(std::move(reader));
    }

    // "Aldfaer starten": looks at every tree first, so that each one Aldfaer opens is known as it was,
    // and puts back the time of those it only opened once it ends. Says why when it cannot.
    void StartAldfaer();
    // What starts Aldfaer (tests put a stand-in program in it).
    morvane::AldfaerLauncher& aldfaerLauncher() { return aldfaer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Start-up and exit.
    void ConnectSignals();
    void FormCreate();
    void SaveSettings();
    void CloseProgram();
    // The tree readings held back until the window has been painted.
    void StartReadings();
    void ReportSecondStart();
    // A second start handed over its parameters: a request to start Aldfaer, or just a second start.
    void OtherStart(const QStringList& parameters);

    // Aldfaer folder and last-used tree.
    // The outcome of the session's check of `folder`, as given.
    void ShowFolderCheck(morvane::FolderCheck check, const std::string& folder);
    // The last-used tree, the tree list and the time of the folder the session loaded.
    void ShowLoadedFolder();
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
    void SwitchTreeListMode(QAction* item);
    void DropDownWidth(QComboBox* combo);

    // Time display, reset and manual entry.
    void RefreshTreeDate();
    morvane::TDateTime TimeTheResetWrites() const;
    void ShowTitle();
    void ResetTreeDate();
    void UpdateResetButton();
    void DateToEditors();
    void seChange();
    void btnSetClick();
    void ShowFileDateError();
    bool AskResetOverChangedContents();
    void PlaceArrow();

    // View.
    void ApplyView(bool compact);

    // Commands, keys and companion windows.
    void ConnectCommands();
    THelpForm& HelpWindow();
    TAdresForm& AddressesWindow();
    TResetForm& ReadOnlyRecoveryWindow();
    TOverviewForm& OverviewWindow();
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void ShowHelp();
    void ShowAddresses();
    void ShowAbout();
    void ShowReadOnlyRecovery();
    void ShowOverview();
    // Readings of trees that ended in the background are taken in; an open overview shows them.
    void CollectLooks();
    void AldfaerEnded();
    // The title and the "Aldfaer starten" item as Aldfaer's state and the folder make them.
    void ShowAldfaerState();
    void UpdateStartAldfaerItem();
    void OfferReadOnlyRecovery();
    void OpenFolder(const std::string& folder);

    std::unique_ptr<Ui::TMainForm> ui_;

    // The register beside the settings file, known before FormCreate makes the settings folder.
    static std::string TreeRegisterFile();

    morvane::BackgroundFingerprints fingerprints_{this};
    // The tree guard reads on its own, so its looks never queue before the readings the reset waits
    // for; only its look at the selected tree goes through that tree's reading here.
    // Trees mostly share a disk, which reads them faster two at a time than all at once.
    morvane::BackgroundFingerprints looks_{this, 2};
    morvane::Session session_{fingerprints_, TreeRegisterFile(), {}, &looks_};
    morvane::AldfaerLauncher aldfaer_;
    std::string configDir_;
    std::string configFile_;
    bool compactView_ = false;
    bool loading_ = false;

    // The path behind the folder box, as bytes: a name that is no valid UTF-8 shows with replacement
    // characters but is used as it was read.
    std::string shownFolder_;
    // An Enter pressed in the folder box; its release checks the folder. A release whose press went
    // to a message box (the one that rejected the folder) does nothing.
    bool enterPressedInFolderBox_ = false;
    // A second start reported while start-up ran; shown once the window is up.
    bool secondStartDuringStartUp_ = false;
    // Likewise a request to start Aldfaer.
    bool startAldfaerAfterStartUp_ = false;
    // The all-trees search that start-up left for when the window has first been painted.
    bool searchWhenShown_ = false;
    bool readingsHeld_ = false;
    // The design's full height of the window's client area, in logical pixels.
    int fullHeight_ = 0;
    // Keys pressed while this window had the keyboard, with the modifiers held at the press; only
    // their release counts as a key here. A release whose press closed a message box or a menu is not one.
    QHash<int, Qt::KeyboardModifiers> keysPressedHere_;

    // Companion windows: made on first use, shown by their commands, owned by this window.
    THelpForm* helpForm_ = nullptr;
    TAdresForm* adresForm_ = nullptr;
    TResetForm* resetForm_ = nullptr;
    TOverviewForm* overviewForm_ = nullptr;
};
