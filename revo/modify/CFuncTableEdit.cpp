/*
 * Keeps frequencies and values as parallel vectors, checks typed texts row by row against the
 * rule, and copies accepted values into a band function on request. Read fills a separate vector
 * and swaps it in after the last row has passed, so WriteTo hands on either the old set or a
 * complete new one.
 */
#include "modify/CFuncTableEdit.h"

#include "modify/RevoModifyStringIds.h"

#include "element/CZoFunc.h"

#include <cmath>

CFuncTableEdit::CFuncTableEdit(const QString& name, std::vector<double> freqs, std::vector<double> values, ERule rule)
    : m_name(name), m_freqs(std::move(freqs)), m_values(std::move(values)), m_rule(rule)
{
    // Keeps both vectors the same length: missing values become 0 and surplus ones are dropped, so
    // three frequencies with two values get 0 as the third.
    m_values.resize(m_freqs.size(), 0.0);
}

CFuncTableEdit::CFuncTableEdit(const CZoFunc& func, ERule rule) : m_name(func.GetName()), m_rule(rule)
{
    for (int i = 0; i < func.GetDataCount(); ++i) {
        m_freqs.push_back(func.DataIndex(i));
        m_values.push_back(func.DataValue(i));
    }
}

QString CFuncTableEdit::GetText(int row) const
{
    return QString::asprintf("%g", m_values.at(size_t(row)));
}

bool CFuncTableEdit::Read(const std::vector<QString>& texts, QString& error)
{
    if (texts.size() != m_values.size()) {
        error = RevoModifyText(RevoModifyStr::MsgNotANumber, {m_name});
        return false;
    }
    std::vector<double> read(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString field = QStringLiteral("%1 at %2 Hz").arg(m_name, QString::asprintf("%g", m_freqs[i]));
        bool ok = false;
        const double v = texts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            error = RevoModifyText(RevoModifyStr::MsgNotANumber, {field});
            return false;
        }
        if (m_rule == ERule::NotNegative && v < 0.0) {
            error = RevoModifyText(RevoModifyStr::MsgNegativeValue, {field});
            return false;
        }
        if (m_rule == ERule::Positive && !(v > 0.0)) {
            error = RevoModifyText(RevoModifyStr::MsgNotPositive, {field});
            return false;
        }
        read[i] = v;
    }
    m_values = std::move(read);
    return true;
}

void CFuncTableEdit::WriteTo(CZoFunc& func) const
{
    for (int i = 0; i < func.GetDataCount() && i < int(m_values.size()); ++i)
        func.DataValue(i) = m_values[size_t(i)];
}
