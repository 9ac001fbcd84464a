#include "Scaling.h"

#include "Fonts.h"

#include <QVariant>
#include <QWidget>

#include <cmath>
#include <utility>
#include <vector>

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
}

// A window description cannot hold pixel font sizes, so they travel as a "fontPixelSize" property in
// design units; fonts set in pixels directly are in design units too. A child's font says its size is
// set whether it set it or inherited it, so the design size of each is read before any is scaled, and
// a font that already has its scaled size (one that follows its scaled parent) is left alone: scaling
// it again would shrink it once per level.
int DesignPixelSize(const QWidget* w) {
    const QVariant designPx = w->property(kFontPixelSizeProperty);
    if (designPx.isValid()) {
        return designPx.toInt();
    }
    const QFont f = w->font();
    return (f.resolveMask() & QFont::SizeResolved) && f.pixelSize() > 0 ? f.pixelSize() : 0;
}

// The font a widget shows: the installed stand-in of a design face this machine lacks (a face asked for
// by a name that is not installed costs a search through all fonts at its first use), at its size in
// logical pixels. Set at most once: some widgets load their font at every change.
void ApplyDesignFont(QWidget* w, int designPixels) {
    QFont f = w->font();
    bool changed = false;
    if ((f.resolveMask() & QFont::FamiliesResolved) != 0) {
        const QString installed = InstalledFamily(f.family());
        if (installed != f.family()) {
            f.setFamilies({installed});
            changed = true;
        }
    }
    if (designPixels > 0) {
        const int scaled = std::max(1, FromDesign(designPixels));
        if (f.pixelSize() != scaled || w->property(kFontPixelSizeProperty).isValid()) {
            f.setPixelSize(scaled);
            changed = true;
        }
    }
    if (changed) {
        w->setFont(f);
    }
}
} // namespace

int FromDesign(int designUnits) {
    return static_cast<int>(std::lround(designUnits * kFactor));
}

void ScaleFromDesign(QWidget* window) {
    std::vector<std::pair<QWidget*, int>> fonts;
    const auto note = [&fonts](QWidget* w) { fonts.emplace_back(w, DesignPixelSize(w)); };
    note(window);
    ScaleOne(window, true);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (!child->isWindow()) {
            note(child);
            ScaleOne(child, false);
        }
    }
    // Parents come before their children, so a child that follows its parent has its size by now.
    for (const auto& [w, px] : fonts) {
        ApplyDesignFont(w, px);
    }
}

} // namespace morvane
