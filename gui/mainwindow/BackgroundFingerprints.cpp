#include "gui/mainwindow/BackgroundFingerprints.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <mutex>

namespace morvane {

struct BackgroundFingerprints::Notice {
    // A reading's thread may end after the window is gone: it posts only while `receiver` is set,
    // which the window's thread clears under the lock before the receiver goes.
    std::mutex mutex;
    QObject* receiver = nullptr;
    // Only one post goes at a time.
    bool posted = false;

    // The rest belongs to the window's thread.
    std::function<void()> ended;
    int waits = 0;
    bool heldBack = false;

    // On a reading's thread.
    static void Post(const std::shared_ptr<Notice>& notice) {
        const std::lock_guard lock(notice->mutex);
        if (notice->receiver == nullptr || notice->posted) {
            return;
        }
        notice->posted = true;
        QMetaObject::invokeMethod(
            notice->receiver, [notice] { notice->Deliver(); }, Qt::QueuedConnection);
    }

    void Deliver() {
        {
            const std::lock_guard lock(mutex);
            posted = false;
            if (receiver == nullptr) {
                return;
            }
        }
        if (waits > 0) {
            heldBack = true;
        } else if (ended) {
            ended();
        }
    }

    void WaitEnded(const std::shared_ptr<Notice>& self) {
        if (--waits == 0 && std::exchange(heldBack, false)) {
            const std::lock_guard lock(mutex);
            if (receiver != nullptr && !posted) {
                posted = true;
                QMetaObject::invokeMethod(
                    receiver, [self] { self->Deliver(); }, Qt::QueuedConnection);
            }
        }
    }
};

namespace {

QString WaitLabel(ContentWait why) {
    switch (why) {
    case ContentWait::Compare:
        return QStringLiteral("De inhoud van de stamboom wordt vergeleken...");
    case ContentWait::Read:
        break;
    case ContentWait::Look:
        return QStringLiteral("De stambomen worden gelezen...");
    }
    return QStringLiteral("De inhoud van de stamboom wordt gelezen...");
}

class PendingInBackground : public PendingContent {
public:
    PendingInBackground(std::shared_ptr<ContentReader> reader, const std::string& path, QWidget* parent,
                        std::shared_ptr<BackgroundFingerprints::Notice> notice)
        : fingerprint_(std::move(reader), path, [notice] { BackgroundFingerprints::Notice::Post(notice); }),
          parent_(parent), notice_(std::move(notice)) {}

    bool IsReady() const override { return fingerprint_.isFinished(); }
    bool Wait(ContentWait why) override {
        ++notice_->waits;
        const bool done = fingerprint_.Await(parent_, WaitLabel(why));
        notice_->WaitEnded(notice_);
        return done;
    }
    std::optional<ContentReading> Result() const override { return fingerprint_.result(); }

private:
    PendingFingerprint fingerprint_;
    QWidget* parent_;
    std::shared_ptr<BackgroundFingerprints::Notice> notice_;
};

} // namespace

BackgroundFingerprints::BackgroundFingerprints(QWidget* parent) : parent_(parent), notice_(std::make_shared<Notice>()) {
    notice_->receiver = parent;
}

BackgroundFingerprints::~BackgroundFingerprints() {
    const std::lock_guard lock(notice_->mutex);
    notice_->receiver = nullptr;
}

void BackgroundFingerprints::setReadingEnded(std::function<void()> ended) {
    notice_->ended = std::move(ended);
}

std::unique_ptr<PendingContent> BackgroundFingerprints::Start(const std::string& path) {
    return std::make_unique<PendingInBackground>(reader_, path, parent_, notice_);
}

} // namespace morvane
