#pragma once

// The date editors stand in one row, each under its label. Their design widths were drawn for Segoe UI
// and the Windows spin buttons; in another face or style a four-digit year may not fit. This widens
// each editor until its widest value shows whole, and moves the ones after it on as far as needed.

#include <vector>

class QSpinBox;
class QWidget;

namespace morvane {

struct SpinColumn {
    QSpinBox* editor;
    QWidget* label; // above the editor, as wide as it
};

// The width `editor` needs to show its widest value, prefix and suffix whole, in its font and style.
int SpinBoxWidthForValues(const QSpinBox* editor);

// Widens the editors of `row` (in order, left to right) to the width their values need. They keep
// their design places unless the one before pushes them on; none passes `rightLimit`, so when the
// row grows too long the last ones move back into the gaps. The labels follow their editors.
void FitSpinRow(const std::vector<SpinColumn>& row, int rightLimit);

} // namespace morvane
