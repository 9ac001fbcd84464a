// The pictures: drawn once and shared, handed out at the sizes asked for, greyed when disabled.

#include "gui/shared/ImageList.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// The number of pixels that differ between two images of one size.
int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return n;
}

TEST(ImageList, PicturesAreDrawnOnceAndGreyedWhenDisabled) {
    for (const int index : {kImgOpenFolder, kImgCrossInCircle, kImgPencil, kImgHouse, kImgInformation, kImgCheckMark,
                            kImgCircularArrows, kImgQuestionMark}) {
        SCOPED_TRACE(index);
        const QIcon icon = Picture(index);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(Picture(index).cacheKey(), icon.cacheKey());
        for (const int side : {16, 32}) {
            const QImage normal = icon.pixmap(QSize(side, side), 1.0).toImage();
            ASSERT_EQ(normal.size(), QSize(side, side));
            EXPECT_TRUE(normal.hasAlphaChannel());
            // Drawn, not blank: some pixels are opaque and some clear.
            int opaque = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    opaque += qAlpha(normal.pixel(x, y)) == 255;
                }
            }
            EXPECT_GT(opaque, 0);
            EXPECT_LT(opaque, side * side);
            const QImage disabled = icon.pixmap(QSize(side, side), 1.0, QIcon::Disabled).toImage();
            ASSERT_EQ(disabled.size(), normal.size());
            EXPECT_GT(Differing(normal.convertToFormat(QImage::Format_ARGB32),
                                disabled.convertToFormat(QImage::Format_ARGB32)),
                      0);
        }
        // A size between the drawn ones comes from the larger, scaled down.
        EXPECT_EQ(icon.pixmap(QSize(24, 24), 1.0).size(), QSize(24, 24));
    }
    EXPECT_TRUE(Picture(12345).isNull());
}

} // namespace
} // namespace morvane::test
