// The colour combo box: item colours as item data, and the text colour rules.
#include "shell/ui/CColorComboBox.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(ColorComboBox, ItemsKeepTheirColours)
{
    CColorComboBox combo;
    EXPECT_EQ(combo.AddString(QStringLiteral("Hood-F")), 0);
    EXPECT_EQ(combo.AddString(QStringLiteral("Cabin-")), 1);
    combo.SetItemColor(1, qRgb(200, 10, 30));
    EXPECT_EQ(combo.GetItemColor(0), 0u);
    // qRgb sets the alpha byte, so the colour went in as 0xFFC80A1E; the expected value has alpha
    // 0, so the getter must return the bare RGB.
    EXPECT_EQ(combo.GetItemColor(1), QRgb(0xC80A1E));
    combo.SetItemColor(5, qRgb(1, 2, 3)); // no such item: nothing happens
    EXPECT_EQ(combo.count(), 2);
}

TEST(ColorComboBox, SelectionFieldShowsTheItemColour)
{
    CColorComboBox combo;
    QFont font = combo.font();
    font.setPixelSize(16);
    // Smoothed glyph edges blend with the background and would miss the exact colour match below;
    // without antialiasing the strokes keep the pure text colour.
    font.setStyleStrategy(QFont::NoAntialias);
    combo.setFont(font);
    combo.resize(200, 30);
    combo.AddString(QStringLiteral("MMMMMM"));
    combo.SetItemColor(0, qRgb(200, 10, 30));
    combo.setCurrentIndex(0);
    const QImage image = combo.grab().toImage();
    int coloured = 0;
    // The mask drops the alpha byte, so only red, green and blue are compared with 200, 10, 30.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coloured += (image.pixel(x, y) & 0xFFFFFF) == 0xC80A1Eu;
    EXPECT_GT(coloured, 10);
}

TEST(ColorComboBox, TextColourRules)
{
    QPalette pal;
    pal.setColor(QPalette::HighlightedText, QColor(1, 1, 1));
    // Active and Inactive get the same colour, so the enabled cases hold whichever of the two
    // groups the rule reads; Disabled differs to tell grey text apart.
    pal.setColor(QPalette::Active, QPalette::Text, QColor(2, 2, 2));
    pal.setColor(QPalette::Inactive, QPalette::Text, QColor(2, 2, 2));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(3, 3, 3));
    const QRgb red = qRgb(200, 10, 30);
    struct Case {
        const char* name;
        QRgb color;
        bool selected;
        bool enabled;
        QColor expected;
    };
    // The inverse is 255 minus each channel: 200, 10, 30 gives 55, 245, 225. Black arrives as
    // 0xFF000000, not 0, so its case holds only if alpha is ignored.
    const Case cases[] = {
        {"no colour, selected", 0, true, true, QColor(1, 1, 1)},
        {"no colour, enabled", 0, false, true, QColor(2, 2, 2)},
        {"no colour, disabled", 0, false, false, QColor(3, 3, 3)},
        {"black counts as no colour", qRgb(0, 0, 0), false, true, QColor(2, 2, 2)},
        {"colour, selected: inverse", red, true, true, QColor(55, 245, 225)},
        {"colour, enabled: its own", red, false, true, QColor(200, 10, 30)},
        {"colour, disabled: grey text", red, false, false, QColor(3, 3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CColorComboBox::ItemTextColor(c.color, c.selected, c.enabled, pal), c.expected);
    }
}

} // namespace
