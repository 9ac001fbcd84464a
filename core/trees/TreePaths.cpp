#include "core/trees/TreePaths.h"

#include "core/platform/Platform.h"
#include "core/platform/ReadLimits.h"
#include "core/platform/WinePaths.h"
#include "core/settings/MyIniFiles.h"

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
    const TIniFile ini(iniProgramFile, kMaxIniProgramFileBytes);
    return platform::LocalPath(ini.ReadString("Main", "Recent", ""), iniProgramFile);
}

std::vector<std::string> ReadHistoryTrees(const std::string& iniProgramFile) {
    const TIniFile ini(iniProgramFile, kMaxIniProgramFileBytes);
    std::vector<std::string> trees;
    std::string key = "FileHistory0";
    for (char digit = '0'; digit <= '9'; ++digit) {
        key.back() = digit;
        std::string path = platform::LocalPath(ini.ReadString("Path", key, ""), iniProgramFile);
        if (platform::FileExists(path)) {
            trees.push_back(std::move(path));
        }
    }
    return trees;
}

std::string TreeFolderOf(const std::string& path, platform::PathStyle style) {
    std::size_t keep = platform::FileNameStart(path, style);
    if (style == platform::PathStyle::Posix) {
        // Keeping the slash itself gives "/" for a tree in the root, where dropping and appending
        // one would give "//"; without a slash the search starts at the root.
        return keep == 0 ? std::string("/") : path.substr(0, keep);
    }
    // Drop the separator before the file name, but not one that makes a root ("D:\", "\\").
    if (keep > 1 && IsSeparator(path[keep - 1]) && !IsSeparator(path[keep - 2]) && path[keep - 2] != ':') {
        --keep;
    }
    std::string folder = path.substr(0, keep);
    folder += '\\';
    return folder;
}

std::string FileNamePart(const std::string& path, platform::PathStyle style) {
    return path.substr(platform::FileNameStart(path, style));
}

} // namespace morvane
