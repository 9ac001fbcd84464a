#pragma once

// Runs the tree search on a worker thread. A search that takes longer than a quiet moment
// (gui/shared/QuietWait) gets a modal progress dialog with the count so far, the folder being
// searched and a "Stoppen" button; stopping keeps what was found so far, in order.

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TreeSearchDialog;
}

namespace morvane {

// Appends the trees below `folder` to `list`, as FindTreeFiles does.
void SearchTreesWithProgress(QWidget* parent, std::vector<std::string>& list, const std::string& folder);

// Test seams: called on the searching thread before each folder is searched, and for each entry
// a folder lists.
void SetSearchFolderHook(std::function<void(const std::string& folder)> hook);
void SetSearchEntryHook(std::function<void()> hook);

class TreeSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit TreeSearchDialog(QWidget* parent = nullptr);
    ~TreeSearchDialog() override;
    void showProgress(std::size_t found, const QString& folder);

signals:
    void stopRequested();

private:
    std::unique_ptr<Ui::TreeSearchDialog> ui_;
};

} // namespace morvane
