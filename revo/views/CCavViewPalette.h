// The colours of the cavity viewers' rows: a seeded palette over a hue range, so that the same
// rows keep the same colours from one opening to the next, and the split of the rows into the
// leading structural rows and the cavities that follow (each group gets its own palette).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CCavViewPalette {
public:
    /// h in degrees, s and v 0..255; red in the low byte.
    static uint32_t HsvToRgb(double h, int s, int v);
    /// `n` colours with hues from h0 to h1 in random slots drawn from `seed`.
    static std::vector<uint32_t> MakePalette(int h0, int h1, int range, int divisor, int n, unsigned seed);
    /// The seed the settings hold (the palette-seed value), 0 when none.
    static unsigned SettingsSeed();
    /// 0 without rows or when the first is a cavity; else the index before the first row whose
    /// cavity-ness differs from the first's, or the row count when all are alike.
    static int CountLeadingStructuralRows(const QStringList& rows);
    /// Rows 0..w from palette A, the rest from palette B, as the viewers colour them.
    static std::vector<uint32_t> RowColors(const QStringList& rows, int h0, int h1, int rangeA, int divisorA,
                                           int rangeB, int divisorB, unsigned seed);
};
