#include "gui/mainwindow/PendingFingerprint.h"

#include "gui/shared/Stacking.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace morvane {

namespace {
// A wait this short passes without a window flashing up.
constexpr int kQuietWaitMs = 300;
} // namespace

PendingFingerprint::PendingFingerprint(const ContentReader& reader, const std::string& path)
    : file_(path), future_(QtConcurrent::run([reader, path](QPromise<std::optional<ContentReading>>& promise) {
          promise.addResult(reader(path, [&promise] { return !promise.isCanceled(); }));
      })) {}

PendingFingerprint::~PendingFingerprint() {
    future_.cancel();
}

PendingFingerprint::PendingFingerprint(PendingFingerprint&& other) noexcept
    : file_(std::move(other.file_)), future_(std::exchange(other.future_, {})) {}

PendingFingerprint& PendingFingerprint::operator=(PendingFingerprint&& other) noexcept {
    if (this != &other) {
        future_.cancel();
        file_ = std::move(other.file_);
        future_ = std::exchange(other.future_, {});
    }
    return *this;
}

bool PendingFingerprint::isFinished() const {
    return future_.isFinished();
}

bool PendingFingerprint::Await(QWidget* parent, const QString& label) const {
    if (future_.isFinished()) {
        return true;
    }
    QEventLoop loop;
    QFutureWatcher<std::optional<ContentReading>> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future_);

    // First a quiet moment: the window keeps painting, clicks and keys wait until it is over.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kQuietWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (future_.isFinished()) {
        return true;
    }

    QProgressDialog progress(label, QStringLiteral("Annuleren"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Morvane"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    KeepInFrontOfOwnWindows(&progress);
    progress.show();
    loop.exec();
    return future_.isFinished() && !progress.wasCanceled();
}

std::optional<ContentReading> PendingFingerprint::result() const {
    if (!future_.isFinished() || future_.isCanceled() || future_.resultCount() == 0) {
        return std::nullopt;
    }
    return future_.result();
}

} // namespace morvane
