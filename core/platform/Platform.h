#pragma once

// The small slice of the operating system that Morvane uses, shaped after the Win32 calls.
// win32/ calls the real API; posix/ emulates it. Paths follow the platform's own rules: on Windows
// '\' and '/' both separate folders; on POSIX only '/' does, and '\' is an ordinary character of a
// name. Paths reach the OS as the bytes they are (UTF-8 on Windows, whatever the name holds on POSIX).
//
// Error codes: a call that gives one gives the OS's own code (errno on POSIX, GetLastError() on
// Windows), and 0 for success. Code above this layer that refuses a value itself gives
// kInvalidParameterError, so callers meet one kind of code whichever side failed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::platform {

// The OS's code for an argument it does not take: EINVAL on POSIX, ERROR_INVALID_PARAMETER on Windows.
extern const std::uint32_t kInvalidParameterError;

// 100-nanosecond ticks since 1601-01-01 00:00 UTC (or local, where a name says so).
using FileTime = std::uint64_t;

// Attribute bits as Windows defines them.
enum Attribute : std::uint32_t {
    kReadOnly = 0x01,
    kHidden = 0x02,
    kSystem = 0x04,
    kVolumeLabel = 0x08,
    kDirectory = 0x10,
    kArchive = 0x20,
};
constexpr std::uint32_t kAnyFile = 0x1FF;
// What GetFileAttributes gives for a path that cannot be looked up.
constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFF;

std::uint32_t GetFileAttributes(const std::string& path);
bool SetFileAttributes(const std::string& path, std::uint32_t attributes);

// True when the path exists and is not a folder (links are followed).
bool FileExists(const std::string& path);

// Creates the folder and any missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);

struct FindData {
    std::string name; // the entry's own name, no folder
    std::uint32_t attributes = 0;
    FileTime lastWriteTime = 0; // UTC
    // What the file system keeps of the time below lastWriteTime's 100 ns (0..99). Only FindFile on
    // POSIX gives it; Windows keeps no finer time.
    std::uint32_t lastWriteExtraNanoseconds = 0;
};

// How much a search must tell of each entry. KindsOnly gives the name and the attribute bits that
// decide the filter (directory, hidden, system, volume label) and may leave the read-only bit and
// the time out; on POSIX it then needs no stat() where the listing already gives the entry's type.
enum class FindDetail { Full, KindsOnly };

// Directory enumeration by wildcard, with the attribute filter of the classic FindFirst:
// an entry is skipped when it carries one of hidden, system, volume label or directory
// that is absent from `attributeMask`; no other bit ever causes a skip.
// The pattern is a folder plus a wildcard name: on POSIX matched by WildcardMatch, on Windows by the
// OS itself (which also matches short 8.3 names). Entries come in the order the OS gives them, "."
// and ".." included.
class DirSearch {
public:
    DirSearch();
    ~DirSearch();
    DirSearch(const DirSearch&) = delete;
    DirSearch& operator=(const DirSearch&) = delete;

    // Starts a search and gives its first entry; false when nothing matches (or the folder cannot be read).
    bool First(const std::string& pattern, std::uint32_t attributeMask, FindData& out,
               FindDetail detail = FindDetail::Full);
    // Gives the next entry; false at the end.
    bool Next(FindData& out);
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Looks up one file or folder by its name taken literally: no character is a wildcard (on POSIX a
// name may hold '?' and '*'; Windows forbids them in names). Gives the entry's own name, attributes
// and last-write time without opening it; links are followed on POSIX. False when nothing is there.
bool FindFile(const std::string& path, FindData& out);

// Identity of a folder on its volume, to notice a folder reached again through a link or junction.
struct FolderId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};
bool GetFolderId(const std::string& path, FolderId& out);

// One folder of a walk over many, opened once to be both identified and listed: on POSIX one
// open() whose handle gives the identity (fstat) and the entries (fdopendir), where GetFolderId and
// DirSearch each look the path up again. Entries come as DirSearch gives them for the pattern "*"
// with every attribute and FindDetail::KindsOnly, "." and ".." included. Links are followed.
// One reader serves one thread at a time; readers of different threads are independent.
class FolderReader {
public:
    FolderReader();
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // A folder kept open after its listing, so that its subfolders open by their names alone (on
    // POSIX: the kernel need not look up every folder on the way again). Empty on Windows.
    struct Handle;
    using SharedHandle = std::shared_ptr<const Handle>;

    // Opens the folder (with or without a trailing separator); false when it cannot be listed. Its
    // identity may still be known then, as GetFolderId gives it. With `parent`, the kept folder
    // that holds it under `name` (the last name in `folder`), it is opened through the parent: the
    // folder the path names, unless a folder on the way was moved meanwhile. A path too long for
    // the OS is refused all the same.
    bool Open(const std::string& folder, const SharedHandle& parent = nullptr, std::string_view name = {});
    // The folder opened last, kept open after Close for its subfolders' sake; empty where that does
    // not pay or too many folders are kept open already.
    SharedHandle Keep();
    // The identity of the folder opened last; false when it could not be read.
    bool Id(FolderId& out) const;
    // Gives the next entry; false at the end (or when the folder could not be opened).
    bool Next(FindData& out);
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Volumes (as FolderId::volume gives them) of the pseudo file systems mounted now: the kernel's
// views of processes, devices and settings (proc, sysfs, devtmpfs, ...), which hold no user files
// and never end when walked. Read afresh on each call; empty where there are none (Windows).
std::vector<std::uint64_t> PseudoFileSystemVolumes();

// The file-name wildcard rules of the directory search: '*' takes any run of characters, '?' one
// (UTF-8) character, letters match without regard to ASCII case. As on Windows, "*.*" and runs of '*'
// match every name, also one without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// A file's state as its open handle tells it: size, last-write time and change time (POSIX st_ctim,
// Windows ChangeTime). The change time moves with every write and every change of the file's
// details, also where a program sets the last-write time back, and ordinary programs never set it.
// Two equal stamps taken around a reading on the same open file mean that nothing changed the file
// in between (to the file system's clock: an edit within one tick of the one before may not show).
struct FileStamp {
    std::uint64_t size = 0;
    FileTime lastWriteTime = 0;                  // UTC
    std::uint32_t lastWriteExtraNanoseconds = 0; // below the 100 ns, POSIX only (0..99)
    FileTime changeTime = 0;                     // UTC
    std::uint32_t changeExtraNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What SetLastWriteTime gives when the file's stamp has moved from the one it was to match. Bit 29
// marks an application's own code on Windows, and no errno is that large.
constexpr std::uint32_t kFileChangedError = 0x20000001;

// Sets only the last-write time of an existing regular file, opened for reading and writing with
// write sharing (the access time is left alone), to `utc` plus `extraNanoseconds` (0..99, kept where
// the file system can hold them: POSIX; Windows has no use for them). Anything else the path may
// name is refused before a time is written: a folder as the OS refuses it for writing (EISDIR,
// ERROR_ACCESS_DENIED), a pipe or a device (links followed) with kInvalidParameterError. With
// `unchangedSince`, the time is written only while the opened file's stamp still equals it;
// otherwise nothing is written and the result is kFileChangedError. Gives 0 on success, otherwise
// the OS error code.
std::uint32_t SetLastWriteTime(const std::string& path, FileTime utc, std::uint32_t extraNanoseconds = 0,
                               const FileStamp* unchangedSince = nullptr);

// Calendar record, as Windows' SYSTEMTIME. dayOfWeek is neither read nor required.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

// UTC <-> local with the offset in force now (not the offset at the converted date), both ways,
// so the two are exact inverses.
bool FileTimeToLocalFileTime(FileTime utc, FileTime& local);
bool LocalFileTimeToFileTime(FileTime local, FileTime& utc);

// File time <-> calendar fields. SystemTimeToFileTime fails on fields that are no valid
// date and time, or a year outside 1601..30827.
bool FileTimeToSystemTime(FileTime time, SystemTime& out);
bool SystemTimeToFileTime(const SystemTime& in, FileTime& out);

// File time <-> MS-DOS date and time (valid 1980-01-01 to 2107-12-31; invalid fields fail).
bool FileTimeToDosDateTime(FileTime time, std::uint16_t& dosDate, std::uint16_t& dosTime);
bool DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime, FileTime& out);

// The whole file's bytes. Missing: the path does not exist. Failed: it exists but cannot be read
// (no access, a folder, locked by another program), it is no plain file on a disk (a pipe or a
// device, which may never end or never answer), it holds more than `maxBytes` bytes (at most
// maxBytes + 1 are ever read), or there is no memory for it. Never throws; `bytes` is empty unless Ok.
enum class ReadResult { Ok, Missing, Failed };
ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes);

// The stamps of the open file just before its first block was read and just after its last.
struct ReadingStamps {
    FileStamp before;
    FileStamp after;
};

// Reads the file from start to end, handing each block read to `consume` (blocks of up to a few
// hundred kB, in order, none empty); stops as Failed as soon as `consume` returns false. Missing and
// Failed as for ReadWholeFile, with no limit on the size. Other programs may open, write or delete
// the file meanwhile: the reading never gets in their way, and `stamps`, when given, tell whether
// they did (filled when the result is Ok).
ReadResult ReadFileInBlocks(const std::string& path, const std::function<bool(std::string_view block)>& consume,
                            ReadingStamps* stamps = nullptr);

// Replaces the file's content in one step: the bytes go to a temporary file in the same folder,
// which then takes the file's place (links are followed to the file they name). When the folder
// refuses new files (access denied) but the file exists, the file is rewritten in place instead;
// that is not one step, but a full disk still fails before any old byte is lost. On any other
// failure the old file is left exactly as it was. Temporary files that an earlier save left beside
// the file (killed before it could remove them) are removed first, recognised by the exact name
// pattern this function gives them and by no running save still holding them open.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

// The per-user folder for program settings, ending in a separator; empty when there is none.
// Windows: CSIDL_LOCAL_APPDATA (created when missing). POSIX: $XDG_CONFIG_HOME or ~/.config.
std::string LocalAppDataFolder();

// Full path of the running program file.
std::string ProgramFilePath();

// The separator for paths this platform produces ('\' on Windows, '/' elsewhere).
char PathSeparator();

// How paths are split into folders and names. Windows: '\', '/' and a drive's ':' end a folder.
// Posix: only '/' does. Core code that splits paths takes a style, so both can be tested anywhere.
enum class PathStyle { Windows, Posix };
PathStyle NativePathStyle();

// Where the name starts in a path of the style: just after the last character that ends a folder;
// 0 when there is none.
std::size_t FileNameStart(std::string_view path, PathStyle style);
// The separator the style joins folders and names with: '\' for Windows, '/' for Posix.
char SeparatorOf(PathStyle style);

} // namespace morvane::platform
