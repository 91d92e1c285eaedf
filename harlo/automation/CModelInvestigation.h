// The model investigation workbook: for the acoustic summary's SYSTEMs, grouped by their
// grouping names, chosen models compared by band-averaged insulation ETLs of level 3 (and level
// 4) and by their panel insulation spectra with one line chart per SYSTEM, on sheets of one new
// workbook that the user saves. One object lives for one command.
#pragma once

#include "automation/CModelOutputParts.h"
#include "framework/CExcelWrapper.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CZoFunc;

class CModelInvestigation {
public:
    static constexpr int kTitleFontSize = 24;
    static constexpr int kHeadFontSize = 16;
    static constexpr uint32_t kTotalColor = 10086143; // red 255, green 230, blue 153
    static constexpr int kPanelFirstColumn = 40;
    static constexpr uint32_t kL4HeadColor = 16247773; // red 221, green 235, blue 247
    static inline const QString kDefaultFile = QStringLiteral("HLO_ModelInvestigation.xlsx");
    static inline const QString kCombinedEffect = QStringLiteral("Combined Effect Correction");

    /// One part (or leak) merged across the chosen models.
    using OutputPart = CModelOutputPart;
    /// Merges the names of the chosen models of the current project (`::AddModelOutputParts`).
    static void AddModelOutputParts(std::vector<OutputPart>& parts, const std::vector<QStringList>& lists, int kind,
                                    const QList<int>& models);

    /// Makes "Combined Effect Correction" under a function: its values less those of its part
    /// children; null (nothing left behind) when it has none. The ETL calculation provides it.
    using ResidualMaker = std::function<CZoFunc*(CZoFunc* func, CHarloModelData* model)>;
    static void SetResidualMaker(ResidualMaker make);

    /// Over the current project; `models` one column each, `systems` positions in model 1's
    /// acoustic SYSTEM group. Starts a new workbook.
    CModelInvestigation(const QList<int>& models, const QList<int>& systems);
    virtual ~CModelInvestigation();

    /// The L4 insulation split of the SYSTEMs calculated beyond level 3, with the damping,
    /// sound-proof and leak parts merged across the models and their combined-effect rows.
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
    /// The band average over the model's acoustic range, formatted "%.1f"; empty without function
    /// or without a band that has a value.
    QString AverageText(int model, const CZoFunc* func) const;
    /// The band average as the L4 sheet shows it: empty where there is none.
    QString AverageTextL4(int model, const CZoFunc* func) const;
    /// One L4 row: `label` in `column` and each model's average from column 7; nothing at all
    /// when no model has the row's function. Returns whether anything was written.
    bool WriteAverageRow(int row, int column, const QString& label, const std::vector<CZoFunc*>& funcs);
    /// The part rows of the functions X (one per model) and their combined-effect row; the
    /// next free row.
    int WritePartRows(int row, const std::vector<CZoFunc*>& x, int kind);
    /// Writes one SYSTEM's panel table at (row, column) and its chart at the t-th place.
    void WritePanelTable(int row, int column, int system, int t, int bands);

    CHarloProject* m_pProject;
    QList<int> m_models;
    QList<int> m_systems;
    CExcelWrapper m_excel;
};
