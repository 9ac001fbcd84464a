#include "ImageList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace morvane {

namespace {

// Drawn at 4x and scaled down, so the small pictures stay smooth.
constexpr int kSize = 64;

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

using DrawFunction = void (*)(QPainter&);

// The pixmaps behind one icon: given as they are, or drawn at the first request for one, so that a
// menu's pictures cost nothing until the menu opens and a button's are drawn with the window's first
// paint, not before the window can show. Shared by an icon's copies: drawn once however often handed out.
class PictureSource {
public:
    explicit PictureSource(QList<QPixmap> pixmaps) : pixmaps_(std::move(pixmaps)) {
        pixmaps_.removeIf([](const QPixmap& pm) { return pm.isNull(); });
        for (const QPixmap& pm : pixmaps_) {
            sizes_.append(pm.size());
        }
    }
    PictureSource(DrawFunction draw, QList<QSize> sizes) : draw_(draw), sizes_(std::move(sizes)) {}

    const QList<QSize>& Sizes() const { return sizes_; }

    const QList<QPixmap>& Pixmaps() {
        if (draw_ != nullptr) {
            QPixmap pm(kSize, kSize);
            pm.fill(Qt::transparent);
            {
                QPainter p(&pm);
                p.setRenderHint(QPainter::Antialiasing);
                draw_(p);
            }
            for (const QSize& size : sizes_) {
                pixmaps_.append(pm.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
            draw_ = nullptr;
        }
        return pixmaps_;
    }

private:
    DrawFunction draw_ = nullptr;
    QList<QSize> sizes_;
    QList<QPixmap> pixmaps_;
};

// Hands out its pixmaps as they are, and makes one for another mode or size only once, keeping it
// itself. Qt's own icons keep what they hand out in the global pixmap cache, whose clean-up timer
// then wakes an idle program half a minute after an icon is first shown.
class KeptPixmapsEngine : public QIconEngine {
public:
    explicit KeptPixmapsEngine(std::shared_ptr<PictureSource> source) : source_(std::move(source)) {}

    QIconEngine* clone() const override { return new KeptPixmapsEngine(*this); }
    QString key() const override { return QStringLiteral("morvane.kept"); }
    bool isNull() override { return source_->Sizes().isEmpty(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return source_->Sizes(); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (isNull()) {
            return {};
        }
        const QSize best = source_->Sizes().at(Best(size));
        return best.width() > size.width() || best.height() > size.height() ? best.scaled(size, Qt::KeepAspectRatio)
                                                                            : best;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        for (const Made& made : made_) {
            if (made.size == size && made.mode == mode) {
                return made.pixmap;
            }
        }
        if (isNull()) {
            return {};
        }
        QPixmap pm = source_->Pixmaps().at(Best(size));
        if (const QSize fit = actualSize(size, mode, state); fit != pm.size()) {
            pm = pm.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        made_.push_back({size, mode, pm});
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        const QPixmap pm = pixmap(QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)), mode, state);
        painter->drawPixmap(rect, pm);
    }

private:
    // Where the smallest pixmap at least as large as `size` is, else the largest; there is one.
    qsizetype Best(const QSize& size) const {
        const QList<QSize>& sizes = source_->Sizes();
        qsizetype best = 0;
        const auto fits = [&size](const QSize& s) { return s.width() >= size.width() && s.height() >= size.height(); };
        for (qsizetype i = 1; i < sizes.size(); ++i) {
            const QSize& s = sizes.at(i);
            const QSize& b = sizes.at(best);
            if ((fits(s) && (!fits(b) || s.width() < b.width())) || (!fits(s) && !fits(b) && s.width() > b.width())) {
                best = i;
            }
        }
        return best;
    }

    struct Made {
        QSize size;
        QIcon::Mode mode;
        QPixmap pixmap;
    };
    std::shared_ptr<PictureSource> source_;
    std::vector<Made> made_;
};

QIcon Draw(int index) {
    DrawFunction draw = nullptr;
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
    return QIcon(new KeptPixmapsEngine(std::make_shared<PictureSource>(draw, QList<QSize>{{16, 16}, {32, 32}})));
}

} // namespace

QIcon Picture(int index) {
    // Each picture is made once, when first asked for (and drawn when first shown), and shared after
    // that: a window showing the same picture on several controls, and every window after it, costs no
    // drawing. Pixmaps must go before the application does, so the drawn ones are dropped as it ends.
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

QIcon ProgramIcon() {
    static QIcon* icon = [] {
        // Through QImage: a pixmap loaded by name goes into the global pixmap cache.
        auto* made = new QIcon(new KeptPixmapsEngine(std::make_shared<PictureSource>(
            QList<QPixmap>{QPixmap::fromImage(QImage(QStringLiteral(":/morvane.png")))})));
        qAddPostRoutine([] { *icon = QIcon(); });
        return made;
    }();
    return *icon;
}

} // namespace morvane
