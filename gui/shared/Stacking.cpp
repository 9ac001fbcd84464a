#include "Stacking.h"

#include <QApplication>
#include <QWidget>

namespace morvane {

void KeepInFrontOfOwnWindows(QWidget* window) {
    bool anotherOnTop = false;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && other->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            anotherOnTop = true;
            break;
        }
    }
    // Changing a window's flags takes it off the screen until it is shown again: only when needed.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != anotherOnTop) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, anotherOnTop);
    }
}

} // namespace morvane
