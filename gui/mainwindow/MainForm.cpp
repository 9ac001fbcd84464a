#include "MainForm.h"

#include "core/platform/Platform.h"
#include "core/settings/ConfigPaths.h"
#include "core/settings/MyIniFiles.h"
#include "core/trees/TreePaths.h"
#include "gui/shared/Dialogs.h"
#include "gui/shared/Fonts.h"
#include "gui/shared/ImageList.h"
#include "gui/shared/Placement.h"
#include "gui/shared/Scaling.h"
#include "gui/shared/SingleInstance.h"
#include "gui/shared/SpinRow.h"
#include "ui_MainForm.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

using morvane::TIniFile;
namespace platform = morvane::platform;

namespace {

// Design values of the window's client area: its width in both views, its heights, and the top of
// group 2 in each view.
constexpr int kClientWidth = 527;
constexpr int kFullHeight = 516;
constexpr int kCompactHeight = 150;
constexpr int kGroup2FullTop = 140;
constexpr int kGroup2CompactTop = 8;

// A font with every property set, so that it does not inherit the group box's caption font.
QFont ExplicitDefaultFont() {
    QFont f = QApplication::font();
    f.setFamilies(f.families().isEmpty() ? QStringList{f.family()} : f.families());
    f.setPointSizeF(f.pointSizeF());
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    return f;
}

// The face of the groups' captions and of the chosen folder, set here rather than in the description:
// setupUi would set it at the default size, and ScaleFromDesign then at the scaled one, and a group box
// or line edit loads a font for each size it is given: a start paid for a size never shown.
constexpr int kCaptionDesignPixels = 17;

void SetCaptionFont(QWidget* w) {
    QFont f = w->font();
    f.setFamilies({morvane::InstalledFamily(QStringLiteral("Segoe UI Semibold"))});
    f.setBold(true);
    f.setPixelSize(morvane::FromDesign(kCaptionDesignPixels));
    w->setFont(f);
}

// Styles draw a group's caption in its palette's text colour, which the contents would inherit.
void SetCaptionColor(QGroupBox* group, QWidget* client) {
    const QColor color(group->property("captionColor").toString());
    if (!color.isValid()) {
        return;
    }
    QPalette captionPalette = group->palette();
    captionPalette.setColor(QPalette::Text, color);
    captionPalette.setColor(QPalette::WindowText, color);
    group->setPalette(captionPalette);
    QPalette contentPalette = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
        for (const QPalette::ColorGroup cg : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            contentPalette.setColor(cg, role, contentPalette.color(cg, role));
        }
    }
    client->setPalette(contentPalette);
}

// Text colours of the description, as palettes: a style sheet would bring in the style-sheet machinery,
// which costs a start more memory than the rest of the window. "textColor" holds in every state,
// "enabledTextColor" only while the control is enabled.
void SetTextColors(const QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QColor always(w->property("textColor").toString());
        const QColor enabled(w->property("enabledTextColor").toString());
        if (!always.isValid() && !enabled.isValid()) {
            continue;
        }
        QPalette palette = w->palette();
        for (const QPalette::ColorGroup cg : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor color = always.isValid() ? always : cg == QPalette::Disabled ? QColor() : enabled;
            if (color.isValid()) {
                palette.setColor(cg, QPalette::Text, color);
                palette.setColor(cg, QPalette::WindowText, color);
            }
        }
        w->setPalette(palette);
    }
}

} // namespace

TMainForm::TMainForm(morvane::SingleInstance* singleInstance, FirstReadings firstReadings, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TMainForm>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The groups' caption font and colour are theirs alone; their contents keep the window's.
    const std::pair<QGroupBox*, QWidget*> groups[] = {{ui_->GroupBox1, ui_->GroupBox1Client},
                                                      {ui_->GroupBox2, ui_->GroupBox2Client},
                                                      {ui_->GroupBox3, ui_->GroupBox3Client},
                                                      {ui_->GroupBox4, ui_->GroupBox4Client}};
    for (const auto& [group, client] : groups) {
        SetCaptionColor(group, client);
        client->setFont(ExplicitDefaultFont());
    }
    SetTextColors(this);
    morvane::ScaleFromDesign(this);
    for (const auto& group : groups) {
        SetCaptionFont(group.first);
    }
    SetCaptionFont(ui_->edAldMap);
    morvane::FitSpinRow({{ui_->seDayModified, ui_->Label3},
                         {ui_->seMonthModified, ui_->Label4},
                         {ui_->seYearModified, ui_->Label5},
                         {ui_->seHourModified, ui_->Label6},
                         {ui_->seMinuteModified, ui_->Label7},
                         {ui_->seSecondModified, ui_->Label10}},
                        ui_->btnSet->x());

    fullHeight_ = morvane::FromDesign(kFullHeight);
    ui_->centralwidget->setFixedSize(morvane::FromDesign(kClientWidth), fullHeight_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ui_->btnOpenDir->setIcon(morvane::Picture(morvane::kImgOpenFolder));
    ui_->btnReset->setIcon(morvane::Picture(morvane::kImgCircularArrows));
    ui_->btnReopenStamboom->setIcon(morvane::Picture(morvane::kImgCircularArrows));
    ui_->btnSet->setIcon(morvane::Picture(morvane::kImgPencil));
    ui_->btnClose->setIcon(morvane::Picture(morvane::kImgCheckMark));
    ui_->mnOpenConfigFolder->setIcon(morvane::Picture(morvane::kImgOpenFolder));
    ui_->mnOpenAlfaerFolder->setIcon(morvane::Picture(morvane::kImgOpenFolder));
    ui_->mnOpenStamboomFolder->setIcon(morvane::Picture(morvane::kImgOpenFolder));
    ui_->MenuItem4->setIcon(morvane::Picture(morvane::kImgCrossInCircle));
    ui_->MenuItem1->setIcon(morvane::Picture(morvane::kImgQuestionMark));
    ui_->MenuItem2->setIcon(morvane::Picture(morvane::kImgInformation));
    ui_->mnSelected->setData(0);
    ui_->mnAllemaal->setData(1);
    setWindowIcon(morvane::ProgramIcon());

    ConnectSignals();
    if (firstReadings == FirstReadings::AfterFirstPaint) {
        // Until the first expose (see eventFilter); a reading someone waits for begins at once.
        readingsHeld_ = true;
        fingerprints_.Hold();
        looks_.Hold();
    }
    if (singleInstance != nullptr) {
        connect(singleInstance, &morvane::SingleInstance::otherInstance, this, &TMainForm::OtherStart);
    }
    FormCreate();
    ConnectCommands();
}

TMainForm::~TMainForm() {
    SaveSettings();
}

void TMainForm::ConnectSignals() {
    connect(ui_->btnClose, &QPushButton::clicked, this, &TMainForm::CloseProgram);
    connect(ui_->MenuItem4, &QAction::triggered, this, &TMainForm::CloseProgram);
    connect(ui_->btnOpenDir, &QToolButton::clicked, this, &TMainForm::btnOpenDirClick);
    connect(ui_->btnReopenStamboom, &QToolButton::clicked, this, &TMainForm::btnReopenStamboomClick);
    connect(ui_->btnReset, &QPushButton::clicked, this, &TMainForm::ResetTreeDate);
    connect(ui_->btnSet, &QPushButton::clicked, this, &TMainForm::btnSetClick);
    connect(ui_->mnGrootKlein, &QAction::triggered, this, [this] { ApplyView(!compactView_); });
    connect(ui_->mnSelected, &QAction::triggered, this, [this] { SwitchTreeListMode(ui_->mnSelected); });
    connect(ui_->mnAllemaal, &QAction::triggered, this, [this] { SwitchTreeListMode(ui_->mnAllemaal); });
    connect(ui_->mnExactReset, &QAction::toggled, this, [this] {
        if (!loading_) {
            RefreshTreeDate();
        }
    });
    connect(ui_->cbStambomen, &QComboBox::activated, this, &TMainForm::cbStambomenChange);
    connect(ui_->cbStambomen, &TreeComboBox::aboutToShowPopup, this, [this] { DropDownWidth(ui_->cbStambomen); });
    for (QSpinBox* editor : {ui_->seDayModified, ui_->seMonthModified, ui_->seYearModified, ui_->seHourModified,
                             ui_->seMinuteModified, ui_->seSecondModified, ui_->seMillisecondModified}) {
        connect(editor, &QSpinBox::valueChanged, this, &TMainForm::seChange);
    }
    ui_->edAldMap->installEventFilter(this);
    // A folder dropped on the edit box is a dropped folder like anywhere else, not text to insert.
    ui_->edAldMap->setAcceptDrops(false);
    ui_->stLastDatabaseName->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::UpdateResetButton);
}

std::string TMainForm::TreeRegisterFile() {
    return morvane::ConfigLocationFor(platform::ProgramFilePath(), platform::LocalAppDataFolder()).dir +
           "stambomen.txt";
}

void TMainForm::FormCreate() {
    loading_ = true;

    const morvane::ConfigLocation location =
        morvane::ConfigLocationFor(platform::ProgramFilePath(), platform::LocalAppDataFolder());
    configDir_ = location.dir;
    if (!platform::ForceDirectories(configDir_)) {
        // The run goes on with the defaults; only its settings will not be kept.
        qWarning("Morvane: cannot create the settings folder %s", configDir_.c_str());
    }
    configFile_ = location.file;

    int storedTop = 0;
    int storedLeft = 0;
    {
        const TIniFile ini(configFile_);
        const QPoint stored = morvane::ReadStoredPosition(ini, "Window", 25);
        storedLeft = stored.x();
        storedTop = stored.y();
        // Already here, so that a message box of the start-up stands over where the window will be.
        morvane::MoveToStoredPosition(this, storedLeft, storedTop);
        session_.ReadSettings(ini);
        ui_->mnSelected->setChecked(ini.ReadBool("Options", "mnSelected", true));
        ui_->mnAllemaal->setChecked(ini.ReadBool("Options", "mnAllemaal", false));
        compactView_ = ini.ReadBool("Options", "GrKl", false);
        ui_->mnExactReset->setChecked(ini.ReadBool("Options", "ExactReset", true));
    }

    // A folder that fails leaves the empty folder, which is shown loaded all the same.
    const std::string stored = session_.aldfaerFolder();
    const morvane::FolderCheck check = session_.Open();
    ShowFolderCheck(check, stored);
    if (check == morvane::FolderCheck::NotAldfaer) {
        ShowLoadedFolder();
    }
    DateToEditors();
    ApplyView(compactView_);
    // Again once the view has given the window its size, which decides how much of it is on a screen.
    morvane::MoveToStoredPosition(this, storedLeft, storedTop);
    loading_ = false;
    if (secondStartDuringStartUp_) {
        // Reported once the window is up, not stacked on a start-up message box.
        QTimer::singleShot(0, this, &TMainForm::ReportSecondStart);
    }
    if (startAldfaerAfterStartUp_) {
        QTimer::singleShot(0, this, &TMainForm::StartAldfaer);
    }
}

void TMainForm::SaveSettings() {
    // Every key is set first and the file written once: an exit costs one replace, not one per key.
    TIniFile ini(configFile_);
    morvane::StorePosition(ini, "Window", this);
    // Refused for a folder whose name holds a line break: the rest is still written.
    const bool folderKept = session_.WriteSettings(ini);
    ini.SetBool("Options", "mnSelected", ui_->mnSelected->isChecked());
    ini.SetBool("Options", "mnAllemaal", ui_->mnAllemaal->isChecked());
    ini.SetBool("Options", "GrKl", compactView_);
    ini.SetBool("Options", "ExactReset", ui_->mnExactReset->isChecked());
    ini.Save();
    if (ini.lastSaveFailed() || !folderKept) {
        qWarning("Morvane: cannot write the settings file %s", configFile_.c_str());
    }
}

void TMainForm::StartReadings() {
    if (std::exchange(readingsHeld_, false)) {
        fingerprints_.StartHeld();
        looks_.StartHeld();
    }
}

void TMainForm::CloseProgram() {
    close();
}

void TMainForm::ReportSecondStart() {
    if (loading_) {
        secondStartDuringStartUp_ = true;
        return;
    }
    morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Information,
                                  QStringLiteral("U kunt Morvane maar een keer opstarten."));
}

void TMainForm::OtherStart(const QStringList& parameters) {
    if (!parameters.contains(QStringLiteral("--start-aldfaer"))) {
        ReportSecondStart();
    } else if (loading_) {
        startAldfaerAfterStartUp_ = true;
    } else {
        // From the event loop: the start waits for the trees to be read, which must not happen inside
        // the handing over of the announcement.
        QMetaObject::invokeMethod(this, &TMainForm::StartAldfaer, Qt::QueuedConnection);
    }
}

void TMainForm::ApplyView(bool compact) {
    compactView_ = compact;
    const int panel2Height = ui_->Panel2->height();
    int height = 0;
    if (compactView_) {
        ui_->GroupBox1->hide();
        ui_->GroupBox3->hide();
        ui_->GroupBox4->hide();
        ui_->GroupBox2->move(ui_->GroupBox2->x(), morvane::FromDesign(kGroup2CompactTop));
        height = morvane::FromDesign(kCompactHeight);
        ui_->mnGrootKlein->setText(QStringLiteral("Groot"));
    } else {
        ui_->GroupBox2->move(ui_->GroupBox2->x(), morvane::FromDesign(kGroup2FullTop));
        ui_->GroupBox1->show();
        ui_->GroupBox3->show();
        ui_->GroupBox4->show();
        height = fullHeight_;
        ui_->mnGrootKlein->setText(QStringLiteral("Klein"));
    }
    ui_->centralwidget->setFixedHeight(height);
    ui_->pnlModified->setGeometry(0, 0, ui_->centralwidget->width(), height - panel2Height);
    ui_->Panel2->setGeometry(0, height - panel2Height, ui_->centralwidget->width(), panel2Height);
    layout()->activate();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != nullptr && watched == static_cast<QObject*>(windowHandle())) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat()) {
                // Held down: one release counts, the last.
            } else if (event->type() == QEvent::KeyPress) {
                keysPressedHere_.insert(key->key(), key->modifiers());
            } else if (const auto pressed = keysPressedHere_.find(key->key()); pressed != keysPressedHere_.end()) {
                // A chord counts whichever of its keys is let go first: Ctrl+A is Ctrl+A also when
                // Ctrl comes up a moment before the A.
                const Qt::KeyboardModifiers held = pressed.value() | key->modifiers();
                keysPressedHere_.erase(pressed);
                FormKeyUp(key->key(), held);
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Keys held while another window took the keyboard are released there.
            keysPressedHere_.clear();
        } else if (event->type() == QEvent::Expose && windowHandle()->isExposed()) {
            // Queued, so the window is painted before the readings and the search begin.
            if (readingsHeld_) {
                QMetaObject::invokeMethod(this, &TMainForm::StartReadings, Qt::QueuedConnection);
            }
            if (searchWhenShown_) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (searchWhenShown_) {
                            FillTreeList();
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        // Never consumed: the control with the focus still gets the key.
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched == ui_->edAldMap && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (event->type() == QEvent::KeyPress) {
            enterPressedInFolderBox_ = enter || (enterPressedInFolderBox_ && key->isAutoRepeat());
        } else if (!key->isAutoRepeat()) {
            // Only a release whose press came here: the release of the Enter that answered the
            // "geen Aldfaer folder" box would otherwise check again and bring the box back.
            const bool pressedHere = std::exchange(enterPressedInFolderBox_, false);
            if (enter && pressedHere) {
                CheckTypedFolder();
            }
        }
    } else if (watched == ui_->stLastDatabaseName && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            ui_->stLastDatabaseName->rect().contains(mouse->position().toPoint())) {
            btnReopenStamboomClick();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            names << QDir::toNativeSeparators(url.toLocalFile());
        }
    }
    if (!names.isEmpty()) {
        event->acceptProposedAction();
        FormDropFiles(names);
    }
}
