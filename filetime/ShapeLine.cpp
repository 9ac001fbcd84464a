/*
 * Paints a left-pointing arrow fitted to the widget's size; each setter stores its value and
 * schedules a repaint.
 */
#include "ShapeLine.h"

#include <QPainter>
#include <QPainterPath>

ShapeLine::ShapeLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeLine::setColor(const QColor& c) {
    color_ = c;
    update();
}

void ShapeLine::setLineWidth(int w) {
    lineWidth_ = std::max(1, w);
    update();
}

void ShapeLine::setArrowFactor(int f) {
    arrowFactor_ = std::max(1, f);
    update();
}

void ShapeLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double y = height() / 2.0;
    // The head is as long as the factor in pixels, never more than the widget's half height allows.
    const double head = std::min<double>(arrowFactor_, height() / 2.0);
    const double left = 1.0;
    const double right = width() - 1.0;
    p.setPen(QPen(color_, lineWidth_, Qt::SolidLine, Qt::FlatCap));
    // The line starts at the head's base, so a thick pen does not blunt the tip.
    p.drawLine(QPointF(left + head, y), QPointF(right, y));
    QPainterPath arrow;
    arrow.moveTo(left, y);
    // At height 16 and factor 10 the head is 8 long, from x 1 to 9, and spans y 4 to 12.
    arrow.lineTo(left + head, y - head / 2.0);
    arrow.lineTo(left + head, y + head / 2.0);
    arrow.closeSubpath();
    p.fillPath(arrow, color_);
}
