#pragma once

// The session's content readings as the program makes them: on the global thread pool, waited for
// with the window alive and, past a short moment, a progress window that can cancel.

#include "core/session/ContentFingerprints.h"
#include "gui/mainwindow/PendingFingerprint.h"

#include <memory>
#include <string>
#include <utility>

class QWidget;

namespace morvane {

class BackgroundFingerprints : public ContentFingerprints {
public:
    // The progress window stands over `parent`.
    explicit BackgroundFingerprints(QWidget* parent) : parent_(parent) {}

    // What reads the contents from now on (tests put a stand-in here).
    void setReader(ContentReader reader) { reader_ = std::move(reader); }

    std::unique_ptr<PendingContent> Start(const std::string& path) override;

private:
    QWidget* parent_;
    ContentReader reader_ = FingerprintFile;
};

} // namespace morvane
