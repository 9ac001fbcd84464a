#include "ShapeLine.h"

#include <QPainter>
#include <QPainterPath>

ShapeLine::ShapeLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double y = height() / 2.0;
    // The head is as long as the factor in pixels, never more than the widget's half height allows.
    const double head = std::min<double>(kArrowFactor, height() / 2.0);
    const double left = 1.0;
    const double right = width() - 1.0;
    p.setPen(QPen(kColor, kLineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(left + head, y), QPointF(right, y));
    QPainterPath arrow;
    arrow.moveTo(left, y);
    arrow.lineTo(left + head, y - head / 2.0);
    arrow.lineTo(left + head, y + head / 2.0);
    arrow.closeSubpath();
    p.fillPath(arrow, kColor);
}
