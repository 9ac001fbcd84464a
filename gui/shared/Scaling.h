#pragma once

// Windows are described at 120 pixels per inch; Qt lays out in logical pixels of 96 per inch and
// handles the screen's own scale itself. This scales a freshly built window from the one to the other.

class QWidget;

namespace morvane {

constexpr double kDesignPpi = 120.0;
constexpr double kLogicalPpi = 96.0;

// Design units -> logical pixels, rounded.
int FromDesign(int designUnits);

// Scales the geometry, minimum and maximum sizes and pixel font sizes of `window` and every widget in it,
// and has their fonts name the installed stand-ins of missing design faces (see Fonts.h).
void ScaleFromDesign(QWidget* window);

} // namespace morvane
