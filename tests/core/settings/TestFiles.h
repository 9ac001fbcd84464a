#pragma once

// The fixtures of the settings tests: one small file per quirk.

#include "tests/support/Files.h"

#include <string>

namespace morvane::test {

inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(MORVANE_SETTINGS_FIXTURES) + "/" + name);
}

} // namespace morvane::test
