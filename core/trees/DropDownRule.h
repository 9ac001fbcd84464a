#pragma once

// How wide the tree list drops down, given the control's width and the entries' text widths in
// list order. Up to dropDownCount + 1 entries the rule runs entry by entry (so the order matters);
// with more, the result is the wider of the control and the widest entry plus 25.

#include <vector>

namespace morvane {

inline int DroppedWidth(int controlWidth, const std::vector<int>& entryWidths, int dropDownCount) {
    int width = controlWidth;
    const bool many = static_cast<int>(entryWidths.size()) - 1 > dropDownCount;
    for (const int tw : entryWidths) {
        if (many) {
            if (tw > width - 25) {
                width = tw + 25;
            }
        } else if (tw > width - 5) {
            width = tw + 16;
        }
    }
    return width;
}

} // namespace morvane
