#pragma once

// The names and versions of the tools Morvane is built with, as the about and addresses windows
// credit them. Taken from the build itself, so they stay true whichever compiler or Qt builds it.

#include <QString>

namespace morvane::credits {

// "Qt".
QString IdeName();
// The compiler's short name: "GCC", "Clang" or "MSVC".
QString CompilerName();
// One line naming both with their versions, e.g. "Qt 6.4.2 en GCC 12.2.0".
QString ToolsLine();

} // namespace morvane::credits
