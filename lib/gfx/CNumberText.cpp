#include "gfx/CNumberText.h"

#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"

#include <algorithm>
#include <cmath>

QString CNumberText::Significant(double value, int digits)
{
    digits = std::clamp(digits, 1, 17);
    if (!std::isfinite(value))
        return CGfxUtil::GenFormat(value, 0);
    if (value == 0.0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    if (magnitude < kSmallest || magnitude >= kLargest)
        return CGfxUtil::SciFormat(value, digits - 1);
    const int exponent = int(std::floor(std::log10(magnitude)));
    int decimals = std::max(digits - 1 - exponent, 0);
    // Rounding may carry into the next power of ten (9.996 to 10.00): one decimal less then.
    const double scale = std::pow(10.0, decimals);
    if (decimals > 0 && std::round(magnitude * scale) / scale >= std::pow(10.0, exponent + 1))
        --decimals;
    return CGfxUtil::GenFormat(value, decimals);
}

bool CNumberText::HasBandValue(double value)
{
    return std::isfinite(value) && value > CGfxCalc::kNoData;
}

QString CNumberText::BandValue(double value, int decimals)
{
    if (!HasBandValue(value))
        return QString();
    if (decimals < 0)
        return QString::asprintf("%g", value);
    QString text = QString::asprintf("%.*f", std::min(decimals, 17), value);
    // A small negative value rounds to zero: a sign in front of it reads as a fault.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - (decimals > 0 ? 2 : 1))
        text.remove(0, 1);
    return text;
}
