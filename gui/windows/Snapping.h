#pragma once

// Where a window being dragged comes to rest when its edges come near the edges of other windows,
// the way window managers snap windows together.

#include <QPoint>
#include <QRect>

#include <vector>

namespace morvane {

// The top-left corner for `moving` (its frame, where the user has dragged it) after snapping to
// `others` (their frames). Each axis snaps on its own to the nearest edge within `distance`
// pixels: an edge of `moving` to the same edge of another window (aligned) or to its opposite edge
// (side by side, touching). A window counts for one axis only while the two overlap, or come within
// `distance`, along the other axis: a window far above does not pull the left edge. Without an edge
// in reach the position stays as it is.
QPoint SnapPosition(const QRect& moving, const std::vector<QRect>& others, int distance);

} // namespace morvane
