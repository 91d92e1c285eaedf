// A band function handed to an automation client (an ETL of a SYSTEM): a copy of the function's
// name, frequencies and values made when the client asked, so it stays valid whatever happens to
// the project afterwards (a recalculation, a closed document). It belongs to the client.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QList>
#include <QString>

class CZoFunc;

class CHarloFuncAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    static inline const QString kClassName = QStringLiteral("Harlo.Function");

    /// A copy of `func` (not null).
    explicit CHarloFuncAuto(const CZoFunc& func);

    // --- members, in table order ------------------------------------------------------------------
    QString GetName() const;                 // 1
    int GetDataCount() const;                // 2: number of bands
    double GetDataIndex(int point) const;    // 3: centre frequency of a band (Hz)
    QList<double> GetDataIndexArray() const; // 4
    double GetValue(int point) const;        // 5
    QList<double> GetValueArray() const;     // 6

private:
    /// Raises code 2 (argument 1) outside the bands.
    void CheckPoint(int point) const;

    QString m_name;
    QList<double> m_freqs;
    QList<double> m_values;
};
