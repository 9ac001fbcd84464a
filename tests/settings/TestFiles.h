#pragma once

// Reading and writing whole files, and the fixtures of the settings tests.

#include <fstream>
#include <iterator>
#include <string>

namespace morvane::test {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(MORVANE_SETTINGS_FIXTURES) + "/" + name);
}

} // namespace morvane::test
