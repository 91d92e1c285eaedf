// The model investigation workbook: for the acoustic summary's SYSTEMs, grouped by their
// grouping names, chosen models compared by band-averaged insulation ETLs of level 3 (and level
// 4) and by their panel insulation spectra with one line chart per SYSTEM, on sheets of one new
// workbook that the user saves. One object lives for one command.
#pragma once

#include "framework/CExcelWrapper.h"

#include <QList>
#include <QString>
#include <QStringList>

class CHarloProject;
class CHarloSystem;
class CZoFunc;

class CModelInvestigation {
public:
    static constexpr int kTitleFontSize = 24;
    static constexpr int kHeadFontSize = 16;
    static constexpr uint32_t kTotalColor = 10086143; // red 255, green 230, blue 153
    static constexpr int kPanelFirstColumn = 40;
    static inline const QString kDefaultFile = QStringLiteral("HLO_ModelInvestigation.xlsx");
    static inline const QString kL4NotAvailable = QStringLiteral(
        "The sheet \"Insulation Components L4\" is not available yet: its part rows need the part lists of the "
        "L6 results, which are not built.");

    /// Over the current project; `models` one column each, `systems` positions in model 1's
    /// acoustic SYSTEM group. Starts a new workbook.
    CModelInvestigation(const QList<int>& models, const QList<int>& systems);
    virtual ~CModelInvestigation();

    /// Not available yet: throws COutputNotAvailable.
    void WriteInsulationComponentsL4();
    void WriteInsulationComponentsL3();
    void WritePanelInsulationL3();
    /// Asks for the file (default "HLO_ModelInvestigation.xlsx" in the work folder of the kind)
    /// and saves there; false when the dialog was cancelled (nothing is saved).
    bool SaveWorkbookAs(int kind);

    CExcelWrapper& GetExcel() { return m_excel; }

private:
    void AddTitledSheet(const QString& title);
    void WriteTarget();
    void WriteFreqRange();
    /// The grouping names of the report, ungrouped SYSTEMs given a new one first.
    QStringList CollectGroups();
    /// The report's SYSTEMs of a group, in group order.
    QList<int> SystemsOfGroup(const QString& group) const;
    void DrawBox(int row1, int column1, int row2, int column2);
    /// The SYSTEM of model i's column for a SYSTEM of model 1; null when the model lacks it.
    CHarloSystem* ModelSystem(int model, int system) const;
    /// The band average over the model's acoustic range, formatted "%.1f"; empty without function.
    QString AverageText(int model, const CZoFunc* func) const;
    /// Writes one SYSTEM's panel table at (row, column) and its chart at the t-th place.
    void WritePanelTable(int row, int column, int system, int t, int bands);

    CHarloProject* m_pProject;
    QList<int> m_models;
    QList<int> m_systems;
    CExcelWrapper m_excel;
};
