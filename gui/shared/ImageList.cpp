#include "ImageList.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <map>

namespace morvane {

namespace {

// Drawn at 4x and scaled down, so the small pictures stay smooth.
constexpr int kSize = 64;

QPixmap Canvas() {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

QPen Pen(const QColor& c, double w) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DrawOpenFolder(QPainter& p) {
    p.setPen(Pen(QColor(160, 110, 20), 3));
    p.setBrush(QColor(240, 190, 70));
    p.drawRect(6, 14, 48, 38);
    p.setBrush(QColor(255, 215, 110));
    QPolygonF flap{{14, 26}, {60, 26}, {52, 52}, {6, 52}};
    p.drawPolygon(flap);
}

void DrawCrossInCircle(QPainter& p) {
    p.setPen(Pen(QColor(170, 20, 20), 3));
    p.setBrush(QColor(220, 50, 50));
    p.drawEllipse(QRectF(6, 6, 52, 52));
    p.setPen(Pen(Qt::white, 7));
    p.drawLine(22, 22, 42, 42);
    p.drawLine(42, 22, 22, 42);
}

void DrawPencil(QPainter& p) {
    p.translate(32, 32);
    p.rotate(45);
    p.setPen(Pen(QColor(90, 60, 10), 3));
    p.setBrush(QColor(250, 190, 40));
    p.drawRect(QRectF(-8, -26, 16, 38));
    p.setBrush(QColor(240, 210, 170));
    p.drawPolygon(QPolygonF{{-8, 12}, {8, 12}, {0, 28}});
    p.setBrush(QColor(230, 120, 130));
    p.drawRect(QRectF(-8, -30, 16, 6));
}

void DrawHouse(QPainter& p) {
    p.setPen(Pen(QColor(60, 60, 140), 3));
    p.setBrush(QColor(120, 140, 220));
    p.drawPolygon(QPolygonF{{32, 6}, {60, 30}, {4, 30}});
    p.setBrush(QColor(230, 230, 240));
    p.drawRect(12, 30, 40, 28);
    p.setBrush(QColor(150, 90, 40));
    p.drawRect(27, 40, 10, 18);
}

void DrawInformation(QPainter& p) {
    p.setPen(Pen(QColor(20, 70, 170), 3));
    p.setBrush(QColor(50, 120, 220));
    p.drawEllipse(QRectF(6, 6, 52, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(28, 14, 8, 8));
    p.drawRect(28, 27, 8, 22);
}

void DrawCheckMark(QPainter& p) {
    p.setPen(Pen(QColor(20, 140, 40), 10));
    p.drawPolyline(QPolygonF{{10, 34}, {26, 50}, {54, 14}});
}

void DrawCircularArrows(QPainter& p) {
    const QColor c(30, 120, 60);
    p.setPen(Pen(c, 6));
    p.drawArc(QRectF(12, 12, 40, 40), 30 * 16, 150 * 16);
    p.drawArc(QRectF(12, 12, 40, 40), 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Heads at the arcs' ends (180 and 360 degrees), pointing along the turn.
    p.drawPolygon(QPolygonF{{2, 30}, {22, 30}, {12, 42}});
    p.drawPolygon(QPolygonF{{42, 34}, {62, 34}, {52, 22}});
}

void DrawQuestionMark(QPainter& p) {
    p.setPen(Pen(QColor(20, 70, 170), 3));
    p.setBrush(QColor(50, 120, 220));
    p.drawEllipse(QRectF(6, 6, 52, 52));
    // Drawn as strokes, not as a glyph: a font loaded for one small picture costs a start more than
    // all the other pictures together.
    p.setPen(Pen(Qt::white, 7));
    p.drawArc(QRectF(23, 14, 18, 18), -60 * 16, 240 * 16);
    p.drawLine(QPointF(36.5, 30), QPointF(32, 35));
    p.drawLine(QPointF(32, 35), QPointF(32, 39));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(28, 44, 8, 8));
}

QIcon Draw(int index) {
    void (*draw)(QPainter&) = nullptr;
    switch (index) {
    case kImgOpenFolder:
        draw = DrawOpenFolder;
        break;
    case kImgCrossInCircle:
        draw = DrawCrossInCircle;
        break;
    case kImgPencil:
        draw = DrawPencil;
        break;
    case kImgHouse:
        draw = DrawHouse;
        break;
    case kImgInformation:
        draw = DrawInformation;
        break;
    case kImgCheckMark:
        draw = DrawCheckMark;
        break;
    case kImgCircularArrows:
        draw = DrawCircularArrows;
        break;
    case kImgQuestionMark:
        draw = DrawQuestionMark;
        break;
    default:
        return {};
    }
    QPixmap pm = Canvas();
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QIcon icon;
    icon.addPixmap(pm.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    icon.addPixmap(pm.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return icon;
}

} // namespace

QIcon Picture(int index) {
    // Each picture is drawn once, when first asked for, and shared after that: a window showing the same
    // picture on several controls, and every window after it, costs no drawing. Pixmaps must go before
    // the application does, so the drawn ones are dropped as it ends.
    static std::map<int, QIcon>* drawn = [] {
        auto* pictures = new std::map<int, QIcon>;
        qAddPostRoutine([] { drawn->clear(); });
        return pictures;
    }();
    if (const auto found = drawn->find(index); found != drawn->end()) {
        return found->second;
    }
    return drawn->emplace(index, Draw(index)).first->second;
}

} // namespace morvane
