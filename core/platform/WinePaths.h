#pragma once

// Paths in Windows form as Aldfaer writes them when it runs under Wine ("C:\users\jan\Familie.aldf",
// "Z:\home\jan\Stambomen\oud.aldf"), turned into paths this system opens.
// Windows: the path comes back unchanged.
// Elsewhere: a path that starts with a drive ("X:\rest" or "X:/rest") is looked up in a Wine prefix
// (platform/posix/WinePrefix.h says how) and always comes back absolute. When the prefix is missing,
// lacks the drive or its drive link leads nowhere, that is the path where Wine would look
// (<prefix>/dosdevices/x:/rest), which does not exist: so whatever a caller does with it, it is a
// missing file or folder, never a name the working folder could answer, and its folder is no place a
// search could wander from. A path without a drive comes back unchanged.

#include <string>

namespace morvane::platform {

// A folder typed by the user, stored in the settings or taken as the default: looked up in the
// prefix Wine itself would use ($WINEPREFIX, else ~/.wine).
std::string LocalPath(const std::string& path);

// A path read from `readFrom` (Aldfaer.iniprogram): looked up in the prefix that holds that file,
// or else as above.
std::string LocalPath(const std::string& path, const std::string& readFrom);

} // namespace morvane::platform
