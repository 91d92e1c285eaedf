// What the "Post Processing" and "Average Frequency[Hz]" dialogs decide: the SYSTEM rows to
// export (their output flags), the models, and the project's list of averaging ranges (first
// and last band index, sorted, without repeats).
#pragma once

#include "element/CZoArray.h"

#include <QList>
#include <QString>
#include <QStringList>

class CHarloProject;

class CPostProcessingSelection {
public:
    static inline const QString kNoSystem = QStringLiteral("None of Systems are Checked.");
    static inline const QString kNoRange = QStringLiteral("Average frequency is not set.");
    static constexpr const char* kRegistered = "Registered average frequency\n[%1 - %2]";
    static inline const QString kTwoModels = QStringLiteral("Select two models to export.");

    /// `systems`: the SYSTEM row names of the summary; `flags` its output flags (one per row,
    /// set to 0 here). The project's ranges are replaced by the one range the summary of that
    /// kind shows (its band range), which the user may delete or add to.
    CPostProcessingSelection(CHarloProject* project, const QStringList& systems, CZoArray<int>* flags, int kind);

    const QStringList& GetSystems() const { return m_systems; }
    bool IsTicked(int row) const { return m_ticks.value(row, false); }
    void SetTicked(int row, bool ticked);
    void SetAll(bool ticked);
    /// Every row unticked but this one.
    void CheckOnlySystem(int row);
    void SetModels(const QList<int>& models) { m_models = models; }
    const QList<int>& GetModels() const { return m_models; }

    /// The project's bands as the range lists show them (the centre as an integer).
    QStringList GetBandTexts() const;
    /// Adds the range of two band indexes in either order; a range already there gives its
    /// message (and no change). The message, empty when added.
    QString AddRange(int a, int b);
    /// Removes the ranges at these positions.
    void DeleteRanges(QList<int> positions);
    /// (start centre, end centre) per range, as the list shows them.
    QList<std::pair<QString, QString>> GetRangeTexts() const;

    /// Whether the export may start: false with fewer than two models (no message), else the
    /// flags are written and a missing tick or range gives its message.
    bool Validate(QString* message);

private:
    CHarloProject* m_pProject;
    QStringList m_systems;
    CZoArray<int>* m_pFlags;
    QList<bool> m_ticks;
    QList<int> m_models;
};
