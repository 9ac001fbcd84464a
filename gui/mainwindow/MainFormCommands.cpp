// The main window's menu commands and keys, and the companion windows it shows beside itself.

#include "MainForm.h"

#include "core/platform/Platform.h"
#include "gui/shared/Placement.h"
#include "gui/shared/ShellOpen.h"
#include "gui/shared/Stacking.h"
#include "gui/windows/AboutForm.h"
#include "gui/windows/AdresForm.h"
#include "gui/windows/HelpForm.h"
#include "gui/windows/ResetForm.h"
#include "ui_MainForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

void TMainForm::CreateCompanions() {
    helpForm_ = new THelpForm(configFile_, this);
    adresForm_ = new TAdresForm(this);
    resetForm_ = new TResetForm([this] { return session_.selectedTree(); }, this);

    connect(ui_->mnOpenConfigFolder, &QAction::triggered, this, [this] { OpenFolder(configDir_); });
    connect(ui_->mnOpenAlfaerFolder, &QAction::triggered, this, [this] { OpenFolder(session_.aldfaerFolder()); });
    connect(ui_->mnOpenStamboomFolder, &QAction::triggered, this, [this] { OpenFolder(session_.treeFolder()); });
    connect(ui_->MenuItem1, &QAction::triggered, this, &TMainForm::ShowHelp);
    connect(ui_->MenuItem2, &QAction::triggered, this, &TMainForm::ShowAbout);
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

void TMainForm::ShowHelp() {
    PlaceBesideMain(helpForm_);
}

void TMainForm::ShowAddresses() {
    PlaceBesideMain(adresForm_);
}

void TMainForm::ShowAbout() {
    // A fresh window each time, gone when its modal showing ends, however it ends.
    TAboutForm about(this);
    morvane::KeepInFrontOfOwnWindows(&about);
    about.exec();
}

void TMainForm::ShowReadOnlyRecovery() {
    PlaceBesideMain(resetForm_);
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
