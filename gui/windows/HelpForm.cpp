/*
 * Shows three help pages from the program's resources in a window that stays on top, remembers its
 * place and snaps to the program's other windows. The place is read from the settings file once,
 * at construction, and written back at each deactivation. Moves by the user and by the program
 * come through the same move handler, which tells them apart by the last place the program chose,
 * so that a snap does not set off another one.
 */
#include "gui/windows/HelpForm.h"

#include "core/settings/MyIniFiles.h"
#include "gui/shared/ImageList.h"
#include "gui/shared/Placement.h"
#include "gui/shared/Scaling.h"
#include "gui/windows/Snapping.h"
#include "ui_HelpForm.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPalette>
#include <QTextBrowser>

#include <vector>

namespace {

constexpr int kSnapDistance = 10; // screen pixels

// A page that cannot be opened gives an empty string: the window still opens, with that page blank
// and a warning logged.
QString HelpPage(const QString& name) {
    QFile file(QStringLiteral(":/help/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Morvane: help page %s is missing", qPrintable(name));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

THelpForm::THelpForm(std::string configFile, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::THelpForm>()), configFile_(std::move(configFile)) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    morvane::ScaleFromDesign(this);
    setFixedSize(size());

    ui_->btnOK->setIcon(morvane::Picture(morvane::kImgCheckMark));
    const std::pair<QTextBrowser*, QString> pages[] = {{ui_->RichMemo3, QStringLiteral("gebruik.html")},
                                                       {ui_->RichMemo1, QStringLiteral("synchronisatie.html")},
                                                       {ui_->RichMemo2, QStringLiteral("wijzigingen.html")}};
    for (const auto& [memo, name] : pages) {
        memo->setHtml(HelpPage(name));
        memo->document()->setDocumentMargin(morvane::FromDesign(8));
        // A selection is only shown while the page has the focus.
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        // The highlighted text needs the ordinary text colour as well; a colour meant to stand on
        // the highlight could be unreadable once that is transparent.
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::Text));
        memo->setPalette(palette);
    }
    connect(ui_->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    // Comes after scaling and fixing the size, so the window is placed with its final
    // measurements.
    FormCreate();
}

THelpForm::~THelpForm() = default;

// Runs once for each window object, so a window that is hidden and shown again keeps the page it
// was on. The section name must match the one in FormDeactivate, or the saved place is not found.
void THelpForm::FormCreate() {
    ui_->PageControl1->setCurrentIndex(0);
    const QPoint stored = morvane::ReadStoredPosition(morvane::TIniFile(configFile_), "WindowH", 10);
    morvane::MoveToStoredPosition(this, stored.x(), stored.y());
}

void THelpForm::FormDeactivate() {
    morvane::SavePosition(configFile_, "WindowH", this);
}

bool THelpForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        FormDeactivate();
    }
    return QDialog::event(event);
}

void THelpForm::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel button: Escape leaves it open. Enter still presses "OK".
    if (event->matches(QKeySequence::Cancel)) {
        // QDialog's handler would reject the dialog, which hides it.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void THelpForm::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Moves the program makes (move(), placing beside the main window) arrive as ordinary events; the
    // window system reports the user's dragging as spontaneous ones, and echoes our own moves the same
    // way, at the place we asked for.
    if (!event->spontaneous()) {
        // The move() in SnapToOtherWindows ends up here as well, so its echo from the window
        // system equals placedAt_ and is not snapped again.
        placedAt_ = pos();
    } else if (pos() != placedAt_) {
        SnapToOtherWindows();
    }
}

void THelpForm::SnapToOtherWindows() {
    std::vector<QRect> others;
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        const Qt::WindowType type = window->windowType();
        // Leaves out this window itself, which would otherwise attract its own edges, and popups
        // and tooltips, which are top-level widgets too.
        if (window != this && window->isVisible() && !window->isMinimized() &&
            (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool)) {
            others.push_back(window->frameGeometry());
        }
    }
    // Qt's coordinates are device-independent, so the distance is converted: at a ratio of 1.5, 10
    // screen pixels become 6.67, rounded to 7. It stays at least 1 at very high ratios.
    const int distance = qMax(1, qRound(kSnapDistance / devicePixelRatioF()));
    const QPoint snapped = morvane::SnapPosition(frameGeometry(), others, distance);
    // pos() is the corner of the frame, as in frameGeometry(), so the two can be compared; client
    // coordinates would be off by the title bar.
    if (snapped != pos()) {
        move(snapped);
    }
}
