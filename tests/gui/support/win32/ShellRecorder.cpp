// Stands in for the programs the Windows shell starts to open a folder or a link, in the window
// tests (OpenRecorder.h): writes the command line it was started with, as UTF-8, to a new file in
// the folder its first argument names, whole or not at all. Names begin with the time, so that the
// records sort in the order they were made.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
    const wchar_t* line = GetCommandLineW();
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(line, &count);
    if (arguments == nullptr || count < 2) {
        return 2;
    }
    const std::wstring folder = arguments[1];
    LocalFree(arguments);

    const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8.data(), size, nullptr, nullptr);

    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%020lld-%lu", static_cast<long long>(now.QuadPart), GetCurrentProcessId());
    const std::wstring part = folder + L"\\" + stamp + L".part";
    const HANDLE file =
        CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) && written == utf8.size();
    CloseHandle(file);
    if (!ok || !MoveFileW(part.c_str(), (folder + L"\\" + stamp + L".txt").c_str())) {
        DeleteFileW(part.c_str());
        return 1;
    }
    return 0;
}
