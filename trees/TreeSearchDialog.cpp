/*
 * Searches a folder for trees on a worker thread and, when that outlasts a short delay, shows a
 * modal dialog with the progress. The worker writes into a Progress that a timer on the calling
 * thread reads; the stop flag travels the other way. The dialog knows nothing of the search: it
 * shows what it is handed and emits stopRequested. Results reach the caller's list after the
 * worker has ended.
 */
#include "trees/TreeSearchDialog.h"

#include "trees/FindTreeFiles.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace morvane {

namespace {

// Called on the worker thread without a lock, so set it before a search starts.
std::function<void(const std::string&)> g_folderHook;

// What the worker reports to the dialog.
struct Progress {
    // Guards folder only; found and stop are atomic and are used without it.
    std::mutex mutex;
    std::string folder;
    std::atomic<std::size_t> found{0};
    std::atomic<bool> stop{false};
};

} // namespace

void SetSearchFolderHook(std::function<void(const std::string&)> hook) {
    g_folderHook = std::move(hook);
}

TreeSearchDialog::TreeSearchDialog(QWidget* parent)
    : QDialog(parent), count_(new QLabel(this)), folder_(new QLabel(this)) {
    setObjectName(QStringLiteral("TreeSearchDialog"));
    setWindowTitle(QStringLiteral("Stambomen zoeken"));
    setModal(true);
    folder_->setObjectName(QStringLiteral("lbFolder"));
    count_->setObjectName(QStringLiteral("lbFound"));
    folder_->setTextFormat(Qt::PlainText);
    folder_->setMinimumWidth(420);
    auto* stop = new QPushButton(QStringLiteral("Stoppen"), this);
    stop->setObjectName(QStringLiteral("btnStop"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(count_);
    layout->addWidget(folder_);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    connect(stop, &QPushButton::clicked, this, &TreeSearchDialog::stopRequested);
    // Closing the dialog by its close box or Escape also stops the search.
    connect(this, &QDialog::rejected, this, &TreeSearchDialog::stopRequested);
    showProgress(0, QString());
}

void TreeSearchDialog::showProgress(std::size_t found, const QString& folder) {
    count_->setText(QStringLiteral("Gevonden stambomen: %1").arg(found));
    folder_->setText(folder_->fontMetrics().elidedText(folder, Qt::ElideMiddle, folder_->width()));
}

void SearchTreesWithProgress(QWidget* parent, std::vector<std::string>& list, const std::string& folder) {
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
    // Declared after progress, found and options, so it is destroyed first: its destructor waits
    // for the worker, which still refers to them, even when an exception leaves this function.
    auto done = std::async(std::launch::async, [&] { FindTreeFiles(found, folder, "*.ald*", options); });

    if (done.wait_for(std::chrono::milliseconds(kSearchDialogDelayMs)) != std::future_status::ready) {
        TreeSearchDialog dialog(parent);
        QTimer poll;
        auto refresh = [&] {
            if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                // accept() does not emit rejected, so a finished search sets no stop flag.
                dialog.accept();
                return;
            }
            const std::lock_guard lock(progress.mutex);
            dialog.showProgress(progress.found, QString::fromStdString(progress.folder));
        };
        QObject::connect(&poll, &QTimer::timeout, &dialog, refresh);
        QObject::connect(&dialog, &TreeSearchDialog::stopRequested, &dialog, [&] {
            progress.stop = true;
            dialog.accept();
        });
        refresh();
        poll.start(100);
        // refresh() may already have accepted the dialog, and an accept before exec() would not
        // end it. If the worker ends just after this test, the next tick closes the dialog.
        if (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            dialog.exec();
        }
    }
    // Waits for the worker after a stop too, and rethrows what it threw, leaving list unchanged.
    // found is first read here after that, so it needs no lock.
    done.get();
    list.insert(list.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

} // namespace morvane
