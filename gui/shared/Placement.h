#pragma once

// Where Morvane's windows go: a companion beside the main window, and a window at the position
// stored for it.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace morvane {

// Two pixels right of the main window; two pixels left of it when the main window's right edge plus
// the companion's width would pass the primary screen's width (the gap is not part of that test).
// Nothing is clamped: the result may be negative, or the companion may pass the screen's edge.
constexpr int CompanionLeft(int mainLeft, int mainWidth, int companionWidth, int screenWidth) {
    constexpr int kGap = 2;
    if (mainLeft + mainWidth + companionWidth > screenWidth) {
        return mainLeft - (companionWidth + kGap);
    }
    return mainLeft + mainWidth + kGap;
}

// The top-left corner for a window of `size` stored at `stored`: as stored when at least half of it
// lies on the screens' available areas (a monitor that is gone leaves it mostly nowhere); otherwise
// on `primary`'s available area, as near the stored place as the window fits there.
QPoint OnScreenPosition(QPoint stored, QSize size, const std::vector<QRect>& screens, const QRect& primary);

// Moves a top-level window, not yet shown, to a position stored in screen pixels, by the rule above.
void MoveToStoredPosition(QWidget* window, int left, int top);

} // namespace morvane
