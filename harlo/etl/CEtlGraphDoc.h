// What the ETL graph window shows: one band function per model side by side over the project's
// bands, with a difference when exactly two curves are shown, and the text its "Copy Data"
// button copies. The window's document holds copies of the functions, so it never reads a
// model that was deleted after it opened.
#pragma once

#include "element/CZoArray.h"

#include <QList>
#include <QString>
#include <QStringList>

class CHarloProject;
class CZoFunc;

class CEtlGraphDoc {
public:
    /// Element type of a measured coherence function (values 0 to 1).
    static constexpr int kCoherenceType = 27;
    static inline const QString kFreqHeader = QStringLiteral("Freq.[Hz]");
    static inline const QString kDiffHeader = QStringLiteral("Diff.");
    /// A band without a value: no point, no difference, an empty cell.
    static constexpr double kNoValue = -307.0;

    /// One function per model index (an entry may be null: no curve for that model); a name
    /// may be empty (the model's name is taken). Values are copied over the project's bands,
    /// a band outside a model's range taking the value of the model's nearest band; a band the
    /// function lacks has no value.
    void SetCurves(const CHarloProject& project, const CZoArray<int>& models, const QList<const CZoFunc*>& funcs,
                   const QStringList& names);
    void SetTitles(const QString& title1, const QString& title2);
    const QString& GetTitle1() const { return m_title1; }
    const QString& GetTitle2() const { return m_title2; }

    int GetCurveCount() const { return int(m_curves.size()); }
    const QStringList& GetCurveNames() const { return m_names; }
    const QList<QList<double>>& GetCurveData() const { return m_curves; }
    const QList<double>& GetBandCentres() const { return m_centres; }
    /// Whether the first function is a coherence (two decimals, a 0 to 1 value axis).
    bool IsCoherence() const { return m_coherence; }
    /// True with exactly two curves: a difference (second minus first) is shown.
    bool HasDifference() const { return GetCurveCount() == 2; }
    /// Second minus first per band; no value where either has none.
    QList<double> GetDifference() const;
    /// 10^floor(lg first centre) to 10^ceil(lg last centre).
    std::pair<double, double> GetFreqRange() const;

    // The table.
    QStringList GetTableHeader() const;
    /// Row = band; column 0 the band centre as an integer, then one column per curve ("%.1f",
    /// "%.2f" for a coherence, empty for exactly 0 and for no value) and the difference.
    QString GetCellText(int band, int column) const;
    /// The copy text: the titles, the header, one line per band (values "%g", a lone tab for 0
    /// and for no value; the difference written where both curves have a value).
    QString WriteTableText() const;

private:
    double DifferenceAt(int band) const;

    QString m_title1;
    QString m_title2;
    QStringList m_names;
    QList<QList<double>> m_curves;
    QList<double> m_centres;
    bool m_coherence = false;
};
