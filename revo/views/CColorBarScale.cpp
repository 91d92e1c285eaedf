/*
 * Maps values to ten colour bins through a scale kept as text. SetValues derives the exponent and
 * limits from a list, ApplyLimits takes typed limits, and both fill the rows through FillScale.
 * GetScale and GetBin parse the limit texts back, so colours follow the limits as printed, rounded
 * to one decimal. Until limits are set, the texts are empty and every value falls in bin 0.
 */
#include "views/CColorBarScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kColours[CColorBarScale::kBins][3] = {
    {0, 0, 1}, {0, 0.53, 1}, {0, 0.8, 1}, {0, 1, 0.94}, {0, 1, 0.39},
    {0.39, 1, 0}, {0.94, 1, 0}, {1, 0.8, 0}, {1, 0.53, 0}, {1, 0, 0},
};

QString Fixed1(double v)
{
    return QString::asprintf("%.1f", v);
}

/// A limit text as a real: the whole text must be a finite number (locale-free).
bool ParseLimit(const QString& text, double& out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

std::array<double, 3> CColorBarScale::BinColor(int bin)
{
    bin = std::clamp(bin, 0, kBins - 1);
    return {kColours[bin][0], kColours[bin][1], kColours[bin][2]};
}

unsigned CColorBarScale::BinRgb(int bin)
{
    const std::array<double, 3> c = BinColor(bin);
    // Red sits in the high byte here. Bin 1 has green 0.53 x 255 = 135.15, cut to 135.
    return (unsigned(c[0] * 255) << 16) | (unsigned(c[1] * 255) << 8) | unsigned(c[2] * 255);
}

int CColorBarScale::ExponentOf(double value)
{
    // QString::asprintf and toDouble/toInt never use the locale's decimal comma.
    const QString text = QString::asprintf("%8.1e", value);
    const int e = text.indexOf(QLatin1Char('e'));
    // The exponent is read after rounding to two digits: 99.6 prints as 1.0e+02 and gives 1,
    // although 99 gives 0. Text without an "e", such as infinity, gives 0.
    const int exponent = e >= 0 ? text.mid(e + 1).toInt() : 0;
    return exponent != 0 ? exponent - 1 : 0;
}

QString CColorBarScale::ModeUnit(int mode)
{
    switch (mode) {
    case kPercent: return QStringLiteral("%");
    case kLinear: return QStringLiteral("linear");
    default: return QStringLiteral("dB");
    }
}

void CColorBarScale::SetValues(int mode, const std::vector<double>& values)
{
    m_mode = mode;
    if (m_fixed)
        return;
    m_maxText.clear();
    m_minText.clear();
    m_expText.clear();
    m_rows.clear();
    const size_t n = std::min<size_t>(values.size(), 20);
    if (n == 0)
        return;
    // The list must be sorted, since only its first and last read entries set the scale. In
    // decibel mode 543 down to 412 gives k = 1, 54.3 rounded up to 55 and 41.2 rounded down to 41.
    // The other modes start at 0.
    m_k = ExponentOf(values[0]);
    m_expText = QString::asprintf("x10^%d", m_k);
    const double scale = std::pow(10.0, -m_k);
    const float max = float(std::ceil(values[0] * scale));
    const float min = mode == kDecibel ? float(std::floor(values[n - 1] * scale)) : 0.0f;
    FillScale(max, min);
}

void CColorBarScale::FillScale(float max, float min)
{
    m_maxText = Fixed1(max);
    m_minText = Fixed1(min);
    m_rows.clear();
    const float step = (max - min) * 0.1f;
    float value = min;
    std::vector<Row> bottomUp;
    // Each label is a bin's lower limit, so the value left after the loop labels the upper limit.
    // Limits 0 and 55 give 0.0, 5.5 and so on up to 55.0.
    for (int bin = 0; bin < kBins; ++bin) {
        bottomUp.push_back({Fixed1(value), bin});
        value += step;
    }
    bottomUp.push_back({Fixed1(value), -1});
    m_rows.assign(bottomUp.rbegin(), bottomUp.rend());
}

CColorBarScale::ELimits CColorBarScale::ApplyLimits(const QString& maxText, const QString& minText)
{
    double max = 0.0;
    double min = 0.0;
    if (!ParseLimit(maxText, max))
        return ELimits::MaxNotNumber;
    if (!ParseLimit(minText, min))
        return ELimits::MinNotNumber;
    if (max <= min)
        return ELimits::MaxNotAbove;
    // Typed limits count in units of 10^k, because GetBin still divides by the kept exponent. A
    // fixed range does not block them.
    m_expText.clear();
    FillScale(float(max), float(min));
    return ELimits::Applied;
}

void CColorBarScale::GetScale(double& min, double& max, int& k) const
{
    min = m_minText.toDouble();
    max = m_maxText.toDouble();
    k = m_k;
}

int CColorBarScale::GetBin(double value) const
{
    // The value is rounded to three digits before it is compared. With k = 1 and limits 0 to 55,
    // 123 becomes 12.3 and 12.3 / 5.5 gives bin 2; 520 becomes 52, above 49.5, and gives bin 9.
    const double y = QString::asprintf("%8.2e", value * std::pow(10.0, -m_k)).trimmed().toDouble();
    const float max = m_maxText.toFloat();
    const float min = m_minText.toFloat();
    const float step = (max - min) * 0.1f;
    // A scale of zero height (all listed values 0) has no bins to divide into.
    if (!(step > 0.0f) || !std::isfinite(y) || y < min)
        return 0;
    if (y > max - step)
        return kBins - 1;
    return std::clamp(int((y - min) / step), 0, kBins - 1);
}
