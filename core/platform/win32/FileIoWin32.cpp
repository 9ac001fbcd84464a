// Whole-file read and one-step replace on Windows, with an in-place save where no file can be put
// beside the target.

#include "core/platform/win32/Win32Common.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace morvane::platform {

namespace {

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The path a link (symbolic link or junction) finally leads to, so a save replaces that file and
// keeps the link; the path itself when it is no link or cannot be resolved.
std::wstring ResolveLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    Handle file(OpenForQuery(path));
    if (!file.Valid()) {
        return path;
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED);
        if (length == 0) {
            return path;
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(length + 1);
    }
}

// Temporary files are named the target's path (its name cut to 200 characters) + "." + 1 to 8
// digits + ".tmp"; nothing else beside the target is ever taken for one.
std::wstring TempStem(const std::wstring& target, std::size_t& nameStart) {
    nameStart = target.find_last_of(L"\\/:");
    nameStart = nameStart == std::wstring::npos ? 0 : nameStart + 1;
    // Keep the temporary name short enough for any file system.
    return target.substr(0, nameStart) + target.substr(nameStart, 200) + L".";
}

// Creates a new, empty file beside `target` under a name no one else uses. It is opened without
// sharing, so no one can delete it while this save runs.
HANDLE CreateTempBeside(const std::wstring& target, std::wstring& tempPath) {
    std::size_t nameStart = 0;
    const std::wstring stem = TempStem(target, nameStart);
    unsigned long long seed = GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        tempPath = stem + std::to_wstring(seed >> 40) + L".tmp";
        const HANDLE file =
            CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// Removes the temporary files of saves that were killed before they could clean up. A save that
// runs now holds its file open without sharing, so deleting that one fails and it is left alone.
void RemoveStaleTemps(const std::wstring& target) {
    std::size_t nameStart = 0;
    const std::wstring stem = TempStem(target, nameStart);
    const std::wstring nameStem = stem.substr(nameStart);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((stem + L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        // The search also matches short 8.3 names; only the long name decides.
        const std::wstring_view name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || name.size() <= nameStem.size() + 4 ||
            !name.starts_with(nameStem) || !name.ends_with(L".tmp")) {
            continue;
        }
        const std::wstring_view digits = name.substr(nameStem.size(), name.size() - nameStem.size() - 4);
        if (!digits.empty() && digits.size() <= 8 &&
            digits.find_first_not_of(L"0123456789") == std::wstring_view::npos) {
            DeleteFileW((target.substr(0, nameStart) + std::wstring(name)).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Rewrites an existing file through the file itself, for when no file can be made beside it. The
// file is grown to its new size first, so a full disk fails before any old byte is overwritten.
bool WriteInPlace(const std::wstring& path, const std::string& bytes) {
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    LARGE_INTEGER oldSize;
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &oldSize)) {
        return false;
    }
    const auto resize = [&file](LONGLONG size) {
        LARGE_INTEGER at;
        at.QuadPart = size;
        return SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
    };
    const auto newSize = static_cast<LONGLONG>(bytes.size());
    if (newSize > oldSize.QuadPart && !resize(newSize)) {
        resize(oldSize.QuadPart); // drop whatever part was claimed
        return false;
    }
    LARGE_INTEGER start{};
    bool ok = SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN) && WriteAll(file.Get(), bytes) &&
              resize(newSize) && FlushFileBuffers(file.Get());
    ok = file.Close() && ok;
    return ok;
}

// Opens a file on a disk for reading, with the sharing it allows others; INVALID_HANDLE_VALUE, and in
// `failure` whether the file is missing, when it cannot be opened or is a device or pipe that
// answers to a file name.
HANDLE OpenDiskFileForReading(const std::string& path, DWORD share, DWORD flags, ReadResult& failure) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        failure =
            error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing : ReadResult::Failed;
        return INVALID_HANDLE_VALUE;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        failure = ReadResult::Failed;
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

} // namespace

ReadResult ReadFileInBlocks(const std::string& path, const std::function<bool(std::string_view block)>& consume,
                            ReadingStamps* stamps) {
    // Every sharing mode: Aldfaer may open, save or replace the tree while it is read here.
    ReadResult failure = ReadResult::Failed;
    Handle file(OpenDiskFileForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       FILE_FLAG_SEQUENTIAL_SCAN, failure));
    if (!file.Valid()) {
        return failure;
    }
    FileStamp before;
    if (stamps != nullptr && !StampOf(file.Get(), before)) {
        return ReadResult::Failed;
    }
    constexpr DWORD kBlockBytes = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlockBytes]);
    if (!buffer) {
        return ReadResult::Failed;
    }
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer.get(), kBlockBytes, &read, nullptr)) {
            return ReadResult::Failed;
        }
        if (read == 0) {
            if (stamps != nullptr) {
                FileStamp after;
                if (!StampOf(file.Get(), after)) {
                    return ReadResult::Failed;
                }
                *stamps = ReadingStamps{before, after};
            }
            return ReadResult::Ok;
        }
        if (!consume(std::string_view(buffer.get(), read))) {
            return ReadResult::Failed;
        }
    }
}

ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    // Read sharing only: no other program may write while the file is read.
    ReadResult failure = ReadResult::Failed;
    Handle file(OpenDiskFileForReading(path, FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL, failure));
    if (!file.Valid()) {
        return failure;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size) || static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        return ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    try {
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
        char buffer[64 * 1024];
        for (;;) {
            // One byte beyond the limit is enough to know the file has grown too large.
            const std::size_t left = maxBytes - bytes.size();
            const DWORD want = static_cast<DWORD>(left >= sizeof buffer ? sizeof buffer : left + 1);
            DWORD read = 0;
            if (!ReadFile(file.Get(), buffer, want, &read, nullptr)) {
                result = ReadResult::Failed;
                break;
            }
            if (read == 0) {
                break;
            }
            bytes.append(buffer, read);
            if (bytes.size() > maxBytes) {
                result = ReadResult::Failed;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        result = ReadResult::Failed;
    } catch (const std::length_error&) {
        result = ReadResult::Failed;
    }
    if (result != ReadResult::Ok) {
        bytes.clear();
        bytes.shrink_to_fit();
    }
    return result;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
    std::wstring target = Wide(path);
    if (target.empty() || IsSeparator(target.back())) {
        return false;
    }
    target = ResolveLink(target);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false; // never put a file in place of a folder
    }

    RemoveStaleTemps(target);
    std::wstring tempPath;
    Handle temp(CreateTempBeside(target, tempPath));
    if (!temp.Valid()) {
        // A writable file in a folder that takes no new files is still saved, though not in one step.
        // Any other failure, such as a full disk, keeps the old file.
        const DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && WriteInPlace(target, bytes);
    }
    bool ok = WriteAll(temp.Get(), bytes) && FlushFileBuffers(temp.Get());
    ok = temp.Close() && ok;
    // A plain move, not ReplaceFileW: where that fails (the old file held open) Wine leaves a
    // temporary file of its own behind.
    ok = ok && MoveFileExW(tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileW(tempPath.c_str());
        return false;
    }
    return true;
}

} // namespace morvane::platform
