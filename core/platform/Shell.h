#pragma once

// The Windows shell's "open" verb, for the window library's opener. Windows only: elsewhere the
// window library opens things through the desktop's own opener.

#include <cstdint>
#include <string>

namespace morvane::platform {

// One ShellExecuteW call: verb "open", `target` (UTF-8) as UTF-16 and otherwise unchanged, no
// parameters, no working folder, SW_SHOWDEFAULT, `ownerWindow` (an HWND, may be 0) as the owner of
// whatever the shell shows. Returns the shell's result: above 32 on success.
int ShellOpenNative(std::uintptr_t ownerWindow, const std::string& target);

} // namespace morvane::platform
