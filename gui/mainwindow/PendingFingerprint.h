#pragma once

// A tree's content fingerprint made on a worker thread, so that neither start-up nor the window
// waits for a large tree to be read.

#include "core/filetime/Fingerprint.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace morvane {

// What reads a file's contents into a fingerprint; FingerprintFile, or a stand-in in tests.
using ContentReader = std::function<std::optional<ContentReading>(const std::string&, const KeepReading&)>;

class PendingFingerprint {
public:
    // Nothing started: the fingerprint is unknown, and waiting for it ends at once.
    PendingFingerprint() = default;
    // Starts reading `path` on the global thread pool.
    PendingFingerprint(const ContentReader& reader, const std::string& path);
    // The reading, if still going, is told to stop; nobody waits for it.
    ~PendingFingerprint();
    PendingFingerprint(PendingFingerprint&& other) noexcept;
    PendingFingerprint& operator=(PendingFingerprint&& other) noexcept;
    PendingFingerprint(const PendingFingerprint&) = delete;
    PendingFingerprint& operator=(const PendingFingerprint&) = delete;

    const std::string& file() const { return file_; }
    bool isFinished() const;

    // Waits until the reading has ended, with the window alive. Past a short moment a modal progress
    // window with `label` and "Annuleren" appears over `parent`; before that, the user's input waits.
    // False when the user cancelled.
    bool Await(QWidget* parent, const QString& label) const;

    // The reading, once finished; nothing when the file could not be read (or nothing was started).
    std::optional<ContentReading> result() const;

private:
    std::string file_;
    QFuture<std::optional<ContentReading>> future_;
};

} // namespace morvane
