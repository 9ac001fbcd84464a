// The Win32 calls Morvane uses, behind the platform interface. Paths arrive as UTF-8 and go to the
// ...W calls as UTF-16, unchanged otherwise: Windows itself takes both '\' and '/'.

#include "core/platform/Calendar.h"
#include "core/platform/Matching.h"
#include "core/platform/Platform.h"
#include "core/platform/Shell.h"

#ifndef NOMINMAX // MinGW's C++ library may have set it already
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
// The interface's own names; the W calls are used by their full names.
#undef GetFileAttributes
#undef SetFileAttributes

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace morvane::platform {

const std::uint32_t kInvalidParameterError = ERROR_INVALID_PARAMETER;

namespace {

constexpr FileTime kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL; // the calls reject file times with the top bit set
constexpr FileTime k2108 = 159992928000000000ULL;        // 2108-01-01 00:00, the end of MS-DOS dates

std::wstring Wide(std::string_view utf8) {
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

std::string Utf8(std::wstring_view wide) {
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

FILETIME ToFiletime(FileTime time) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(time);
    ft.dwHighDateTime = static_cast<DWORD>(time >> 32);
    return ft;
}

FileTime FromFiletime(const FILETIME& ft) {
    return static_cast<FileTime>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

// The shift by the zone's bias wraps around below 1601 and past the last valid time without failing;
// a wrapped result is refused here, as no valid file time could come of it.
bool ShiftByBias(BOOL(WINAPI* shift)(const FILETIME*, LPFILETIME), FileTime in, FileTime& out) {
    const FILETIME from = ToFiletime(in);
    FILETIME result;
    if (in > kMaxFileTime || !shift(&from, &result) || FromFiletime(result) > kMaxFileTime) {
        return false;
    }
    out = FromFiletime(result);
    return true;
}

// The stamp of an open file, from the handle: a directory entry may lag behind the file itself.
// `basic` receives the rest of what the file system said.
bool StampOf(HANDLE file, FileStamp& stamp, FILE_BASIC_INFO* basic = nullptr) {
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

bool IsSeparator(wchar_t c) {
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
HANDLE OpenForQuery(const std::wstring& path) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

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

} // namespace

std::uint32_t GetFileAttributes(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str());
}

bool SetFileAttributes(const std::string& path, std::uint32_t attributes) {
    return SetFileAttributesW(Wide(path).c_str(), attributes) != 0;
}

bool FileExists(const std::string& path) {
    const std::wstring widePath = Wide(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    // A link: what counts is where it leads, and a dangling one leads nowhere.
    Handle target(OpenForQuery(widePath));
    BY_HANDLE_FILE_INFORMATION info;
    return target.Valid() && GetFileInformationByHandle(target.Get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ForceDirectories(const std::string& path) {
    std::wstring widePath = Wide(path);
    while (widePath.size() > 1 && IsSeparator(widePath.back())) {
        widePath.pop_back();
    }
    if (widePath.empty()) {
        return false;
    }
    const auto isFolder = [](const std::wstring& p) {
        const DWORD attributes = GetFileAttributesW(p.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    };
    if (GetFileAttributesW(widePath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return isFolder(widePath);
    }
    // Create each level from the top. Drive, server and share levels cannot be created and fail
    // harmlessly; only the result counts.
    for (std::size_t at = 1; at <= widePath.size(); ++at) {
        if (at == widePath.size() || (IsSeparator(widePath[at]) && !IsSeparator(widePath[at - 1]))) {
            const std::wstring level = widePath.substr(0, at);
            if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
                at == widePath.size()) {
                return false;
            }
        }
    }
    return isFolder(widePath);
}

struct DirSearch::Impl {
    HANDLE find = INVALID_HANDLE_VALUE;
    std::uint32_t mask = 0;

    ~Impl() { CloseFind(); }

    void CloseFind() {
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            find = INVALID_HANDLE_VALUE;
        }
    }

    // Fills `out` from one entry; false when the filter skips it.
    bool Take(const WIN32_FIND_DATAW& entry, FindData& out) const {
        if (!PassesFilter(entry.dwFileAttributes, mask)) {
            return false;
        }
        out.name = Utf8(entry.cFileName);
        out.attributes = entry.dwFileAttributes;
        out.lastWriteTime = FromFiletime(entry.ftLastWriteTime);
        return true;
    }
};

DirSearch::DirSearch() : impl_(std::make_unique<Impl>()) {}

DirSearch::~DirSearch() = default;

// The OS matches the pattern itself (short 8.3 names too) and gives every detail at no extra cost,
// so both kinds of detail are the full one here.
bool DirSearch::First(const std::string& pattern, std::uint32_t attributeMask, FindData& out, FindDetail) {
    Impl& impl = *impl_;
    impl.CloseFind();
    impl.mask = attributeMask;
    WIN32_FIND_DATAW entry;
    impl.find = FindFirstFileW(Wide(pattern).c_str(), &entry);
    if (impl.find == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (impl.Take(entry, out)) {
        return true;
    }
    return Next(out);
}

bool DirSearch::Next(FindData& out) {
    Impl& impl = *impl_;
    if (impl.find == INVALID_HANDLE_VALUE) {
        return false;
    }
    WIN32_FIND_DATAW entry;
    while (FindNextFileW(impl.find, &entry)) {
        if (impl.Take(entry, out)) {
            return true;
        }
    }
    impl.CloseFind();
    return false;
}

void DirSearch::Close() {
    impl_->CloseFind();
}

// The directory entry gives the time without opening the file, so a file that another program
// holds locked can still be looked up.
bool FindFile(const std::string& path, FindData& out) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(Wide(path).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(find);
    out.name = Utf8(entry.cFileName);
    out.attributes = entry.dwFileAttributes;
    out.lastWriteTime = FromFiletime(entry.ftLastWriteTime);
    return true;
}

bool GetFolderId(const std::string& path, FolderId& out) {
    Handle folder(OpenForQuery(Wide(path)));
    BY_HANDLE_FILE_INFORMATION info;
    if (!folder.Valid() || !GetFileInformationByHandle(folder.Get(), &info)) {
        return false;
    }
    out.volume = info.dwVolumeSerialNumber;
    out.index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

std::vector<std::uint64_t> PseudoFileSystemVolumes() {
    return {};
}

std::uint32_t SetLastWriteTime(const std::string& path, FileTime utc, std::uint32_t extraNanoseconds,
                               const FileStamp* unchangedSince) {
    // Windows keeps 100 ns ticks and reads never give finer parts; one that is no part of a tick is refused.
    if (extraNanoseconds > 99) {
        return ERROR_INVALID_PARAMETER;
    }
    // Write sharing only: a program that holds the file open for reading or for deleting keeps it.
    Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        return GetLastError();
    }
    // Wine's answer to the device query below moves the access time, as a read would: it is read
    // first, to be put back.
    FILE_BASIC_INFO first;
    const DWORD firstError =
        GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &first, sizeof first) ? 0 : GetLastError();
    // A device or a pipe answers to a file name too, and the backup flag opens folders as well.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return ERROR_INVALID_PARAMETER;
    }
    if (firstError != 0) {
        return firstError;
    }
    FileStamp now;
    FILE_BASIC_INFO basic;
    if (!StampOf(file.Get(), now, &basic)) {
        return GetLastError();
    }
    if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ERROR_ACCESS_DENIED; // as opening it without the backup flag would
    }
    if (unchangedSince != nullptr && now != *unchangedSince) {
        return kFileChangedError;
    }
    const FILETIME lastWrite = ToFiletime(utc);
    const FILETIME access = ToFiletime(static_cast<FileTime>(first.LastAccessTime.QuadPart));
    const bool accessMoved = basic.LastAccessTime.QuadPart != first.LastAccessTime.QuadPart;
    if (!SetFileTime(file.Get(), nullptr, accessMoved ? &access : nullptr, &lastWrite)) {
        return GetLastError();
    }
    return file.Close() ? 0 : GetLastError();
}

bool FileTimeToLocalFileTime(FileTime utc, FileTime& local) {
    return ShiftByBias(::FileTimeToLocalFileTime, utc, local);
}

bool LocalFileTimeToFileTime(FileTime local, FileTime& utc) {
    return ShiftByBias(::LocalFileTimeToFileTime, local, utc);
}

bool FileTimeToSystemTime(FileTime time, SystemTime& out) {
    const FILETIME in = ToFiletime(time);
    SYSTEMTIME st;
    if (!::FileTimeToSystemTime(&in, &st)) {
        return false;
    }
    out.year = st.wYear;
    out.month = st.wMonth;
    out.dayOfWeek = st.wDayOfWeek;
    out.day = st.wDay;
    out.hour = st.wHour;
    out.minute = st.wMinute;
    out.second = st.wSecond;
    out.milliseconds = st.wMilliseconds;
    return true;
}

bool SystemTimeToFileTime(const SystemTime& in, FileTime& out) {
    // Checked here as well: Wine's conversion takes 29 February of any year and years after 30827.
    if (in.year < 1601 || in.year > 30827 ||
        !calendar::IsValidDateTime(in.year, in.month, in.day, in.hour, in.minute, in.second, in.milliseconds)) {
        return false;
    }
    SYSTEMTIME st;
    st.wYear = in.year;
    st.wMonth = in.month;
    st.wDayOfWeek = in.dayOfWeek;
    st.wDay = in.day;
    st.wHour = in.hour;
    st.wMinute = in.minute;
    st.wSecond = in.second;
    st.wMilliseconds = in.milliseconds;
    FILETIME result;
    if (!::SystemTimeToFileTime(&st, &result)) {
        return false;
    }
    out = FromFiletime(result);
    return true;
}

bool FileTimeToDosDateTime(FileTime time, std::uint16_t& dosDate, std::uint16_t& dosTime) {
    // Windows refuses times after 2107 itself; Wine wraps the year round to 1980 instead.
    if (time >= k2108) {
        return false;
    }
    const FILETIME in = ToFiletime(time);
    WORD date = 0;
    WORD clock = 0;
    if (!::FileTimeToDosDateTime(&in, &date, &clock)) {
        return false;
    }
    dosDate = date;
    dosTime = clock;
    return true;
}

bool DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime, FileTime& out) {
    // As above: Wine's conversion takes fields that Windows refuses.
    if (!calendar::IsValidDateTime(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F, dosTime >> 11,
                                   (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2, 0)) {
        return false;
    }
    FILETIME result;
    if (!::DosDateTimeToFileTime(dosDate, dosTime, &result)) {
        return false;
    }
    out = FromFiletime(result);
    return true;
}

namespace {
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

int ShellOpenNative(std::uintptr_t ownerWindow, const std::string& target) {
    const std::wstring file = Wide(target);
    const HINSTANCE result =
        ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), L"open", file.c_str(), L"", L"", SW_SHOWDEFAULT);
    // Not a real handle: the shell's result code in a handle's clothes.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

} // namespace morvane::platform
