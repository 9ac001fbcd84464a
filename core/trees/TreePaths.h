#pragma once

// What Morvane learns from an Aldfaer installation folder and from tree paths.

#include "core/platform/Platform.h"

#include <string>
#include <vector>

namespace morvane {

// True when folder + "/Aldfaer.exe" and then folder + "/Aldfaer.ini" exist as files.
// The folder text is joined as it stands.
bool IsAldfaerFolder(const std::string& folder);

// Both readers give each path as this system opens it: a Windows path that Aldfaer wrote under Wine
// is looked up in its Wine prefix (platform/WinePaths.h).

// The "Recent" entry of section "Main" in Aldfaer.iniprogram: the tree Aldfaer used last (may be empty).
// A file that cannot be read (also one larger than kMaxIniProgramFileBytes, or no regular file)
// gives nothing here and in ReadHistoryTrees.
std::string ReadRecentTree(const std::string& iniProgramFile);

// The history entries "FileHistory0".."FileHistory9" of section "Path", in key order, keeping only
// those that exist as files.
std::vector<std::string> ReadHistoryTrees(const std::string& iniProgramFile);

// The folder of a tree path, ending in the style's separator.
// Windows: the text before the last '\', '/' or ':' with a backslash appended:
//   "D:\Stambomen\Familie.aldf" -> "D:\Stambomen\", "D:\Familie.aldf" -> "D:\\" (the root keeps its
//   backslash), "D:Familie.aldf" -> "D:\", "Familie.aldf" or "" -> "\".
// Posix: the text up to and including the last '/' ('\' and ':' are part of names):
//   "/home/an/Stam\bomen/Oud.ALDF" -> "/home/an/Stam\bomen/", "/Familie.aldf" -> "/",
//   "Familie.aldf" or "" -> "/".
std::string TreeFolderOf(const std::string& path, platform::PathStyle style = platform::NativePathStyle());

// The file-name part: everything after the last separator (Windows: '\', '/' or ':'; Posix: '/');
// the whole text if none.
std::string FileNamePart(const std::string& path, platform::PathStyle style = platform::NativePathStyle());

} // namespace morvane
