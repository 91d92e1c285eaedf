// The icon button places its icon at the margin and centres the caption in the room beside it.
#include "framework/ui/CSXButton.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SXButton, IconAndCaptionPlaces)
{
    QTemporaryDir dir;
    const QString iconPath = dir.path() + QStringLiteral("/icon.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(iconPath));

    CSXButton button(QStringLiteral("Solve"));
    button.resize(200, 30);
    EXPECT_FALSE(button.SetIcon(dir.path() + QStringLiteral("/missing.png"), 16, 16));
    EXPECT_FALSE(button.HasIcon());
    const QRect centred = button.CaptionRect();
    EXPECT_EQ(centred.left(), (200 - centred.width()) / 2);

    ASSERT_TRUE(button.SetIcon(iconPath, 16, 16));
    EXPECT_EQ(button.IconRect(), QRect(4, 7, 16, 16));
    const int textWidth = button.CaptionRect().width();
    EXPECT_EQ(button.CaptionRect().left(), 4 + 16 + 8 + (200 - 4 - 16 - 8 - textWidth) / 2);
    EXPECT_EQ(button.SetImageMargin(10), 4);
    EXPECT_EQ(button.SetImageTextGap(2), 8);
    EXPECT_EQ(button.IconRect().left(), 10);
    // No room left beside the icon: the caption starts right after the gap.
    button.resize(40, 30);
    EXPECT_EQ(button.CaptionRect().left(), 10 + 16 + 2);
    // Without a caption the icon is centred.
    button.setText(QString());
    EXPECT_EQ(button.IconRect().left(), (40 - 16) / 2);
}

} // namespace
