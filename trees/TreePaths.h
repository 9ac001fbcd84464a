#pragma once

// What Morvane learns from an Aldfaer installation folder and from tree paths.

#include <string>
#include <vector>

namespace morvane {

// True when folder + "/Aldfaer.exe" and then folder + "/Aldfaer.ini" exist as files.
// The folder text is joined as it stands.
bool IsAldfaerFolder(const std::string& folder);

// The "Recent" entry of section "Main" in Aldfaer.iniprogram: the tree Aldfaer used last (may be empty).
std::string ReadRecentTree(const std::string& iniProgramFile);

// The history entries "FileHistory0".."FileHistory9" of section "Path", in key order, keeping only
// those that exist as files.
std::vector<std::string> ReadHistoryTrees(const std::string& iniProgramFile);

// The folder of a tree path with a backslash appended: "D:\Stambomen\Familie.aldf" -> "D:\Stambomen\",
// "D:\Familie.aldf" -> "D:\\" (the root keeps its backslash), "Familie.aldf" or "" -> "\".
std::string TreeFolderOf(const std::string& path);

// The file-name part: everything after the last '\', '/' or ':'; the whole text if none.
std::string FileNamePart(const std::string& path);

} // namespace morvane
