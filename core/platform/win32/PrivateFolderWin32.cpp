// Windows keeps each user's single-copy lock in the per-user temporary folder and the socket in the
// session's own pipe names, so no folder of its own is needed.

#include "core/platform/PrivateFolder.h"

namespace morvane::platform {

PrivateFolder FindPrivateFolder(const std::string&) {
    return {PrivateFolderKind::NotNeeded, {}, {}};
}

} // namespace morvane::platform
