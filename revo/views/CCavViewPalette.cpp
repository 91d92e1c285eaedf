/*
 * Gives each row a colour that depends only on the arguments. RowColors splits the rows with
 * CountLeadingStructuralRows and asks MakePalette for one palette per part; MakePalette derives a
 * hue, saturation and value per index, packs them through HsvToRgb and scatters them over random
 * slots. The generator lives inside one MakePalette call, so no state is shared between calls.
 * RowColors does not read the settings: a caller that wants the stored seed passes on the result
 * of SettingsSeed.
 */
#include "views/CCavViewPalette.h"

#include "gfx/CGfxUtil.h"
#include "shell/CRevoAppSettings.h"

#include <algorithm>

namespace {

// The settings value that seeds the palette.
constexpr int kPaletteSeedValue = 7841;

/// The generator the palette was made with: a linear congruence giving 0..32767.
class CPaletteRandom {
public:
    explicit CPaletteRandom(unsigned seed) : m_state(seed) {}
    int Next()
    {
        // The sequence relies on unsigned wrap-around at 32 bits; a signed state would overflow
        // with undefined behaviour.
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7fffu);
    }

private:
    unsigned m_state;
};

} // namespace

uint32_t CCavViewPalette::HsvToRgb(double h, int s, int v)
{
    const double m = v - double(v) * s / 255.0;
    // m is the lowest component and f the change per degree inside a 60-degree sector. For h 90, s
    // 255, v 255: m = 0 and f = 4.25, so r = 127.5, cut to 127, g = 255 and b = 0.
    const double f = (v - m) / 60.0;
    double r, g, b;
    if (h < 60) {
        r = v; g = m + f * h; b = m;
    } else if (h < 120) {
        r = v - f * (h - 60); g = v; b = m;
    } else if (h < 180) {
        r = m; g = v; b = m + f * (h - 120);
    } else if (h < 240) {
        r = m; g = v - f * (h - 180); b = v;
    } else if (h < 300) {
        r = m + f * (h - 240); g = m; b = v;
    } else {
        r = v; g = m; b = v - f * (h - 300);
    }
    return uint32_t(int(r)) + 256u * uint32_t(int(g)) + 65536u * uint32_t(int(b));
}

std::vector<uint32_t> CCavViewPalette::MakePalette(int h0, int h1, int range, int divisor, int n, unsigned seed)
{
    std::vector<uint32_t> out(size_t(n > 0 ? n : 0), 0);
    if (n <= 0)
        return out;
    std::vector<bool> filled(size_t(n), false);
    CPaletteRandom random(seed);
    const int group = n < 8 ? 1 : n / 7;
    const int k = n < 8 ? 1 : 4;
    for (int i = 0; i < n; ++i) {
        const int hue = int(h0 + double(i) * (h1 - h0) / n);
        // Brightness cycles within a group and saturation over k steps, so neighbouring hues
        // differ in more than hue. With n = 21 and range = 100, group is 3 and the values run 255,
        // 222, 189. Below 8 colours both stay constant.
        const int value = 255 - (i % group) * (range / group);
        const int saturation = (255 - (i % k) * 40) / divisor;
        int slot;
        do {
            // A draw of 32767 gives n, one past the end, so it is drawn again like a taken slot;
            // testing n first keeps the lookup in bounds.
            slot = int(int64_t(n) * random.Next() / 32767);
        } while (slot == n || filled[size_t(slot)]);
        filled[size_t(slot)] = true;
        out[size_t(slot)] = HsvToRgb(hue, saturation, value);
    }
    return out;
}

unsigned CCavViewPalette::SettingsSeed()
{
    int seed = 0;
    return CRevoAppSettings::GetRegInt(kPaletteSeedValue, &seed, true) ? unsigned(seed) : 0u;
}

int CCavViewPalette::CountLeadingStructuralRows(const QStringList& rows)
{
    if (rows.isEmpty())
        return 0;
    auto isCavity = [](const QString& name) { return CGfxUtil::GetWaveType(name) == CGfxUtil::kWaveCavity; };
    const bool first = isCavity(rows.front());
    if (first)
        return 0;
    // Three structural rows before a cavity give 2, the index of the last structural row, not 3.
    for (int i = 1; i < rows.size(); ++i)
        if (isCavity(rows[i]) != first)
            return i - 1;
    return int(rows.size());
}

std::vector<uint32_t> CCavViewPalette::RowColors(const QStringList& rows, int h0, int h1, int rangeA, int divisorA,
                                                 int rangeB, int divisorB, unsigned seed)
{
    const int n = int(rows.size());
    const int w = std::min(CountLeadingStructuralRows(rows), n);
    // Rows 0 to w take the first palette (w itself included while it is a row).
    const int a = std::min(w + 1, n);
    std::vector<uint32_t> colors = MakePalette(h0, h1, rangeA, divisorA, a, seed);
    // Both palettes restart from the same seed. When all rows are structural, a equals n and this
    // palette is empty.
    const std::vector<uint32_t> rest = MakePalette(h0, h1, rangeB, divisorB, n - a, seed);
    colors.insert(colors.end(), rest.begin(), rest.end());
    return colors;
}
