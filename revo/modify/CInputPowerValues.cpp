/*
 * Keeps a working copy of a function's band values beside the values first read, so edits can be
 * checked, compared and dropped without touching the function. SetValueText changes the working
 * copy alone, and Commit copies it back in full when the band counts still agree.
 */
#include "modify/CInputPowerValues.h"

#include "element/CZoFunc.h"
#include "gfx/CGfxUtil.h"

#include <cmath>

CInputPowerValues::CInputPowerValues(const CZoFunc& function)
{
    const int count = function.GetDataCount();
    m_freqs.reserve(size_t(count));
    m_values.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        m_freqs.push_back(function.DataIndex(i));
        m_values.push_back(function.DataValue(i));
    }
    m_original = m_values;
}

bool CInputPowerValues::SetValueText(int row, const QString& text)
{
    m_error.clear();
    if (row < 0 || row >= GetCount()) {
        // The message counts bands from 1, so row 12 is reported as band 13.
        m_error = QStringLiteral("There is no band %1.").arg(row + 1);
        return false;
    }
    const QString band = CGfxUtil::GetManipulatedFrequencyString(m_freqs[size_t(row)]);
    bool ok = false;
    // QString::toDouble reads the C locale's form whatever the user's locale is.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        m_error = QStringLiteral("%1 Hz: \"%2\" is not a number.").arg(band, text.trimmed());
        return false;
    }
    if (value < 0.0) {
        m_error = QStringLiteral("%1 Hz: %2 is negative; an input cannot be below 0.").arg(band, text.trimmed());
        return false;
    }
    m_values[size_t(row)] = value;
    return true;
}

bool CInputPowerValues::IsChanged() const
{
    // Compares values, not texts: typing 2.50 over 2.5 is no change, and typing the old value back
    // clears an edit.
    return m_values != m_original;
}

bool CInputPowerValues::Commit(CZoFunc& function) const
{
    if (function.GetDataCount() != GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        function.DataValue(i) = m_values[size_t(i)];
    return true;
}

QString CInputPowerValues::ValueText(double value)
{
    return QString::number(value, 'g', 10);
}
