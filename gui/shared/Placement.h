#pragma once

// Where Morvane's windows go: a companion beside the main window, and a window at the position
// stored for it.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace morvane {

class TIniFile;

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

// A window's position as stored in `section` of the settings ("Left" and "Top", screen pixels);
// `fallback` for either key that is missing or holds no number.
QPoint ReadStoredPosition(const TIniFile& ini, std::string_view section, int fallback);
// Sets the window's position in screen pixels in `section`, "Top" before "Left" (the order in which
// keys new to the file are added), without saving.
void StorePosition(TIniFile& ini, std::string_view section, const QWidget* window);
// A companion window's own save: StorePosition into the settings file `configFile`, written at once.
void SavePosition(const std::string& configFile, std::string_view section, const QWidget* window);

} // namespace morvane
