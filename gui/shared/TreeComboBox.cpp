#include "TreeComboBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>

#include <algorithm>

namespace {

// Styles that show a combo box's list as a popup menu (Fusion among them) ignore maxVisibleItems and
// widen the list to its widest entry; this one asks for a plain list. Without a base style it follows
// the application's.
class ListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A widget does not own its style and still uses it while it is destroyed, so the style lives as long
// as the application.
QStyle* SharedListStyle() {
    static QPointer<ListStyle> style;
    if (style.isNull()) {
        style = new ListStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

TreeComboBox::TreeComboBox(QWidget* parent) : QComboBox(parent) {
    setStyle(SharedListStyle());
}

void TreeComboBox::showPopup() {
    emit aboutToShowPopup();
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (droppedWidth_ <= 0 || popup == window() || !popup->isVisible()) {
        return;
    }
    // Qt has placed and sized the list by its own measure; the width is the drop-down rule's, from the
    // control's left edge, moved left only as far as the screen needs.
    QRect geometry = popup->geometry();
    const QRect screen = popup->screen()->availableGeometry();
    geometry.setWidth(std::min(droppedWidth_, screen.width()));
    const int left = mapToGlobal(QPoint(0, 0)).x();
    geometry.moveLeft(std::max(screen.left(), std::min(left, screen.right() + 1 - geometry.width())));
    popup->setGeometry(geometry);
}
