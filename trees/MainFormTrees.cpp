// TMainForm: the Aldfaer folder, the last-used tree and the tree list.

#include "app/Dialogs.h"
#include "app/MainForm.h"
#include "trees/DropDownRule.h"
#include "trees/TreeComboBox.h"
#include "trees/TreePaths.h"
#include "trees/TreeSearchDialog.h"
#include "ui_MainForm.h"

#include <QFontMetrics>
#include <QStandardItemModel>

namespace {
// Decodes as UTF-8. Bytes that are not valid UTF-8 are replaced and cannot be got back from the
// QString, so paths are also kept as bytes beside the text shown.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const QString kHistoryHint = QStringLiteral("eerder gebruikte stambomen");
const QString kAllTreesHint = QStringLiteral("alle stambomen in de actieve Aldfaer folder");
// Where a list entry keeps its path as bytes.
constexpr int kPathRole = Qt::UserRole;
} // namespace

// shownFolder_ and the edit box must change together: FolderTyped compares the two to tell whether
// the user has typed.
void TMainForm::ShowFolderText(const std::string& folder) {
    shownFolder_ = folder;
    ui_->edAldMap->setText(Q(folder));
    // Show the start of a long path, not its end.
    ui_->edAldMap->setCursorPosition(0);
}

std::string TMainForm::FolderTyped() const {
    // Unchanged text stands for the folder shown, byte for byte, even where the text could not show it.
    const QString text = ui_->edAldMap->text();
    // Example: a lone byte E9 in the path shows as U+FFFD, which toStdString would turn into the
    // bytes EF BF BD, naming another folder.
    return text == Q(shownFolder_) ? shownFolder_ : text.toStdString();
}

// lastUsedTree_ stays put when a choice from the list changes CurrentTree, which lets
// btnReopenStamboomClick return to it.
void TMainForm::ShowLastUsedTree(const std::string& tree) {
    lastUsedTree_ = tree;
    ui_->stLastDatabaseName->setText(Q(tree));
}

// Takes its own copy, since callers pass AldfaerMap, which the failing branch overwrites. A folder
// that fails leaves the trees and the list as they were and puts AldfaerMap back to LastGoodMap.
void TMainForm::CheckAldfaerMap(std::string folder) {
    lastCheckPassed_ = morvane::IsAldfaerFolder(folder);
    if (lastCheckPassed_) {
        anyCheckPassed_ = true;
        ShowFolderText(folder);
        LastGoodMap = folder;
        IniProgramFile = folder + "/Aldfaer.iniprogram";
        // The order matters: ReadRecentTree needs the new IniProgramFile and sets CurrentTree as a
        // side effect, TreeFolder is derived from that, and FillTreeList may search TreeFolder.
        // With no recent tree, CurrentTree is empty and TreeFolder becomes "\".
        SelectedTree = ReadRecentTree();
        TreeFolder = morvane::TreeFolderOf(CurrentTree);
        ShowLastUsedTree(CurrentTree);
        ui_->cbStambomen->setEnabled(true);
        FillTreeList();
        RefreshTreeDate();
        return;
    }
    morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Information,
                                  Q(folder) + QLatin1Char('\r') + QStringLiteral("is geen Aldfaer folder"));
    SelectDirectoryInitialDir = LastGoodMap;
    ShowFolderText(LastGoodMap);
    AldfaerMap = LastGoodMap;
}

std::string TMainForm::ReadRecentTree() {
    CurrentTree = morvane::ReadRecentTree(IniProgramFile);
    return CurrentTree;
}

void TMainForm::btnOpenDirClick() {
    const std::optional<QString> chosen =
        morvane::dialogs::SelectFolder(this, QStringLiteral("Selecteer Aldfaer map"), Q(SelectDirectoryInitialDir));
    if (!chosen) {
        return;
    }
    AldfaerMap = chosen->toStdString();
    CheckAldfaerMap(AldfaerMap);
    DateToEditors();
    // Not always the chosen folder: after a failed check AldfaerMap holds LastGoodMap, and the
    // next dialog starts there.
    SelectDirectoryInitialDir = AldfaerMap;
    ui_->Label1->setEnabled(false);
    ui_->Label1->setText(QStringLiteral("..."));
}

void TMainForm::edAldMapKeyUp(int key) {
    if (key != 13) {
        return;
    }
    AldfaerMap = FolderTyped();
    CheckAldfaerMap(AldfaerMap);
    DateToEditors();
    SelectDirectoryInitialDir = AldfaerMap;
    ui_->Label1->setEnabled(false);
    ui_->Label1->setText(QStringLiteral("..."));
}

void TMainForm::FormDropFiles(const QStringList& names) {
    if (names.isEmpty()) {
        return;
    }
    AldfaerMap = names.constFirst().toStdString();
    CheckAldfaerMap(AldfaerMap);
    DateToEditors();
}

// Counterpart of cbStambomenChange: goes back to lastUsedTree_ and sets ResetEnabled, which a
// choice from the list clears. The selection in the list is not touched.
void TMainForm::btnReopenStamboomClick() {
    ResetEnabled = true;
    CurrentTree = lastUsedTree_;
    SelectedTree = CurrentTree;
    RefreshTreeDate();
    DateToEditors();
    ui_->Label1->setText(QStringLiteral("..."));
    ui_->Label1->setEnabled(false);
}

void TMainForm::FillTreeList() {
    QComboBox* combo = ui_->cbStambomen;
    std::vector<std::string> found;
    combo->clear();
    if (ui_->mnSelected->isChecked()) {
        found = morvane::ReadHistoryTrees(IniProgramFile);
        combo->setToolTip(kHistoryHint);
    }
    // Not an else: with both items checked the search appends its hits after the history and its
    // hint wins; with neither, the list ends empty. mnSelectedClick checks one and unchecks the
    // other.
    if (ui_->mnAllemaal->isChecked()) {
        morvane::SearchTreesWithProgress(this, found, TreeFolder);
        combo->setToolTip(kAllTreesHint);
    }
    // Filled from code: only the user's choice (activated) runs cbStambomenChange. Each entry keeps
    // its path's bytes beside the text shown.
    auto* model = new QStandardItemModel(static_cast<int>(found.size()), 1, combo);
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto* item = new QStandardItem(Q(found[i]));
        item->setData(QByteArray::fromStdString(found[i]), kPathRole);
        model->setItem(static_cast<int>(i), item);
    }
    // The combo is the model's parent, so setModel deletes this model when the next fill replaces
    // it.
    combo->setModel(model);
    // An empty list gets index -1, at which cbStambomenChange returns. Selecting entry 0 here
    // leaves CurrentTree alone.
    combo->setCurrentIndex(found.empty() ? -1 : 0);
    ui_->lbAantal->setText(QStringLiteral("Aanwezige stambomen (%1) :").arg(combo->count()));
}

void TMainForm::cbStambomenChange() {
    const int index = ui_->cbStambomen->currentIndex();
    if (index < 0) {
        return;
    }
    ResetEnabled = false;
    CurrentTree = ui_->cbStambomen->itemData(index, kPathRole).toByteArray().toStdString();
    SelectedTree = CurrentTree;
    RefreshTreeDate();
    DateToEditors();
    ui_->Label1->setEnabled(true);
    ui_->Label1->setText(Q(CurrentTree));
}

void TMainForm::mnSelectedClick(QAction* item) {
    if (Loading) {
        return;
    }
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
    // One pixel width per entry, in list order; an empty list passes an empty vector.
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
