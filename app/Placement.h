#pragma once

// Where a companion window goes beside the main window, in screen pixels.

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

} // namespace morvane
