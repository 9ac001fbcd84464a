/*
 * Measures the width a spin box needs for its longest possible value, then lays out a row of
 * editors by that measure. The layout is worked out in two vectors, first pushing editors to the
 * right, then pulling them back from the limit, and the widgets are touched only when both passes
 * are done. Editors, labels and the limit must share one parent's coordinates.
 */
#include "SpinRow.h"

#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <climits>

namespace morvane {

namespace {

// QLineEdit keeps 2 pixels free on each side of its text, and its cursor takes one more.
constexpr int kLineEditSides = 2 * 2;
constexpr int kCursor = 1;

// Division truncates toward zero, so the sign drops out without a negation, which would overflow
// for INT_MIN: -12 becomes -1, then 0, and counts 2; 0 itself counts 1.
int Digits(int value) {
    int digits = 1;
    for (value /= 10; value != 0; value /= 10) {
        ++digits;
    }
    return digits;
}

} // namespace

int SpinBoxWidthForValues(const QSpinBox* editor) {
    const QFontMetrics metrics = editor->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c) {
        if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widest)) {
            widest = QLatin1Char(c);
        }
    }
    QString number(std::max(Digits(editor->minimum()), Digits(editor->maximum())), widest);
    if (editor->minimum() < 0) {
        number.prepend(QLatin1Char('-'));
    }
    const int textWidth = metrics.horizontalAdvance(editor->prefix() + number + editor->suffix());

    QStyleOptionSpinBox option;
    option.initFrom(editor);
    option.rect = editor->rect();
    option.frame = editor->hasFrame();
    option.buttonSymbols = editor->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (editor->buttonSymbols() != QAbstractSpinBox::NoButtons) {
        option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    }
    const QRect field =
        editor->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, editor);
    // Text 40 pixels wide needs 45 with the cursor and sides; in a field of 30 the editor grows by
    // 15. A roomy field gives a negative difference, so the result can be less than the present
    // width; FitSpinRow takes the larger of the two.
    return editor->width() + (textWidth + kCursor + kLineEditSides - field.width());
}

void FitSpinRow(const std::vector<SpinColumn>& row, int rightLimit) {
    if (row.empty()) {
        return;
    }
    // The narrowest gap of the design is the least any two editors keep between them.
    int gap = INT_MAX;
    for (std::size_t i = 1; i < row.size(); ++i) {
        // right() is the last pixel inside: x 10 and width 50 give 59, so a neighbour at 70 leaves
        // a gap of 10.
        gap = std::min(gap, row[i].editor->x() - row[i - 1].editor->geometry().right() - 1);
    }
    // A lone editor would otherwise keep INT_MAX as its gap, and overlapping ones a negative gap.
    gap = row.size() > 1 ? std::max(gap, 0) : 0;

    std::vector<int> lefts;
    std::vector<int> widths;
    int previousEnd = INT_MIN / 2;
    for (const SpinColumn& column : row) {
        const int width = std::max(column.editor->width(), SpinBoxWidthForValues(column.editor));
        const int left = std::max(column.editor->x(), previousEnd + gap);
        lefts.push_back(left);
        widths.push_back(width);
        previousEnd = left + width;
    }
    int limit = rightLimit;
    // From the right, each editor limits the one before it: with gap 10 and limit 215, two editors
    // 100 wide at 10 and 120 move to 5 and 115.
    for (std::size_t i = row.size(); i-- > 0;) {
        lefts[i] = std::min(lefts[i], limit - widths[i]);
        limit = lefts[i] - gap;
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        QSpinBox* editor = row[i].editor;
        editor->setGeometry(lefts[i], editor->y(), widths[i], editor->height());
        if (QWidget* label = row[i].label) {
            label->setGeometry(lefts[i], label->y(), widths[i], label->height());
        }
    }
}

} // namespace morvane
