// Not shipped: lets the window tests link while the program's own opener lives on another branch.
// Hands the target to QDesktopServices, where the tests' URL handlers record it. Goes when the two
// branches meet.

#include "shell/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace morvane {

int ShellOpen(QWidget* /*owner*/, const QString& target) {
    return QDesktopServices::openUrl(QUrl(target)) ? 33 : 2;
}

} // namespace morvane
