#pragma once

// Wine prefixes, the POSIX side of platform/WinePaths.h. A prefix is a folder holding dosdevices/,
// whose entries "c:", "z:", ... are links (absolute or relative to dosdevices/) to the drives'
// folders; Wine's own prefix makes "c:" -> "../drive_c" and "z:" -> "/".

#include <string>
#include <string_view>

namespace morvane::platform {

// The nearest of `path` and its folders above that holds dosdevices/; tried as written when it is
// absolute, then with every link resolved (a folder reached through a link into a prefix). Empty
// when there is none; never relative.
std::string WinePrefixHolding(const std::string& path);

// Where Wine looks for its prefix, whether or not one is there: $WINEPREFIX when it is set (Wine
// then uses no other), else ~/.wine. Always an absolute path: with no home, or a relative
// WINEPREFIX, which Wine refuses, a folder that never exists ("/nonexistent/.wine").
std::string DefaultWinePrefix();

// "X:\rest" (or with '/') in the prefix (an absolute folder): the drive through dosdevices/x:, then
// each name of the rest as it is on disk. "." and ".." are settled first, never above the drive's
// root, and each name loses its trailing dots and spaces, as Windows reads it ("Stambomen . " is
// "Stambomen", a name of dots and spaces alone is none). Windows ignores the case of names and Wine
// keeps the case a file was made with, so a name missing with its exact case takes the one entry of
// its folder that differs only in case. A name that is no valid UTF-8 is taken as Windows-1252
// (Aldfaer's code page under Wine in a Dutch or English locale). From the first name that cannot be
// found on (none, or several that differ only in case) the rest is joined as it is written, giving a
// path that does not exist. A drive the prefix lacks, or whose link leads nowhere or loops, gives
// <prefix>/dosdevices/x:/rest, also a path that does not exist, which shows where Wine would look.
// Comes back unchanged only when the path has no drive.
std::string MapIntoPrefix(const std::string& windowsPath, const std::string& prefix);

// A name as UTF-8: unchanged when it is valid UTF-8, else every byte read as Windows-1252.
std::string NameAsUtf8(std::string_view name);

// True when the two UTF-8 names are equal without regard to the case of Latin, Greek and Cyrillic
// letters; bytes that are no valid UTF-8 compare as they are (ASCII letters folded).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

} // namespace morvane::platform
