// Scaling a window from its design units: pixel fonts are scaled once, whatever their depth.

#include "gui/shared/Scaling.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(Scaling, PixelFontsAreScaledOnceAtEveryDepth) {
    QWidget window;
    QFont windowFont = window.font();
    windowFont.setPixelSize(15);
    window.setFont(windowFont);
    auto* panel = new QWidget(&window);
    auto* inherits = new QLabel(QStringLiteral("a"), panel);
    auto* ownSize = new QLabel(QStringLiteral("b"), panel);
    // Starts from the label's current font, so that only the pixel size differs from what it
    // inherits.
    QFont big = ownSize->font();
    big.setPixelSize(20);
    ownSize->setFont(big);
    // Its own size equals the inherited one, so comparing it with the parent's size can't show
    // that it was set here.
    auto* sameAsParent = new QLabel(QStringLiteral("c"), panel);
    QFont same = sameAsParent->font();
    same.setPixelSize(15);
    sameAsParent->setFont(same);
    // Sits one level deeper, under a label with no size of its own. The 30 is given only as a
    // property, and the expected size comes from that, not from the inherited 15.
    auto* byProperty = new QLabel(QStringLiteral("d"), inherits);
    byProperty->setProperty("fontPixelSize", 30);

    ScaleFromDesign(&window);

    // A font scaled again at a deeper level would come out as FromDesign(FromDesign(15)).
    EXPECT_EQ(window.font().pixelSize(), FromDesign(15));
    EXPECT_EQ(panel->font().pixelSize(), FromDesign(15));
    EXPECT_EQ(inherits->font().pixelSize(), FromDesign(15));
    EXPECT_EQ(ownSize->font().pixelSize(), FromDesign(20));
    EXPECT_EQ(sameAsParent->font().pixelSize(), FromDesign(15));
    EXPECT_EQ(byProperty->font().pixelSize(), FromDesign(30));
}

} // namespace
} // namespace morvane
