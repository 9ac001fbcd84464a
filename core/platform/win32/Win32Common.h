#pragma once

// What the Win32 files share: windows.h taken in one way everywhere, the UTF-8 <-> UTF-16 and file
// time conversions, and the handle wrapper. Paths arrive as UTF-8 and go to the ...W calls as
// UTF-16, unchanged otherwise: Windows itself takes both '\' and '/'.

#include "core/platform/Platform.h"

#ifndef NOMINMAX // MinGW's C++ library may have set it already
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The interface's own names; the W calls are used by their full names.
#undef GetFileAttributes
#undef SetFileAttributes

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::platform {

inline std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    }
    return wide;
}

inline std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    }
    return utf8;
}

inline FILETIME ToFiletime(FileTime time) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(time);
    ft.dwHighDateTime = static_cast<DWORD>(time >> 32);
    return ft;
}

inline FileTime FromFiletime(const FILETIME& ft) {
    return static_cast<FileTime>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

// The stamp of an open file, from the handle: a directory entry may lag behind the file itself.
// `basic` receives the rest of what the file system said.
inline bool StampOf(HANDLE file, FileStamp& stamp, FILE_BASIC_INFO* basic = nullptr) {
    FILE_BASIC_INFO info;
    LARGE_INTEGER size;
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info) || !GetFileSizeEx(file, &size)) {
        return false;
    }
    stamp = FileStamp{};
    stamp.size = static_cast<std::uint64_t>(size.QuadPart);
    stamp.lastWriteTime = static_cast<FileTime>(info.LastWriteTime.QuadPart);
    stamp.changeTime = static_cast<FileTime>(info.ChangeTime.QuadPart);
    if (basic != nullptr) {
        *basic = info;
    }
    return true;
}

inline bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Closes a handle on every way out.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (Valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // Closes now; false when closing failed.
    bool Close() {
        const bool ok = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_;
};

// Opens a file or folder for reading its identity and attributes only; links are followed.
inline HANDLE OpenForQuery(const std::wstring& path) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace morvane::platform
