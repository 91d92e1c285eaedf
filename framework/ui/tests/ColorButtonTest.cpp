// The colour button paints its face and caption in its own colours; disabled, the caption is
// embossed (white, then grey one pixel up and left).
#include "framework/ui/CColorButton.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

int CountColor(const QImage& image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

// Sharp glyphs, so that exact colours can be counted.
void UseSharpFont(CColorButton& button)
{
    QFont font = button.font();
    font.setPixelSize(18);
    font.setStyleStrategy(QFont::NoAntialias);
    button.setFont(font);
}

QImage Grab(CColorButton& button)
{
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ColorButton, FaceAndCaptionColours)
{
    CColorButton button(QStringLiteral("MMMM"));
    button.resize(120, 40);
    UseSharpFont(button);
    button.SetColors(QColor(0, 0, 255), QColor(255, 255, 0));
    const QImage image = Grab(button);
    EXPECT_EQ(image.pixel(60, 5) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_GT(CountColor(image, qRgb(0, 0, 255)), 10);
    EXPECT_EQ(CountColor(image, qRgb(0x80, 0x80, 0x80)), 0);
}

TEST(ColorButton, DisabledCaptionIsEmbossed)
{
    CColorButton button(QStringLiteral("MMMM"));
    button.resize(120, 40);
    UseSharpFont(button);
    button.SetColors(QColor(0, 0, 255), QColor(255, 255, 0));
    button.setEnabled(false);
    const QImage image = Grab(button);
    // The caption colour is not used; the grey copy sits one pixel up and left of the white one.
    EXPECT_EQ(CountColor(image, qRgb(0, 0, 255)), 0);
    int greyWithWhiteBelowRight = 0;
    int grey = 0;
    for (int y = 0; y + 1 < image.height(); ++y) {
        for (int x = 0; x + 1 < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0x808080)
                continue;
            ++grey;
            // Where the grey glyph's pixel has no grey below-right, the white copy shows.
            const QRgb br = image.pixel(x + 1, y + 1) & 0xFFFFFF;
            greyWithWhiteBelowRight += br == 0xFFFFFF || br == 0x808080;
        }
    }
    EXPECT_GT(grey, 10);
    EXPECT_EQ(greyWithWhiteBelowRight, grey);
    EXPECT_GT(CountColor(image, qRgb(255, 255, 255)), 0);
}

} // namespace
