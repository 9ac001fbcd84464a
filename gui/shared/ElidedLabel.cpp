/*
 * Each paint shortens the text afresh to textRect()'s width, so nothing is kept that a resize or
 * font change could make stale; uncut text is left to QLabel.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

QRect ElidedLabel::textRect() const {
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Like QLabel: a framed label without an indent of its own indents by half an "x" on its aligned side.
    int indentation = indent();
    if (indentation < 0) {
        indentation = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    }
    // A right-to-left layout swaps left and right here, so the indent falls on the side the text
    // really starts from; centred text gets none.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignLeft) {
        r.setLeft(r.left() + indentation);
    } else if (align & Qt::AlignRight) {
        r.setRight(r.right() - indentation);
    }
    return r;
}

QString ElidedLabel::displayedText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    const QString shown = displayedText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // QFrame draws just the frame; QLabel's own painting would put the whole text under the
    // shortened one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, textRect(), static_cast<int>(align), palette(), isEnabled(), shown,
                          foregroundRole());
}
