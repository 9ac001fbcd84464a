// Where the program and its settings live on Windows, and the system's conventions for paths and errors.

#include "core/platform/win32/Win32Common.h"

#include <shlobj.h>

#include <vector>

namespace morvane::platform {

const std::uint32_t kInvalidParameterError = ERROR_INVALID_PARAMETER;

std::string LocalAppDataFolder() {
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) !=
            S_OK ||
        folder[0] == L'\0') {
        return {};
    }
    std::string result = Utf8(folder);
    if (result.back() != '\\' && result.back() != '/') {
        result += '\\';
    }
    return result;
}

std::string ProgramFilePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A full buffer means the name may have been cut short.
        if (length < buffer.size()) {
            return Utf8(std::wstring_view(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

char PathSeparator() {
    return '\\';
}

PathStyle NativePathStyle() {
    return PathStyle::Windows;
}

} // namespace morvane::platform
