/*
 * Checks SnapPosition with a table of moving windows and their neighbours, comparing the top-left
 * corner it returns at a reach of 10 pixels with the expected one.
 */
#include "gui/windows/Snapping.h"

#include <gtest/gtest.h>

namespace {

struct SnapCase {
    const char* what;
    QRect moving;
    std::vector<QRect> others;
    // Top-left corner after snapping; it equals the corner of moving where nothing is in reach.
    QPoint expected;
};

// A window from x 200 to 500 (one past its last pixel), y 100 to 300; the moving one is 100 x 50.
const QRect kOther(200, 100, 300, 200);

// The axes are judged apart: a corner at 507, 96 goes to 500, 100, as x is 7 from the right edge
// of kOther and y is 4 from its top. At 204, 500 the left edges are 4 apart, but kOther ends 200
// pixels higher, so x stays.
TEST(Snapping, EdgesWithinTenPixelsSnap) {
    const SnapCase cases[] = {
        {"nothing else on screen", QRect(507, 150, 100, 50), {}, {507, 150}},
        {"left edge near the other's right edge: side by side", QRect(507, 150, 100, 50), {kOther}, {500, 150}},
        {"exactly 10 pixels away still snaps", QRect(510, 150, 100, 50), {kOther}, {500, 150}},
        {"11 pixels away does not", QRect(511, 150, 100, 50), {kOther}, {511, 150}},
        {"overlapping by a few pixels snaps out", QRect(493, 150, 100, 50), {kOther}, {500, 150}},
        {"right edge near the other's left edge", QRect(95, 150, 100, 50), {kOther}, {100, 150}},
        {"top aligned with the other's top as well", QRect(507, 96, 100, 50), {kOther}, {500, 100}},
        {"just below: left edges align, top meets bottom", QRect(204, 304, 100, 50), {kOther}, {200, 300}},
        {"far below: no pull on the left edge", QRect(204, 500, 100, 50), {kOther}, {204, 500}},
        {"diagonal corner within reach", QRect(505, 305, 100, 50), {kOther}, {500, 300}},
        {"the nearest edge wins, not the first window",
         QRect(503, 150, 100, 50),
         {QRect(0, 100, 495, 200), kOther},
         {500, 150}},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(morvane::SnapPosition(c.moving, c.others, 10), c.expected);
    }
}

} // namespace
