#pragma once

// A tree's content fingerprint made on a worker thread, so that neither start-up nor the window
// waits for a large tree to be read.

#include "core/filetime/Fingerprint.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace morvane {

// What reads a file's contents into a fingerprint. A reading's thread shares ownership of its reader
// and may run on after everything else has ended (a read that hangs on a dead share returns late or
// never), so whatever a reader uses is its own: held in its members, never referred to.
class ContentReader {
public:
    ContentReader() = default;
    virtual ~ContentReader() = default;
    ContentReader(const ContentReader&) = delete;
    ContentReader& operator=(const ContentReader&) = delete;

    virtual std::optional<ContentReading> Read(const std::string& path, const KeepReading& keepReading) = 0;
};

// Reads the file itself.
class FileContentReader : public ContentReader {
public:
    std::optional<ContentReading> Read(const std::string& path, const KeepReading& keepReading) override {
        return FingerprintFile(path, keepReading);
    }
};

class PendingFingerprint {
public:
    // Nothing started: the fingerprint is unknown, and waiting for it ends at once.
    PendingFingerprint() = default;
    // Starts reading `path` on a thread of its own, which keeps `reader` and a copy of `path` alive as
    // long as it runs. The program never waits for that thread: one still reading at exit ends with
    // the process. `ended`, when given, is called on that thread once the reading has ended (and kept
    // alive by it as the reader is).
    PendingFingerprint(std::shared_ptr<ContentReader> reader, const std::string& path,
                       std::function<void()> ended = {});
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
    // What the reading's thread and this object share; the thread keeps it alive as long as it runs.
    struct Shared;

    void Stop();

    std::string file_;
    std::shared_ptr<Shared> shared_;
};

} // namespace morvane
