#pragma once

// A folder that only this user can enter, for files another local user must not be able to plant,
// take or replace first (the single-copy lock and socket). A folder is trusted when it is a real
// folder (not a link), owned by the effective user, with no access at all for group or others, and
// no one else can rename or replace it: every folder above it belongs to root or the user and is
// open for writing to nobody else, unless sticky (as /tmp is), where others cannot rename what is
// not theirs.

#include <string>

namespace morvane::platform {

enum class PrivateFolderKind {
    // Windows: the per-user temporary folder and per-session pipe names already keep users apart.
    NotNeeded,
    // The same folder for every run of this user, so runs meet there.
    Lasting,
    // No folder passed the check; the caller does without one.
    None,
};

struct PrivateFolder {
    PrivateFolderKind kind = PrivateFolderKind::None;
    // Without a separator at the end, and with the links above it resolved, so that a link that is
    // turned later is not followed again; empty for NotNeeded and None.
    std::string path;
    std::string problem; // why no folder was found (None)
};

// POSIX: $XDG_RUNTIME_DIR when it passes the check; otherwise "$XDG_CACHE_HOME, or ~/.cache" +
// "/<prefix>", made (the cache folder too) with mode 0700 when missing, when it passes the check;
// otherwise None. Never a folder in the shared temporary folder, where another user can take any
// name first and so make every start fall back to a folder that later starts do not find.
PrivateFolder FindPrivateFolder(const std::string& prefix);

} // namespace morvane::platform
