#include "gfx/CNumberText.h"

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
