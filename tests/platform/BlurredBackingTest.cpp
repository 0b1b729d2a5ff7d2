/*
 * Checks the modal backdrop image on a red-left, blue-right snapshot: the second argument blurs,
 * the third sets saturation, the fourth tints on top.
 */
#include "platform/ui/BlurredModalPresentation.h"

#include <QPainter>
#include <gtest/gtest.h>

// The backdrop: a sharp edge is blurred, saturation 0 leaves greys, and the tint lies over the result.
TEST(BlurredBackingTest, BlursDesaturatesAndTints)
{
    QImage snapshot(80, 40, QImage::Format_ARGB32);
    snapshot.fill(QColor(255, 0, 0));
    QPainter(&snapshot).fillRect(40, 0, 40, 40, QColor(0, 0, 255));

    const QImage sharp = BlurredModalPresentation::backingImage(snapshot, 0, 1, Qt::transparent);
    // With no blur, pixel 39 is still the pure red of the left half.
    EXPECT_EQ(sharp.pixelColor(39, 20), QColor(255, 0, 0));

    const QImage blurred = BlurredModalPresentation::backingImage(snapshot, 10, 1, Qt::transparent);
    EXPECT_GT(blurred.pixelColor(39, 20).blue(), 40);
    // Blur 10 mixes across the edge at x 39/40: each side gains over 40 of the other colour.
    EXPECT_GT(blurred.pixelColor(40, 20).red(), 40);

    const QImage grey = BlurredModalPresentation::backingImage(snapshot, 0, 0, Qt::transparent);
    const QColor g = grey.pixelColor(10, 20);
    EXPECT_EQ(g.red(), g.green());
    EXPECT_EQ(g.green(), g.blue());

    const QImage dimmed = BlurredModalPresentation::backingImage(snapshot, 0, 1, QColor::fromRgbF(0, 0, 0, 0.6));
    // Black at alpha 0.6 over red leaves 255 × 0.4 = 102.
    EXPECT_NEAR(dimmed.pixelColor(10, 20).red(), 102, 2);
    const QImage whitened = BlurredModalPresentation::backingImage(snapshot, 0, 1, QColor::fromRgbF(1, 1, 1, 0.15));
    // White at alpha 0.15 over blue adds 255 × 0.15 ≈ 38 to red.
    EXPECT_NEAR(whitened.pixelColor(70, 20).red(), 38, 2);
}
