// TMainForm: the Aldfaer folder, the last-used tree and the tree list.

#include "core/platform/Platform.h"
#include "core/platform/WinePaths.h"
#include "core/trees/DropDownRule.h"
#include "core/trees/TreePaths.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/mainwindow/TreeSearchDialog.h"
#include "gui/shared/Dialogs.h"
#include "gui/shared/ShownText.h"
#include "gui/shared/TreeComboBox.h"
#include "ui_MainForm.h"

#include <QFontMetrics>
#include <QStandardItemModel>

using morvane::ShownText;

namespace {

const QString kHistoryHint = QStringLiteral("eerder gebruikte stambomen");
const QString kAllTreesHint = QStringLiteral("alle stambomen in de actieve Aldfaer folder");
// Where a list entry keeps its path as bytes.
constexpr int kPathRole = Qt::UserRole;
} // namespace

void TMainForm::ShowFolderText(const std::string& folder) {
    shownFolder_ = folder;
    ui_->edAldMap->setText(ShownText(folder));
    // Show the start of a long path, not its end.
    ui_->edAldMap->setCursorPosition(0);
}

std::string TMainForm::FolderTyped() const {
    // Unchanged text stands for the folder shown, byte for byte, even where the text could not show it.
    const QString text = ui_->edAldMap->text();
    return text == ShownText(shownFolder_) ? shownFolder_ : text.toStdString();
}

void TMainForm::ShowLastUsedTree(const std::string& tree) {
    ui_->stLastDatabaseName->setText(ShownText(tree));
}

void TMainForm::ShowFolderCheck(morvane::FolderCheck check, const std::string& folder) {
    // A folder that passed is shown as the session keeps it (a Windows path: the folder it names here).
    if (check == morvane::FolderCheck::Passed) {
        ShowFolderText(session_.aldfaerFolder());
        ui_->cbStambomen->setEnabled(true);
        ShowLoadedFolder();
        return;
    }
    morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Information,
                                  ShownText(folder) + QLatin1Char('\r') + QStringLiteral("is geen Aldfaer folder"));
    ShowFolderText(session_.lastGoodFolder());
}

void TMainForm::ShowLoadedFolder() {
    ShowLastUsedTree(session_.lastUsedTree());
    FillTreeList();
    RefreshTreeDate();
}

void TMainForm::btnOpenDirClick() {
    const std::optional<QString> chosen = morvane::dialogs::SelectFolder(this, QStringLiteral("Selecteer Aldfaer map"),
                                                                         ShownText(session_.folderDialogStart()));
    if (!chosen) {
        return;
    }
    const std::string folder = chosen->toStdString();
    ShowFolderCheck(session_.ChooseFolder(folder), folder);
    DateToEditors();
    ui_->Label1->setEnabled(false);
    ui_->Label1->setText(QStringLiteral("..."));
}

void TMainForm::CheckTypedFolder() {
    const std::string folder = FolderTyped();
    ShowFolderCheck(session_.ChooseFolder(folder), folder);
    DateToEditors();
    ui_->Label1->setEnabled(false);
    ui_->Label1->setText(QStringLiteral("..."));
}

void TMainForm::FormDropFiles(const QStringList& names) {
    if (names.isEmpty()) {
        return;
    }
    const std::string folder = names.constFirst().toStdString();
    ShowFolderCheck(session_.CheckFolder(folder), folder);
    DateToEditors();
}

void TMainForm::btnReopenStamboomClick() {
    session_.ReopenLastUsedTree();
    RefreshTreeDate();
    DateToEditors();
    ui_->Label1->setText(QStringLiteral("..."));
    ui_->Label1->setEnabled(false);
}

void TMainForm::FillTreeList() {
    QComboBox* combo = ui_->cbStambomen;
    std::vector<std::string> found;
    searchWhenShown_ = false;
    if (ui_->mnSelected->isChecked()) {
        found = morvane::ReadHistoryTrees(session_.iniProgramFile());
        combo->setToolTip(kHistoryHint);
    }
    if (ui_->mnAllemaal->isChecked()) {
        // The main window comes first: at start-up the search waits until it has been shown, so that
        // a long one shows its progress over it.
        if (loading_) {
            searchWhenShown_ = true;
        } else {
            morvane::SearchTreesWithProgress(this, found, session_.treeFolder());
        }
        combo->setToolTip(kAllTreesHint);
    }
    // A new model replaces every entry at once (the old one goes with it), so the old list is not
    // emptied first. Filled from code: only the user's choice (activated) runs cbStambomenChange.
    // Each entry keeps its path's bytes beside the text shown.
    auto* model = new QStandardItemModel(static_cast<int>(found.size()), 1, combo);
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto* item = new QStandardItem(ShownText(found[i]));
        item->setData(QByteArray::fromStdString(found[i]), kPathRole);
        model->setItem(static_cast<int>(i), item);
    }
    combo->setModel(model);
    combo->setCurrentIndex(found.empty() ? -1 : 0);
    ui_->lbAantal->setText(QStringLiteral("Aanwezige stambomen (%1) :").arg(combo->count()));
}

void TMainForm::cbStambomenChange() {
    const int index = ui_->cbStambomen->currentIndex();
    if (index < 0) {
        return;
    }
    session_.ChooseTree(ui_->cbStambomen->itemData(index, kPathRole).toByteArray().toStdString());
    RefreshTreeDate();
    DateToEditors();
    ui_->Label1->setEnabled(true);
    ui_->Label1->setText(ShownText(session_.selectedTree()));
}

void TMainForm::SwitchTreeListMode(QAction* item) {
    switch (item->data().toInt()) {
    case 0:
        ui_->mnSelected->setChecked(true);
        ui_->mnAllemaal->setChecked(false);
        break;
    case 1:
        ui_->mnAllemaal->setChecked(true);
        ui_->mnSelected->setChecked(false);
        break;
    default:
        break;
    }
    FillTreeList();
    DateToEditors();
}

void TMainForm::DropDownWidth(QComboBox* combo) {
    const QFontMetrics metrics(combo->font());
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(combo->count()));
    for (int i = 0; i < combo->count(); ++i) {
        widths.push_back(metrics.horizontalAdvance(combo->itemText(i)));
    }
    const int width = morvane::DroppedWidth(combo->width(), widths, combo->maxVisibleItems());
    if (auto* tree = qobject_cast<TreeComboBox*>(combo)) {
        tree->setDroppedWidth(width);
    }
}
