/*
 * Splits and joins paths by the style passed in, not the platform's own, so "C:a" gives 2 for
 * Windows.
 */
#include "core/platform/Platform.h"

namespace morvane::platform {

std::size_t FileNameStart(std::string_view path, PathStyle style) {
    const std::size_t last = path.find_last_of(style == PathStyle::Windows ? "\\/:" : "/");
    return last == std::string_view::npos ? 0 : last + 1;
}

char SeparatorOf(PathStyle style) {
    return style == PathStyle::Windows ? '\\' : '/';
}

} // namespace morvane::platform
