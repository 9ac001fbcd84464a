#include "gui/windows/Snapping.h"

#include <cstdlib>
#include <optional>

namespace morvane {

namespace {

// Start and end (one past the last pixel) of a rectangle along one axis.
struct Span {
    int start;
    int end;
};

bool Near(Span a, Span b, int distance) {
    return a.start < b.end + distance && b.start < a.end + distance;
}

// The best new start for `moving` along one axis, or nothing when no edge is within reach.
std::optional<int> SnapAxis(Span moving, Span other, int distance, std::optional<int> best) {
    const int length = moving.end - moving.start;
    // Candidate starts: aligned starts, aligned ends, moving after other, moving before other.
    const int candidates[] = {other.start, other.end - length, other.end, other.start - length};
    for (const int start : candidates) {
        const int shift = std::abs(start - moving.start);
        if (shift <= distance && (!best || shift < std::abs(*best - moving.start))) {
            best = start;
        }
    }
    return best;
}

} // namespace

QPoint SnapPosition(const QRect& moving, const std::vector<QRect>& others, int distance) {
    const Span mx{moving.left(), moving.left() + moving.width()};
    const Span my{moving.top(), moving.top() + moving.height()};
    std::optional<int> x;
    std::optional<int> y;
    for (const QRect& other : others) {
        const Span ox{other.left(), other.left() + other.width()};
        const Span oy{other.top(), other.top() + other.height()};
        if (Near(my, oy, distance)) {
            x = SnapAxis(mx, ox, distance, x);
        }
        if (Near(mx, ox, distance)) {
            y = SnapAxis(my, oy, distance, y);
        }
    }
    return {x.value_or(moving.left()), y.value_or(moving.top())};
}

} // namespace morvane
