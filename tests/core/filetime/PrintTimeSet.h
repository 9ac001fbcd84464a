#pragma once

// How a failed check shows a TimeSet. Every test file that compares one includes this, so that one
// printer serves the whole test program.

#include "core/filetime/FileDate.h"

#include <ostream>

namespace morvane {
inline void PrintTo(TimeSet result, std::ostream* out) {
    *out << (result == TimeSet::Done ? "Done" : result == TimeSet::Failed ? "Failed" : "FileChanged");
}
} // namespace morvane
