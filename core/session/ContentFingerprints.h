#pragma once

// How the session has a tree's contents read for their fingerprint: started at once, read elsewhere
// (a large tree takes a while), waited for only when a rule needs the answer. The program reads on
// worker threads and shows a progress window while the session waits; tests read on the spot.

#include "core/filetime/Fingerprint.h"

#include <memory>
#include <optional>
#include <string>

namespace morvane {

// What the session waits for, so that whoever shows the wait can say so.
enum class ContentWait {
    // The reset compares the contents now with those the remembered time belongs to.
    Compare,
    // "Pas datum aan" lets Morvane's own reading end first: Windows sets no time on a file that is
    // open for reading.
    Read,
    // Trees are looked at for their last real change (the overview, Aldfaer ended).
    Look,
};

// One reading under way. Going away tells it to stop; nobody waits for it then.
class PendingContent {
public:
    virtual ~PendingContent() = default;

    virtual bool IsReady() const = 0;
    // Until the reading has ended; false when the wait was given up (the user cancelled), the
    // reading then still unfinished.
    virtual bool Wait(ContentWait why) = 0;
    // The reading, once ended; nothing when the file could not be read to its end.
    virtual std::optional<ContentReading> Result() const = 0;
};

class ContentFingerprints {
public:
    virtual ~ContentFingerprints() = default;

    // Starts reading the contents of `path`.
    virtual std::unique_ptr<PendingContent> Start(const std::string& path) = 0;
};

} // namespace morvane
