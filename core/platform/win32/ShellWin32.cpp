// The shell's "open" verb, for the window library's opener.

#include "core/platform/Shell.h"
#include "core/platform/win32/Win32Common.h"

#include <shellapi.h>

namespace morvane::platform {

int ShellOpenNative(std::uintptr_t ownerWindow, const std::string& target) {
    const std::wstring file = Wide(target);
    const HINSTANCE result =
        ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), L"open", file.c_str(), L"", L"", SW_SHOWDEFAULT);
    // Not a real handle: the shell's result code in a handle's clothes.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

} // namespace morvane::platform
