/*
 * Runs a content reader on a pool thread and keeps its outcome for a caller who may poll, wait
 * behind a dialog, or drop the object. The future is the only link to that thread: cancelling it
 * makes the reader's next check return false, so the read stops early. A result is there only
 * after an uncancelled finish.
 */
#include "filetime/PendingFingerprint.h"

#include "app/QuietWait.h"

#include <QProgressDialog>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace morvane {

PendingFingerprint::PendingFingerprint(const ContentReader& reader, const std::string& path)
    : file_(path), future_(QtConcurrent::run([reader, path](QPromise<std::optional<ContentReading>>& promise) {
          // Reader and path are captured by copy because the task can outlive this object, whose
          // destructor cancels without waiting.
          promise.addResult(reader(path, [&promise] { return !promise.isCanceled(); }));
      })) {}

PendingFingerprint::~PendingFingerprint() {
    future_.cancel();
}

// The exchange leaves a default future behind, so destroying the moved-from object does not cancel
// the read.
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
    return AwaitQuietly([this] { return future_.isFinished(); },
                        [&](const std::function<void()>& stop) {
                            auto progress =
                                std::make_unique<QProgressDialog>(label, QStringLiteral("Annuleren"), 0, 0, parent);
                            progress->setWindowTitle(QStringLiteral("Morvane"));
                            progress->setMinimumDuration(0);
                            progress->setAutoClose(false);
                            progress->setAutoReset(false);
                            QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), stop);
                            return progress;
                        });
}

std::optional<ContentReading> PendingFingerprint::result() const {
    // Asking an unfinished future for its result would block, so that case gives nothing at once.
    if (!future_.isFinished() || future_.isCanceled() || future_.resultCount() == 0) {
        return std::nullopt;
    }
    return future_.result();
}

} // namespace morvane
