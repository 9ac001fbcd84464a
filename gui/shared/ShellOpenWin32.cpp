// The Windows shell's "open" verb, owned by the window the request came from.

#include "ShellOpen.h"

#include "core/platform/Shell.h"

#include <QWidget>

namespace morvane {

int ShellOpen(QWidget* owner, const QString& target) {
    // winId() creates the native window if it does not exist yet.
    const std::uintptr_t window = owner != nullptr ? static_cast<std::uintptr_t>(owner->window()->winId()) : 0;
    return platform::ShellOpenNative(window, target.toStdString());
}

} // namespace morvane
