/*
 * Searches a folder for trees on a second thread while the calling thread waits in AwaitQuietly,
 * which is given a factory for the dialog. The worker reports into a Progress object, and a timer
 * in the dialog reads it. The stop button, Escape and the close box all end in stopRequested,
 * which sets the flag the search was given. The caller's list grows only after the worker has
 * ended.
 */
#include "gui/mainwindow/TreeSearchDialog.h"

#include "core/trees/FindTreeFiles.h"
#include "gui/shared/QuietWait.h"
#include "gui/shared/Scaling.h"
#include "gui/shared/Stacking.h"
#include "ui_TreeSearchDialog.h"

#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

namespace morvane {

namespace {

// Read on the searching thread without a lock, so it may be replaced only while no search runs.
std::function<void(const std::string&)> g_folderHook;
std::function<void()> g_entryHook;

// What the worker reports to the dialog.
struct Progress {
    // Guards `folder` alone; the two atomics do not need it.
    std::mutex mutex;
    std::string folder;
    std::atomic<std::size_t> found{0};
    std::atomic<bool> stop{false};
};

} // namespace

void SetSearchFolderHook(std::function<void(const std::string&)> hook) {
    g_folderHook = std::move(hook);
}

void SetSearchEntryHook(std::function<void()> hook) {
    g_entryHook = std::move(hook);
}

TreeSearchDialog::TreeSearchDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TreeSearchDialog>()) {
    ui_->setupUi(this);
    ScaleFromDesign(this);
    setFixedSize(size());
    connect(ui_->btnStop, &QPushButton::clicked, this, &TreeSearchDialog::stopRequested);
    // Closing the dialog by its close box or Escape also stops the search.
    connect(this, &QDialog::rejected, this, &TreeSearchDialog::stopRequested);
}

TreeSearchDialog::~TreeSearchDialog() = default;

void TreeSearchDialog::showProgress(std::size_t found, const QString& folder) {
    ui_->lbFound->setText(QStringLiteral("Gevonden stambomen: %1").arg(found));
    ui_->lbFolder->setText(ui_->lbFolder->fontMetrics().elidedText(folder, Qt::ElideMiddle, ui_->lbFolder->width()));
}

void SearchTreesWithProgress(QWidget* parent, std::vector<std::string>& list, const std::string& folder) {
    // The worker uses these locals by reference. `done` is declared after them, so even when an
    // exception leaves the function, its destructor waits for the worker before they go.
    Progress progress;
    std::vector<std::string> found;
    FindTreeOptions options;
    options.stop = &progress.stop;
    options.onFolder = [&progress](const std::string& current, std::size_t count) {
        {
            const std::lock_guard lock(progress.mutex);
            progress.folder = current;
        }
        progress.found = count;
        if (g_folderHook) {
            g_folderHook(current);
        }
    };
    options.onEntry = g_entryHook;
    // A deferred start would never report ready to the poll below, so a real thread is asked for.
    auto done = std::async(std::launch::async, [&] { FindTreeFiles(found, folder, "*.ald*", options); });

    AwaitQuietly([&done] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                 [&](const std::function<void()>& stop) {
                     auto dialog = std::make_unique<TreeSearchDialog>(parent);
                     TreeSearchDialog* shown = dialog.get();
                     auto refresh = [shown, &progress] {
                         const std::lock_guard lock(progress.mutex);
                         shown->showProgress(progress.found, QString::fromStdString(progress.folder));
                     };
                     auto* poll = new QTimer(shown);
                     QObject::connect(poll, &QTimer::timeout, shown, refresh);
                     QObject::connect(shown, &TreeSearchDialog::stopRequested, shown, [&progress, stop] {
                         progress.stop = true;
                         stop();
                     });
                     // Fills the labels at once rather than after the first 100 ms.
                     refresh();
                     poll->start(100);
                     return dialog;
                 });
    // After a stop the worker may still be running: this waits for it, and rethrows what it threw,
    // leaving `list` as it was.
    done.get();
    list.insert(list.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

} // namespace morvane
