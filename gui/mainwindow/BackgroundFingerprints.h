#pragma once

// The session's content readings as the program makes them: each on a thread of its own, waited for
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
    void setReader(std::shared_ptr<ContentReader> reader) { reader_ = std::move(reader); }

    std::unique_ptr<PendingContent> Start(const std::string& path) override;

private:
    QWidget* parent_;
    std::shared_ptr<ContentReader> reader_ = std::make_shared<FileContentReader>();
};

} // namespace morvane
