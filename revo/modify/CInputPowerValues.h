// The values of one input function (a power, energy, pressure or velocity spectrum) while the
// value editor holds them: typed texts are checked (a finite number, not negative) and kept
// aside; only Commit writes them into the function, so Cancel leaves the model as it was.
#pragma once

#include <QString>

#include <vector>

class CZoFunc;

class CInputPowerValues {
public:
    explicit CInputPowerValues(const CZoFunc& function);

    int GetCount() const { return int(m_values.size()); }
    double GetFreq(int row) const { return m_freqs[size_t(row)]; }
    double GetValue(int row) const { return m_values[size_t(row)]; }
    /// Takes a typed value for a row; false, the value unchanged and the reason in GetError, when
    /// the text is not a finite number of 0 or more or the row is out of range.
    bool SetValueText(int row, const QString& text);
    /// Why the last SetValueText failed; empty after one that succeeded.
    const QString& GetError() const { return m_error; }
    /// Whether some value differs from the function's.
    bool IsChanged() const;
    /// Writes every value into `function`; false, and nothing written, when its band count is no
    /// longer the one read.
    bool Commit(CZoFunc& function) const;

    /// The text a value shows as: enough digits that it reads back unchanged.
    static QString ValueText(double value);

private:
    std::vector<double> m_freqs;
    std::vector<double> m_original;
    std::vector<double> m_values;
    QString m_error;
};
