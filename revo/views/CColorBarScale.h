// What the colour bar shows and answers, without its window: ten colour bins between a minimum
// and a maximum scaled by 10^k, derived from the values a viewer lists (largest first) or typed
// by the user, and the bin colour of any value. A fixed range keeps limits and colours while the
// viewer changes band or mode.
#pragma once

#include <QString>

#include <array>
#include <vector>

class CColorBarScale {
public:
    static constexpr int kBins = 10;
    /// Value kinds of the viewer: the unit shown in the caption.
    enum EMode { kPercent = 0, kLinear = 1, kDecibel = 2 };
    /// Why typed limits were refused.
    enum class ELimits { Applied, MaxNotNumber, MinNotNumber, MaxNotAbove };

    /// One line of the scale list, top to bottom: the upper limit first (no colour), then bins 9
    /// down to 0, each labelled with its lower limit.
    struct Row {
        QString text;
        int bin = -1; ///< -1 for the upper-limit line
    };

    /// Red, green and blue of a bin (0 to 1); the bin is clamped to 0..9.
    static std::array<double, 3> BinColor(int bin);
    /// The bin's colour in the list: 0x00RRGGBB, each component truncated from x 255.
    static unsigned BinRgb(int bin);
    /// The power of ten the scale divides by: one less than the exponent of "%8.1e" unless that
    /// is 0 (543 gives 1, 85 gives 0, 5 gives 0, 0.5 gives -2).
    static int ExponentOf(double value);

    /// New values (largest first, at most 20 are read) in mode `mode`; with a fixed range only
    /// the mode changes.
    void SetValues(int mode, const std::vector<double>& values);
    /// Applies typed limits; on refusal nothing changes. The exponent text empties, k stays.
    ELimits ApplyLimits(const QString& maxText, const QString& minText);

    void SetFixedRange(bool fixed) { m_fixed = fixed; }
    bool IsFixedRange() const { return m_fixed; }
    int GetMode() const { return m_mode; }
    int GetExponent() const { return m_k; }
    const QString& GetMaxText() const { return m_maxText; }
    const QString& GetMinText() const { return m_minText; }
    const QString& GetExponentText() const { return m_expText; }
    const std::vector<Row>& GetRows() const { return m_rows; }
    /// Minimum and maximum parsed from their texts (0 when empty), and k.
    void GetScale(double& min, double& max, int& k) const;

    /// The bin of a value: below the minimum 0, above the top bin's lower limit 9. A scale of
    /// zero height (every listed value 0) gives bin 0.
    int GetBin(double value) const;
    std::array<double, 3> GetColor(double value) const { return BinColor(GetBin(value)); }

    /// The unit word of a mode ("%", "linear", "dB").
    static QString ModeUnit(int mode);

private:
    void FillScale(float max, float min);

    int m_mode = kPercent;
    int m_k = 0;
    bool m_fixed = false;
    QString m_maxText;
    QString m_minText;
    QString m_expText;
    std::vector<Row> m_rows;
};
