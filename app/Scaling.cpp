#include "Scaling.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

namespace morvane {

namespace {
constexpr double kFactor = kLogicalPpi / kDesignPpi;
constexpr int kMaxSize = QWIDGETSIZE_MAX;
constexpr const char* kFontPixelSizeProperty = "fontPixelSize";

int ScaleLimit(int v) {
    return v >= kMaxSize ? kMaxSize : FromDesign(v);
}

void ScaleOne(QWidget* w, bool isWindow) {
    const QRect g = w->geometry();
    const QSize minSize = w->minimumSize();
    const QSize maxSize = w->maximumSize();
    w->setMinimumSize(ScaleLimit(minSize.width()), ScaleLimit(minSize.height()));
    w->setMaximumSize(ScaleLimit(maxSize.width()), ScaleLimit(maxSize.height()));
    if (isWindow) {
        w->resize(FromDesign(g.width()), FromDesign(g.height()));
    } else {
        // Scale the edges, not the sizes, so that neighbours stay flush.
        const int left = FromDesign(g.left());
        const int top = FromDesign(g.top());
        w->setGeometry(left, top, FromDesign(g.left() + g.width()) - left, FromDesign(g.top() + g.height()) - top);
    }
    // A window description cannot hold pixel font sizes, so they travel as a "fontPixelSize" property
    // in design units. Only fonts set on this very widget: inherited ones are scaled through the parent.
    const QVariant designPx = w->property(kFontPixelSizeProperty);
    QFont f = w->font();
    if (designPx.isValid()) {
        f.setPixelSize(std::max(1, FromDesign(designPx.toInt())));
        w->setFont(f);
    } else if ((f.resolveMask() & QFont::SizeResolved) && f.pixelSize() > 0) {
        f.setPixelSize(std::max(1, FromDesign(f.pixelSize())));
        w->setFont(f);
    }
}
} // namespace

int FromDesign(int designUnits) {
    return static_cast<int>(std::lround(designUnits * kFactor));
}

void ScaleFromDesign(QWidget* window) {
    ScaleOne(window, true);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (!child->isWindow()) {
            ScaleOne(child, false);
        }
    }
}

} // namespace morvane
