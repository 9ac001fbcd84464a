#pragma once

// Whole files and paths for the tests, on every platform. Paths are UTF-8 text, as the core takes
// them; on POSIX their bytes pass through unchanged.

#include <filesystem>
#include <string>

namespace morvane::test {

// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// Creates or truncates the file and writes `bytes`; fails the test when that does not work.
void WriteBytes(const std::string& path, const std::string& bytes);
// Takes every write permission away (on Windows that sets the read-only attribute); a fatal failure
// when that does not work.
void MakeReadOnly(const std::string& path);

// The names in the folder itself, hidden ones and sockets included, sorted, each followed by ';':
// shows at a glance what a test left behind. Empty when there is no such folder.
std::string Listing(const std::string& folder);

// Between the core's paths and std::filesystem's, which on Windows would read narrow text in the
// ANSI code page rather than as UTF-8.
std::filesystem::path ToFsPath(const std::string& path);
std::string FromFsPath(const std::filesystem::path& path);

} // namespace morvane::test
