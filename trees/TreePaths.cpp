/*
 * Checks an Aldfaer folder, reads tree paths from its ini file and cuts such paths into parts.
 * History entries are checked against the disk, the recent tree is returned unchecked, and the two
 * path functions only handle text. Nothing is kept between calls: each reader builds its own
 * TIniFile.
 */
#include "trees/TreePaths.h"

#include "platform/Platform.h"
#include "settings/MyIniFiles.h"

namespace morvane {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

bool IsAldfaerFolder(const std::string& folder) {
    // The second file is only looked at when the first is there.
    return platform::FileExists(folder + "/Aldfaer.exe") && platform::FileExists(folder + "/Aldfaer.ini");
}

std::string ReadRecentTree(const std::string& iniProgramFile) {
    const TIniFile ini(iniProgramFile);
    return ini.ReadString("Main", "Recent", "");
}

std::vector<std::string> ReadHistoryTrees(const std::string& iniProgramFile) {
    const TIniFile ini(iniProgramFile);
    std::vector<std::string> trees;
    std::string key = "FileHistory0";
    for (char digit = '0'; digit <= '9'; ++digit) {
        // Only the last character changes; a missing key reads as empty.
        key.back() = digit;
        std::string path = ini.ReadString("Path", key, "");
        if (platform::FileExists(path)) {
            trees.push_back(std::move(path));
        }
    }
    return trees;
}

std::string TreeFolderOf(const std::string& path) {
    // "D:\Stambomen\Familie.aldf": last is 12, keep 13, then 12, and the final append restores the
    // backslash. In "D:\Familie.aldf" the colon holds keep at 3, giving "D:\\".
    const std::size_t last = path.find_last_of("\\/:");
    std::size_t keep = last == std::string::npos ? 0 : last + 1;
    // Drop the separator before the file name, but not one that makes a root ("D:\", "\\").
    if (keep > 1 && IsSeparator(path[keep - 1]) && !IsSeparator(path[keep - 2]) && path[keep - 2] != ':') {
        --keep;
    }
    std::string folder = path.substr(0, keep);
    folder += '\\';
    return folder;
}

std::string FileNamePart(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/:");
    return last == std::string::npos ? path : path.substr(last + 1);
}

} // namespace morvane
