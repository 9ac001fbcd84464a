#pragma once

// The core's text (UTF-8 bytes) as the windows show it. Bytes that are no valid UTF-8 show as a
// replacement character; the bytes themselves stay in the core's strings, which are what is used.

#include <QString>

#include <string>

namespace morvane {

inline QString ShownText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace morvane
