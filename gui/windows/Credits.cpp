#include "gui/windows/Credits.h"

#include <QtGlobal>

namespace morvane::credits {

namespace {

QString CompilerVersion() {
#if defined(__clang__)
    return QStringLiteral("%1.%2.%3").arg(__clang_major__).arg(__clang_minor__).arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    return QStringLiteral("%1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
    return QString::number(_MSC_FULL_VER);
#else
    return QString();
#endif
}

} // namespace

QString IdeName() {
    return QStringLiteral("Qt");
}

QString CompilerName() {
#if defined(__clang__)
    return QStringLiteral("Clang");
#elif defined(__GNUC__)
    // MinGW-w64 builds are GCC too.
    return QStringLiteral("GCC");
#elif defined(_MSC_VER)
    return QStringLiteral("MSVC");
#else
    return QStringLiteral("C++");
#endif
}

QString ToolsLine() {
    // The Qt the program was built against; the one loaded at run time may be newer.
    return QStringLiteral("%1 %2 en %3 %4")
        .arg(IdeName(), QStringLiteral(QT_VERSION_STR), CompilerName(), CompilerVersion())
        .trimmed();
}

} // namespace morvane::credits
