#include "gui/mainwindow/PendingFingerprint.h"

#include "gui/shared/QuietWait.h"
#include "gui/shared/Stacking.h"

#include <QProgressDialog>

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace morvane {

struct PendingFingerprint::Shared {
    std::atomic<bool> stop = false;
    std::atomic<bool> finished = false;
    // Written by the reading's thread before `finished`; read only after it.
    std::optional<ContentReading> result;
};

PendingFingerprint::PendingFingerprint(std::shared_ptr<ContentReader> reader, const std::string& path,
                                       std::function<void()> ended)
    : file_(path), shared_(std::make_shared<Shared>()) {
    // The thread owns all it touches, and is detached: no pool tracks it, so nothing waits for it at
    // exit, and it uses no static object it could outlive.
    auto read = [shared = shared_, reader = std::move(reader), path, ended] {
        try {
            shared->result = reader->Read(path, [&shared] { return !shared->stop.load(std::memory_order_relaxed); });
        } catch (...) {
            // A reading that failed in any way gives no fingerprint, as a file that cannot be read.
            shared->result.reset();
        }
        shared->finished.store(true, std::memory_order_release);
        if (ended) {
            ended();
        }
    };
    try {
        std::thread(std::move(read)).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the contents stay unknown, as those of a file that cannot be read.
        shared_->finished.store(true, std::memory_order_release);
        if (ended) {
            ended();
        }
    }
}

PendingFingerprint::~PendingFingerprint() {
    Stop();
}

PendingFingerprint::PendingFingerprint(PendingFingerprint&& other) noexcept
    : file_(std::move(other.file_)), shared_(std::move(other.shared_)) {}

PendingFingerprint& PendingFingerprint::operator=(PendingFingerprint&& other) noexcept {
    if (this != &other) {
        Stop();
        file_ = std::move(other.file_);
        shared_ = std::move(other.shared_);
    }
    return *this;
}

void PendingFingerprint::Stop() {
    if (shared_) {
        shared_->stop.store(true, std::memory_order_relaxed);
    }
}

bool PendingFingerprint::isFinished() const {
    return !shared_ || shared_->finished.load(std::memory_order_acquire);
}

bool PendingFingerprint::Await(QWidget* parent, const QString& label) const {
    return AwaitQuietly([this] { return isFinished(); },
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
    if (!isFinished() || !shared_) {
        return std::nullopt;
    }
    return shared_->result;
}

} // namespace morvane
