#pragma once

// The overview of every tree Morvane keeps: its time on disk, its last real change and whether it
// was only opened since, with buttons that put the right time back on trees that were only opened.
// Made once at start, shown beside the main window and hidden, never destroyed, by "OK" or the
// close box. Its own position is kept in the settings file, section "WindowO".

#include "core/session/TreeGuard.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TOverviewForm;
}

namespace morvane {

// The state as the overview words it.
QString TreeStateText(TreeState state);

// What an automatic restore after Aldfaer ended did, as one text for the top of the overview.
QString AfterAldfaerReport(const std::map<std::string, RestoreResult>& results);

} // namespace morvane

class TOverviewForm : public QWidget {
    Q_OBJECT
public:
    // `trees` must outlive the window. `configFile` is the settings file the position is kept in.
    TOverviewForm(morvane::TreeGuard& trees, std::string configFile, QWidget* parent = nullptr);
    ~TOverviewForm() override;

    // Looks at every registered tree, waits for the readings (a progress window past a moment), and
    // shows what they found. A wait given up shows what had been read by then.
    void LookAndFill();
    // Shows the trees as the last looks found them, keeping the selection.
    void Fill();
    // A line above the list (what was done when Aldfaer ended); empty hides it.
    void setReport(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    std::vector<std::string> SelectedTrees() const;
    void UpdateButtons();
    void RestoreSelected();
    void RestoreAllMoved();
    // Shows the trees after a restore, and says which could not be put back and why.
    void ShowRestored(const std::map<std::string, morvane::RestoreResult>& results);

    std::unique_ptr<Ui::TOverviewForm> ui_;
    morvane::TreeGuard& trees_;
    std::string configFile_;
};
