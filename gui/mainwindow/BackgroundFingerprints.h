#pragma once

// The session's content readings as the program makes them: each on a thread of its own, waited for
// with the window alive and, past a short moment, a progress window that can cancel.

#include "core/session/ContentFingerprints.h"
#include "gui/mainwindow/PendingFingerprint.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

class QWidget;

namespace morvane {

class BackgroundFingerprints : public ContentFingerprints {
public:
    // The progress window stands over `parent`, which also receives the news that a reading ended.
    // With `mostAtOnce` above 0, no more readings than that run at once; the others begin, in the
    // order asked for, as readings end (news of which comes through the window's event loop), or
    // when someone waits for them.
    explicit BackgroundFingerprints(QWidget* parent, int mostAtOnce = 0);
    // Readings still going tell nobody any more.
    ~BackgroundFingerprints() override;
    BackgroundFingerprints(const BackgroundFingerprints&) = delete;
    BackgroundFingerprints& operator=(const BackgroundFingerprints&) = delete;

    // What reads the contents from now on (tests put a stand-in here).
    void setReader(std::shared_ptr<ContentReader> reader) { reader_ = std::move(reader); }

    // Called on the window's thread, from its event loop, after a reading has ended: at once when no
    // wait for a reading is going, else once that wait is over (whoever waits is in the middle of
    // something). Several endings close together may come as one call.
    void setReadingEnded(std::function<void()> ended);

    std::unique_ptr<PendingContent> Start(const std::string& path) override;

    // Readings asked for from now on wait, unstarted, until StartHeld(), or until someone waits for
    // one of them: a start paints its window before it reads any tree.
    void Hold();
    void StartHeld();

    // What the readings' threads and the window share to pass that news on.
    struct Notice;
    class Pending;

private:
    QWidget* parent_;
    std::shared_ptr<ContentReader> reader_ = std::make_shared<FileContentReader>();
    std::shared_ptr<Notice> notice_;
};

} // namespace morvane
