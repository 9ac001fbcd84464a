/*
 * Runs content readings in the background, limits how many go at once and brings the news of their
 * endings back to the window's thread. Each reading asked for is a Pending, which begins at once
 * or joins a waiting list. When a reading ends, its thread lowers the running count and posts a
 * delivery; the window's thread then begins waiting readings and calls the owner's callback,
 * unless someone is waiting for a reading. The shared Notice carries all this and is kept alive by
 * whoever still holds it, so a late thread finds valid memory.
 */
#include "gui/mainwindow/BackgroundFingerprints.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <vector>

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
    // Readings not begun yet: while readings are held, or while the most that may run at once do.
    bool holding = false;
    int mostAtOnce = 0;
    // Plain pointers, not owned: a Pending takes itself out when it begins or is destroyed.
    std::vector<BackgroundFingerprints::Pending*> waiting;
    // Readings begun and not ended; an ending reading's thread counts itself out.
    std::atomic<int> running = 0;

    // With mostAtOnce 2, a reading may begin while 0 or 1 run; a limit of 0 or less means no
    // limit. Only the window's thread raises `running`, so the count can drop after this test but
    // not rise.
    bool MayBegin() const { return !holding && (mostAtOnce <= 0 || running.load() < mostAtOnce); }
    void BeginWaiting();

    // On a reading's thread.
    static void Post(const std::shared_ptr<Notice>& notice) {
        const std::lock_guard lock(notice->mutex);
        if (notice->receiver == nullptr || notice->posted) {
            return;
        }
        // Endings that find this set add no post of their own. Deliver clears it before looking at
        // `running`, so it still counts the places they freed.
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
        // Comes before the test on waits: free places are filled even while someone waits, and
        // only the callback is held back.
        BeginWaiting();
        if (waits > 0) {
            heldBack = true;
        } else if (ended) {
            ended();
        }
    }

    // Waits can nest, since the event loop runs during one. With two going, the first to end
    // brings waits from 2 to 1 and does nothing; the second brings it to 0 and posts the held-back
    // news. It is posted, not called, so the waiting code finishes first.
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
    // Reached by Read, which leaves the switch with break.
    return QStringLiteral("De inhoud van de stamboom wordt gelezen...");
}

} // namespace

class BackgroundFingerprints::Pending : public PendingContent {
public:
    Pending(std::shared_ptr<ContentReader> reader, const std::string& path, QWidget* parent,
            std::shared_ptr<Notice> notice)
        : reader_(std::move(reader)), path_(path), parent_(parent), notice_(std::move(notice)) {
        if (notice_->MayBegin()) {
            Begin();
        } else {
            notice_->waiting.push_back(this);
        }
    }
    ~Pending() override { StopWaiting(); }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // Does nothing the second time: moving reader_ out leaves it null, which marks the reading as
    // begun.
    void Begin() {
        if (reader_) {
            StopWaiting();
            ++notice_->running;
            // The callback holds the Notice, not this Pending. It lowers the count before posting,
            // so that the delivery sees the free place.
            fingerprint_ = PendingFingerprint(std::move(reader_), path_, [notice = notice_] {
                --notice->running;
                Notice::Post(notice);
            });
        }
    }

    // A reading still in the list is not ready, whatever the empty fingerprint_ says.
    bool IsReady() const override { return !reader_ && fingerprint_.isFinished(); }
    bool Wait(ContentWait why) override {
        // Begins past both the hold and the limit, so more than mostAtOnce may run for a while;
        // otherwise a wait for a held reading could not end.
        Begin();
        ++notice_->waits;
        const bool done = fingerprint_.Await(parent_, WaitLabel(why));
        notice_->WaitEnded(notice_);
        return done;
    }
    std::optional<ContentReading> Result() const override { return fingerprint_.result(); }

private:
    void StopWaiting() { std::erase(notice_->waiting, this); }

    // Until the reading begins.
    std::shared_ptr<ContentReader> reader_;
    std::string path_;
    PendingFingerprint fingerprint_;
    QWidget* parent_;
    std::shared_ptr<Notice> notice_;
};

BackgroundFingerprints::BackgroundFingerprints(QWidget* parent, int mostAtOnce)
    : parent_(parent), notice_(std::make_shared<Notice>()) {
    notice_->receiver = parent;
    notice_->mostAtOnce = mostAtOnce;
}

BackgroundFingerprints::~BackgroundFingerprints() {
    // The lock lets a post under way finish before the receiver is cleared; later endings then
    // find null and post nothing.
    const std::lock_guard lock(notice_->mutex);
    notice_->receiver = nullptr;
}

void BackgroundFingerprints::setReadingEnded(std::function<void()> ended) {
    notice_->ended = std::move(ended);
}

std::unique_ptr<PendingContent> BackgroundFingerprints::Start(const std::string& path) {
    return std::make_unique<Pending>(reader_, path, parent_, notice_);
}

void BackgroundFingerprints::Notice::BeginWaiting() {
    // Begin() takes each out of the list.
    while (!waiting.empty() && MayBegin()) {
        waiting.front()->Begin();
    }
}

// Readings already begun go on; this only stops new ones from beginning by themselves.
void BackgroundFingerprints::Hold() {
    notice_->holding = true;
}

void BackgroundFingerprints::StartHeld() {
    notice_->holding = false;
    notice_->BeginWaiting();
}

} // namespace morvane
