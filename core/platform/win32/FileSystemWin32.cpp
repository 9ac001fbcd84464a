// Files and folders by name on Windows: attributes, existence, new folders, directory search and
// folder identity.

#include "core/platform/Matching.h"
#include "core/platform/win32/Win32Common.h"

#include <memory>
#include <vector>

namespace morvane::platform {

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

// Windows has no listing of an open folder handle that FindFirstFile's rules carry over to, so
// the identity comes from a handle (closed again at once: the folder stays free to be deleted) and
// the listing by name, in large batches and without the short names nobody here looks at.
struct FolderReader::Impl {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW first;
    bool haveFirst = false;
    bool hasId = false;
    FolderId id;
};

FolderReader::FolderReader() : impl_(std::make_unique<Impl>()) {}

FolderReader::~FolderReader() {
    Close();
}

struct FolderReader::Handle {};

FolderReader::SharedHandle FolderReader::Keep() {
    return nullptr;
}

bool FolderReader::Open(const std::string& folder, const SharedHandle&, std::string_view) {
    Close();
    Impl& impl = *impl_;
    impl.hasId = GetFolderId(folder, impl.id);
    std::wstring pattern = Wide(folder);
    if (pattern.empty() || !IsSeparator(pattern.back())) {
        pattern.push_back(L'\\');
    }
    pattern.push_back(L'*');
    impl.find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &impl.first, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
    impl.haveFirst = impl.find != INVALID_HANDLE_VALUE;
    return impl.haveFirst;
}

bool FolderReader::Id(FolderId& out) const {
    if (impl_->hasId) {
        out = impl_->id;
    }
    return impl_->hasId;
}

bool FolderReader::Next(FindData& out) {
    Impl& impl = *impl_;
    if (impl.find == INVALID_HANDLE_VALUE) {
        return false;
    }
    WIN32_FIND_DATAW entry;
    const WIN32_FIND_DATAW* taken = &entry;
    if (impl.haveFirst) {
        impl.haveFirst = false;
        taken = &impl.first;
    } else if (!FindNextFileW(impl.find, &entry)) {
        return false;
    }
    out.name = Utf8(taken->cFileName);
    out.attributes = taken->dwFileAttributes;
    out.lastWriteTime = FromFiletime(taken->ftLastWriteTime);
    return true;
}

void FolderReader::Close() {
    Impl& impl = *impl_;
    if (impl.find != INVALID_HANDLE_VALUE) {
        FindClose(impl.find);
        impl.find = INVALID_HANDLE_VALUE;
    }
    impl.haveFirst = false;
    impl.hasId = false;
}

std::vector<std::uint64_t> PseudoFileSystemVolumes() {
    return {};
}

} // namespace morvane::platform
