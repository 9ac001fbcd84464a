/*
 * Shows the trees of a TreeGuard as rows and puts file times back through it. The guard holds the
 * findings: a look leaves them there, Fill rebuilds the rows from them, and the buttons are
 * switched by the state stored in each row. A restore takes paths from the rows or leaves the
 * choice to the guard, and its results come back to ShowRestored, which refills the list before it
 * reports failures. Looks have to be awaited before Fill, or the rows show older findings. The
 * report and the error message word their failures through the same helper.
 */
#include "gui/windows/OverviewForm.h"

#include "core/filetime/DateTimeRules.h"
#include "core/settings/MyIniFiles.h"
#include "core/trees/TreePaths.h"
#include "gui/shared/DateTexts.h"
#include "gui/shared/Dialogs.h"
#include "gui/shared/ImageList.h"
#include "gui/shared/Placement.h"
#include "gui/shared/Scaling.h"
#include "gui/shared/ShownText.h"
#include "ui_OverviewForm.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>

namespace morvane {

namespace {

// The values serve directly as column numbers, both for the cell texts and for the header's resize
// modes.
enum Column { kName, kOnDisk, kLastChange, kState };

// The path travels with the row as bytes: a name that is no valid UTF-8 shows with replacement
// characters but is restored as it was registered.
constexpr int kPathRole = Qt::UserRole;
// Kept as a number beside the path, so that UpdateButtons need not compare the Dutch state texts.
constexpr int kStateRole = Qt::UserRole + 1;

// A time that is not known gives an empty text, which leaves its cell blank.
QString TimeText(const std::optional<ExactFileTime>& time) {
    if (!time) {
        return {};
    }
    return FileTimeText(FileTimeToLocalDateTime(time->ticks)).trimmed();
}

// For showing only: trees of the same name in two folders read alike here, so anything that has to
// find a tree goes by its full path.
QString TreeName(const std::string& path) {
    return ShownText(FileNamePart(path));
}

// Why a tree was not put back; empty when there is nothing to say.
QString Failure(RestoreResult result) {
    // NotMoved is no failure, because there was nothing to put back. Without a default case, a
    // value added to the enum ends at the empty text and is reported nowhere until it gets a case
    // of its own.
    switch (result) {
    case RestoreResult::Restored:
    case RestoreResult::NotMoved:
        break;
    case RestoreResult::ChangedSinceLook:
        return QStringLiteral("de stamboom is intussen weer veranderd");
    case RestoreResult::Refused:
        return QStringLiteral("de datum kon niet gezet worden, alleen lezen of een andere fout");
    }
    return {};
}

// The map is sorted by full path, and so are the lines: "/a/z" comes before "/b/a", although the
// names shown are z and then a.
QStringList FailureLines(const std::map<std::string, RestoreResult>& results) {
    QStringList lines;
    for (const auto& [path, result] : results) {
        if (const QString why = Failure(result); !why.isEmpty()) {
            lines << TreeName(path) + QStringLiteral(": ") + why;
        }
    }
    return lines;
}

} // namespace

QString TreeStateText(TreeState state) {
    switch (state) {
    case TreeState::InOrder:
        return QStringLiteral("in orde");
    case TreeState::TimeMoved:
        return QStringLiteral("alleen geopend: datum verschoven");
    case TreeState::Changed:
        return QStringLiteral("gewijzigd");
    case TreeState::NotFound:
        return QStringLiteral("niet gevonden");
    case TreeState::Unreadable:
        return QStringLiteral("niet leesbaar");
    case TreeState::NotLookedAt:
        break;
    }
    return QStringLiteral("nog niet bekeken");
}

// Trees that were NotMoved are left out of both parts. With a and b Restored and c Refused, the
// first line counts "2 stambomen" and names "a, b", and a second line gives c with its reason.
// Even an empty map yields a sentence ("geen stamboom teruggezet"), so the result is never empty
// and setReport will show it.
QString AfterAldfaerReport(const std::map<std::string, RestoreResult>& results) {
    QStringList restored;
    for (const auto& [path, result] : results) {
        if (result == RestoreResult::Restored) {
            restored << TreeName(path);
        }
    }
    QString text = QStringLiteral("Na Aldfaer: ");
    if (restored.isEmpty()) {
        text += QStringLiteral("geen stamboom teruggezet.");
    } else {
        text +=
            restored.size() == 1 ? QStringLiteral("1 stamboom") : QStringLiteral("%1 stambomen").arg(restored.size());
        text += QStringLiteral(" alleen geopend en teruggezet op de laatste wijziging: ") +
                restored.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    const QStringList failures = FailureLines(results);
    if (!failures.isEmpty()) {
        text += QStringLiteral("\nNiet teruggezet: ") + failures.join(QStringLiteral("; ")) + QLatin1Char('.');
    }
    return text;
}

} // namespace morvane

TOverviewForm::TOverviewForm(morvane::TreeGuard& trees, std::string configFile, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TOverviewForm>()), trees_(trees), configFile_(std::move(configFile)) {
    ui_->setupUi(this);
    // A QWidget with a parent would be drawn inside that parent; the Dialog type makes it a window
    // of its own. CustomizeWindowHint drops the default title bar parts, so just the title and the
    // close box are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    morvane::ScaleFromDesign(this);
    ui_->btnClose->setIcon(morvane::Picture(morvane::kImgCheckMark));
    ui_->btnHerstel->setIcon(morvane::Picture(morvane::kImgCircularArrows));
    ui_->btnHerstelAlle->setIcon(morvane::Picture(morvane::kImgCircularArrows));

    QHeaderView* header = ui_->lvTrees->header();
    // The times and the state are short and always whole; the name takes the rest, and loses its
    // middle when that is too little (the tooltip has the full path).
    header->setStretchLastSection(false);
    header->setSectionResizeMode(morvane::kName, QHeaderView::Stretch);
    for (const int column : {morvane::kOnDisk, morvane::kLastChange, morvane::kState}) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    connect(ui_->lvTrees, &QTreeWidget::itemSelectionChanged, this, &TOverviewForm::UpdateButtons);
    connect(ui_->btnHerstel, &QPushButton::clicked, this, &TOverviewForm::RestoreSelected);
    connect(ui_->btnHerstelAlle, &QPushButton::clicked, this, &TOverviewForm::RestoreAllMoved);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QWidget::hide);

    const QPoint stored = morvane::ReadStoredPosition(morvane::TIniFile(configFile_), "WindowO", 10);
    morvane::MoveToStoredPosition(this, stored.x(), stored.y());
    // Shows what the guard knows already; no look is started here, that is left to LookAndFill.
    Fill();
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TOverviewForm::~TOverviewForm() = default;

void TOverviewForm::LookAndFill() {
    trees_.LookAtAll();
    // Without this wait Fill could run while readings are still under way and show the states from
    // before this look.
    trees_.AwaitLooks();
    Fill();
}

void TOverviewForm::Fill() {
    // Copied before clear() deletes the rows. The paths are matched again below; a tree that has
    // left the overview simply drops out of the selection.
    const std::vector<std::string> selected = SelectedTrees();
    QTreeWidget* list = ui_->lvTrees;
    list->clear();
    for (const morvane::TreeStatus& tree : trees_.Overview()) {
        auto* row = new QTreeWidgetItem(list);
        const QString path = morvane::ShownText(tree.path);
        row->setText(morvane::kName, morvane::TreeName(tree.path));
        row->setToolTip(morvane::kName, path);
        row->setText(morvane::kOnDisk, morvane::TimeText(tree.onDisk));
        row->setText(morvane::kLastChange, morvane::TimeText(tree.lastChange));
        row->setText(morvane::kState, morvane::TreeStateText(tree.state));
        row->setData(morvane::kName, morvane::kPathRole, QByteArray::fromStdString(tree.path));
        row->setData(morvane::kName, morvane::kStateRole, static_cast<int>(tree.state));
        // Selecting a row emits itemSelectionChanged, and UpdateButtons then reads the state of
        // the rows made so far, so the roles have to be set before this point.
        if (std::find(selected.begin(), selected.end(), tree.path) != selected.end()) {
            row->setSelected(true);
        }
    }
    // Needed even when no row was selected again: no signal comes then, while the states may have
    // changed.
    UpdateButtons();
}

void TOverviewForm::setReport(const QString& text) {
    ui_->lbReport->setText(text);
    ui_->lbReport->setVisible(!text.isEmpty());
}

// Takes every selected row whatever its state, so a restore can be asked for trees that did not
// move; a NotMoved result then gives no message.
std::vector<std::string> TOverviewForm::SelectedTrees() const {
    std::vector<std::string> paths;
    for (const QTreeWidgetItem* row : ui_->lvTrees->selectedItems()) {
        paths.push_back(row->data(morvane::kName, morvane::kPathRole).toByteArray().toStdString());
    }
    return paths;
}

// Judges by the rows as shown, not by asking the guard again. With an InOrder row selected and a
// TimeMoved row not selected, btnHerstel is off and btnHerstelAlle is on.
void TOverviewForm::UpdateButtons() {
    bool anyMoved = false;
    bool selectedMoved = false;
    QTreeWidget* list = ui_->lvTrees;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        const bool moved =
            row->data(morvane::kName, morvane::kStateRole).toInt() == static_cast<int>(morvane::TreeState::TimeMoved);
        anyMoved = anyMoved || moved;
        selectedMoved = selectedMoved || (moved && row->isSelected());
    }
    ui_->btnHerstel->setEnabled(selectedMoved);
    ui_->btnHerstelAlle->setEnabled(anyMoved);
}

void TOverviewForm::RestoreSelected() {
    ShowRestored(trees_.Restore(SelectedTrees()));
}

void TOverviewForm::RestoreAllMoved() {
    ShowRestored(trees_.RestoreAllMoved());
}

void TOverviewForm::ShowRestored(const std::map<std::string, morvane::RestoreResult>& results) {
    // A tree that changed after it was looked at is looked at again, so the list says what it is now.
    std::vector<std::string> again;
    for (const auto& [path, result] : results) {
        if (result == morvane::RestoreResult::ChangedSinceLook) {
            again.push_back(path);
        }
    }
    if (!again.empty()) {
        trees_.Look(again);
        trees_.AwaitLooks();
    }
    // The list is refreshed before the message opens, so the new states are already in it. The
    // message still uses the results of the restore itself, not those of the second look.
    Fill();
    const QStringList failures = morvane::FailureLines(results);
    if (!failures.isEmpty()) {
        morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Error,
                                      QStringLiteral("Niet hersteld:") + QLatin1Char('\r') +
                                          failures.join(QLatin1Char('\r')));
    }
}

bool TOverviewForm::event(QEvent* event) {
    // Covers both leaving the window and closing it, which only hides it. When both events come
    // the position is just saved twice. The base class gets the event in either case.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
        morvane::SavePosition(configFile_, "WindowO", this);
    }
    return QWidget::event(event);
}
