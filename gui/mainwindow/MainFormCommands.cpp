// The main window's menu commands and keys, the companion windows it shows beside itself, and
// Aldfaer started from here.

#include "MainForm.h"

#include "core/platform/Platform.h"
#include "gui/shared/Dialogs.h"
#include "gui/shared/Placement.h"
#include "gui/shared/ShellOpen.h"
#include "gui/shared/Stacking.h"
#include "gui/windows/AboutForm.h"
#include "gui/windows/AdresForm.h"
#include "gui/windows/HelpForm.h"
#include "gui/windows/OverviewForm.h"
#include "gui/windows/ResetForm.h"
#include "ui_MainForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>

void TMainForm::ConnectCommands() {
    looks_.setReadingEnded([this] { CollectLooks(); });
    // The guard looks at the selected tree through the reading of its remembered time.
    fingerprints_.setReadingEnded([this] { CollectLooks(); });
    // Readings the start-up began may have ended before anyone listened.
    CollectLooks();

    connect(ui_->mnOpenConfigFolder, &QAction::triggered, this, [this] { OpenFolder(configDir_); });
    connect(ui_->mnOpenAlfaerFolder, &QAction::triggered, this, [this] { OpenFolder(session_.aldfaerFolder()); });
    connect(ui_->mnOpenStamboomFolder, &QAction::triggered, this, [this] { OpenFolder(session_.treeFolder()); });
    connect(ui_->MenuItem1, &QAction::triggered, this, &TMainForm::ShowHelp);
    connect(ui_->MenuItem2, &QAction::triggered, this, &TMainForm::ShowAbout);
    connect(ui_->mnOverzicht, &QAction::triggered, this, &TMainForm::ShowOverview);
    connect(ui_->mnStartAldfaer, &QAction::triggered, this, &TMainForm::StartAldfaer);
    connect(&aldfaer_, &morvane::AldfaerLauncher::ended, this, &TMainForm::AldfaerEnded);
    // The item says why it is disabled; the folder can change at any moment, so it is asked when the
    // menu opens.
    ui_->MenuItem3->setToolTipsVisible(true);
    connect(ui_->MenuItem3, &QMenu::aboutToShow, this, &TMainForm::UpdateStartAldfaerItem);
    UpdateStartAldfaerItem();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Every key meant for this window passes its native window first, whichever control has the focus.
    windowHandle()->removeEventFilter(this);
    windowHandle()->installEventFilter(this);
}

void TMainForm::FormKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    // Each test is made whatever the ones before found.
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (key == Qt::Key_A && ctrl) {
        ShowAddresses();
    }
    if (key == Qt::Key_Escape) {
        close();
    }
    if (key == Qt::Key_F1) {
        ShowHelp();
    }
    if (key == Qt::Key_I && ctrl) {
        ShowAbout();
    }
}

void TMainForm::PlaceBesideMain(QWidget* companion) {
    // The rule is in screen pixels; Qt places in logical ones.
    const qreal ratio = devicePixelRatioF();
    const auto screenPixels = [ratio](int logical) { return qRound(logical * ratio); };
    const QRect main = frameGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const int screenWidth = primary != nullptr ? screenPixels(primary->geometry().width()) : 0;
    // A window not shown before has no frame yet: the window manager adds it when the window first
    // appears. Its frame is taken to be as wide as the main window's, so that it lands 2 pixels away
    // the first time too.
    int companionWidth = companion->frameGeometry().width();
    if (companionWidth == companion->width()) {
        companionWidth += main.width() - width();
    }
    const int left = morvane::CompanionLeft(screenPixels(main.x()), screenPixels(main.width()),
                                            screenPixels(companionWidth), screenWidth);
    if (companion != helpForm_) {
        morvane::KeepInFrontOfOwnWindows(companion);
    }
    companion->move(qRound(left / ratio), main.y());
    companion->show();
    companion->raise();
    companion->activateWindow();
}

// Companion windows are made when first shown: most runs show none, and a start should not pay for
// them. Each reads its stored position then, as it did when it was made at start.
THelpForm& TMainForm::HelpWindow() {
    if (helpForm_ == nullptr) {
        helpForm_ = new THelpForm(configFile_, this);
    }
    return *helpForm_;
}

TAdresForm& TMainForm::AddressesWindow() {
    if (adresForm_ == nullptr) {
        adresForm_ = new TAdresForm(this);
    }
    return *adresForm_;
}

TResetForm& TMainForm::ReadOnlyRecoveryWindow() {
    if (resetForm_ == nullptr) {
        resetForm_ = new TResetForm([this] { return session_.selectedTree(); }, this);
    }
    return *resetForm_;
}

TOverviewForm& TMainForm::OverviewWindow() {
    if (overviewForm_ == nullptr) {
        overviewForm_ = new TOverviewForm(session_.trees(), configFile_, this);
    }
    return *overviewForm_;
}

void TMainForm::ShowHelp() {
    PlaceBesideMain(&HelpWindow());
}

void TMainForm::ShowAddresses() {
    PlaceBesideMain(&AddressesWindow());
}

void TMainForm::ShowAbout() {
    // A fresh window each time, gone when its modal showing ends, however it ends.
    TAboutForm about(this);
    morvane::KeepInFrontOfOwnWindows(&about);
    about.exec();
}

void TMainForm::ShowReadOnlyRecovery() {
    PlaceBesideMain(&ReadOnlyRecoveryWindow());
}

void TMainForm::OfferReadOnlyRecovery() {
    if (session_.SelectedTreeIsReadOnly()) {
        ShowReadOnlyRecovery();
    }
}

void TMainForm::OpenFolder(const std::string& folder) {
    // What the system makes of a missing or empty folder is its own affair.
    morvane::ShellOpen(this, QString::fromStdString(folder));
}

void TMainForm::ShowOverview() {
    TOverviewForm& overview = OverviewWindow();
    overview.setReport({});
    overview.LookAndFill();
    PlaceBesideMain(&overview);
}

void TMainForm::CollectLooks() {
    if (session_.trees().Collect() && overviewForm_ != nullptr && overviewForm_->isVisible()) {
        overviewForm_->Fill();
    }
}

void TMainForm::StartAldfaer() {
    if (aldfaer_.running()) {
        return;
    }
    const std::string folder = session_.aldfaerFolder();
    if (const morvane::AldfaerStart start = aldfaer_.CommandFor(folder); !start.command) {
        morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Error,
                                      QStringLiteral("Aldfaer kan niet gestart worden: ") + start.whyNot);
        return;
    }
    // Every tree as it is before Aldfaer opens any: only then can an opening be told from an edit.
    morvane::TreeGuard& trees = session_.trees();
    trees.LookAtAll();
    if (!trees.AwaitLooks()) {
        return;
    }
    QString error;
    if (!aldfaer_.Start(folder, error)) {
        morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Error, error);
    }
    ShowAldfaerState();
}

void TMainForm::AldfaerEnded() {
    ShowAldfaerState();
    morvane::TreeGuard& trees = session_.trees();
    trees.LookAtAll();
    // A wait given up still restores the trees read by then.
    trees.AwaitLooks();
    const auto results = trees.RestoreAllMoved();
    TOverviewForm& overview = OverviewWindow();
    overview.Fill();
    overview.setReport(morvane::AfterAldfaerReport(results));
    PlaceBesideMain(&overview);
}

void TMainForm::ShowAldfaerState() {
    ShowTitle();
    UpdateStartAldfaerItem();
}

void TMainForm::UpdateStartAldfaerItem() {
    QAction* item = ui_->mnStartAldfaer;
    if (aldfaer_.running()) {
        item->setEnabled(false);
        item->setToolTip(QStringLiteral("Aldfaer is gestart."));
        return;
    }
    const morvane::AldfaerStart start = aldfaer_.CommandFor(session_.aldfaerFolder());
    item->setEnabled(start.command.has_value());
    item->setToolTip(start.command ? item->statusTip() : start.whyNot);
}
