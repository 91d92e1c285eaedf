// What the "Select Output Level" dialog decides: per model of a summary, which ETL levels
// (L0, L1a, L1b, L2, L3) go to the level tables. OK writes one flag per level into each model.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CHarloProject;

class COutputLevelSelection {
public:
    static inline const QString kNothingSelected = QStringLiteral("No selected Output Level.");
    static inline const QStringList kLevels = {QStringLiteral("L0"), QStringLiteral("L1a"), QStringLiteral("L1b"),
                                               QStringLiteral("L2"), QStringLiteral("L3")};

    /// `models`: the summary's project model indices, in summary order. Every level starts ticked.
    COutputLevelSelection(CHarloProject* project, const QList<int>& models);

    int GetRowCount() const { return int(m_models.size()); }
    /// The model's ID number ("%u") and its name.
    QString GetIdText(int row) const;
    QString GetName(int row) const;
    bool IsTicked(int row, int level) const;
    void SetTicked(int row, int level, bool ticked);
    /// "Check All".
    void SetAll(bool ticked);
    /// Empties every model's flag list, then writes the summary models' flags; true when any
    /// level is ticked.
    bool Apply();

private:
    CHarloProject* m_pProject;
    QList<int> m_models;
    QList<QList<bool>> m_ticks;
};
