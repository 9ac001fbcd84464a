/*
 * Reads, writes, lists and write-protects files for the tests, which pass paths as UTF-8 strings.
 * Paths go in through ToFsPath and listed names come back through FromFsPath, so the encoding is
 * handled in those two alone. A failed write or permission change is reported to googletest, while
 * an unreadable file or a missing folder just gives an empty string.
 */
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <type_traits>

namespace morvane::test {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(ToFsPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(ToFsPath(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state
    // tested next.
    out.close();
    if (!out) {
        ADD_FAILURE() << "cannot write " << path;
    }
}

std::string Listing(const std::string& folder) {
    // Directory order is unspecified; the set sorts it, so b and a give "a;b;".
    std::set<std::string> names;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(ToFsPath(folder), error)) {
        names.insert(FromFsPath(entry.path().filename()));
    }
    std::string listing;
    for (const std::string& name : names) {
        listing += name + ';';
    }
    return listing;
}

void MakeReadOnly(const std::string& path) {
    std::error_code error;
    std::filesystem::permissions(ToFsPath(path), std::filesystem::perms(0444), std::filesystem::perm_options::replace,
                                 error);
    ASSERT_FALSE(error) << path << ": " << error.message();
}

std::filesystem::path ToFsPath(const std::string& path) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return std::filesystem::path(path);
    } else {
        // The char8_t string makes the path constructor read the bytes as UTF-8.
        return std::filesystem::path(std::u8string(path.begin(), path.end()));
    }
}

std::string FromFsPath(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return path.string();
    } else {
        const std::u8string utf8 = path.u8string();
        return std::string(utf8.begin(), utf8.end());
    }
}

} // namespace morvane::test
