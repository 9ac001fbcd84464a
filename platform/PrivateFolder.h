#pragma once

// A folder that only this user can enter, for files another local user must not be able to plant,
// take or replace first (the single-copy lock and socket). A folder is trusted when it is a real
// folder (not a link), owned by the effective user, with no access at all for group or others.

#include <string>

namespace morvane::platform {

enum class PrivateFolderKind {
    // Windows: the per-user temporary folder and per-session pipe names already keep users apart.
    NotNeeded,
    // The same folder for every run of this user, so runs meet there.
    Lasting,
    // The lasting folder failed the check: a fresh folder that later runs will not find.
    ThisRunOnly,
    // Not even a fresh folder could be made.
    None,
};

struct PrivateFolder {
    PrivateFolderKind kind = PrivateFolderKind::None;
    std::string path;    // without a separator at the end; empty for NotNeeded and None
    std::string problem; // why the lasting folder was not used (ThisRunOnly, None)
};

// POSIX: $XDG_RUNTIME_DIR when it passes the check; otherwise "$TMPDIR or /tmp" + "/<prefix>-<uid>",
// made with mode 0700 when missing, when it passes the check; otherwise a fresh folder made by
// mkdtemp beside it.
PrivateFolder FindPrivateFolder(const std::string& prefix);

} // namespace morvane::platform
