// The values of one band function (or of a layer's frequency-dependent modulus) typed into a
// table: one row per point, its frequency shown and its value edited as text. Reading refuses a
// text that is not a number, or a value its rule forbids, with a message naming the table and the
// frequency; nothing is taken then. The dialogs that use it write the values back themselves.
#pragma once

#include <QString>

#include <vector>

class CZoFunc;

class CFuncTableEdit {
public:
    enum class ERule { Any, NotNegative, Positive };

    CFuncTableEdit() = default;
    /// Rows from frequencies and values (the same count).
    CFuncTableEdit(const QString& name, std::vector<double> freqs, std::vector<double> values, ERule rule);
    /// Rows from a band function's points.
    CFuncTableEdit(const CZoFunc& func, ERule rule);

    const QString& GetName() const { return m_name; }
    int GetRowCount() const { return int(m_freqs.size()); }
    double GetFreq(int row) const { return m_freqs.at(size_t(row)); }
    const std::vector<double>& GetValues() const { return m_values; }
    /// The text a row starts with ("%g" of its value).
    QString GetText(int row) const;

    /// Takes one text per row; false with the message (nothing taken) when one is refused.
    bool Read(const std::vector<QString>& texts, QString& error);
    /// Writes the values into the function's points (as many as both have).
    void WriteTo(CZoFunc& func) const;

private:
    QString m_name;
    std::vector<double> m_freqs;
    std::vector<double> m_values;
    ERule m_rule = ERule::Any;
};
