// The commands of the summary controller: "Calculate ETLs" (the road from the level dialog
// through the ETL engine to the saved project), "Replace ETLs", and the outputs that work on
// the table's selection ("Output to Excel", "Level to Output", "Show results", "Model
// Investigation"). They run on the user-interface thread; the calculation reuses the program's
// progress window, Cancel and busy state. A command whose window or writer is not built is
// disabled and tells why (DisabledReason).
#pragma once

#include "shell/CHarloCalculation.h"

#include "element/CZoArray.h"

#include <QString>

#include <functional>
#include <vector>

class CSummaryDoc;
class QWidget;
struct CEtlCalcRequest;
struct CEtlModelPlan;

class CSummaryCommands {
public:
    // Messages of the commands.
    static inline const QString kSelectTwoModels = QStringLiteral("Select two models to export."); // 2154
    static inline const QString kThreeModelsOnlyL3 =
        QStringLiteral("If select 3 or more models, can only view up to L3."); // 2225

    /// What the level dialog chose, for the command to carry out.
    struct LevelChoice {
        /// Writes the chosen levels into the models (which may clear results to be calculated
        /// again); run only once the run is confirmed.
        std::function<void()> apply;
        /// After the run, whatever its end; `unchanged`: it committed nothing, so what `apply`
        /// wrote is given back.
        std::function<void(bool unchanged)> afterRun;
    };
    /// The modal level dialog on the summary's models; false when it was not accepted. It fills
    /// the (target, source) cavity pairs of the run, each model's plan (left empty: the models
    /// as they stand) and the choice.
    using LevelDialogRunner =
        std::function<bool(CSummaryDoc& doc, QWidget* parent, CZoArray<int>& targets, CZoArray<int>& sources,
                           std::vector<CEtlModelPlan>& plans, LevelChoice& choice)>;
    /// Runs the engine with the progress window; the program's calculation by default.
    using EngineRunner = std::function<CHarloCalculation::Result(const CEtlCalcRequest& request, QWidget* parent)>;
    /// Replace the level dialog or the engine (tests); null restores the program's own.
    static void SetLevelDialogRunner(LevelDialogRunner run);
    static void SetEngineRunner(EngineRunner run);

    /// Why the command (a summary bar or table command id) is disabled; empty when enabled.
    /// `markedColumns` is the number of marked model columns of the table.
    static QString DisabledReason(int id, const CSummaryDoc& doc, int markedColumns);

    /// 1114: acoustic - the target check, the level dialog (kind 2), the long-calculation
    /// question, the engine; structural - the same without the target check (kind 1).
    /// A run that committed results (all or part) saves the project; every end of a run
    /// refreshes every window (none waits for a later click to leave the busy state), and the
    /// outcome is told.
    static void OnCalculateEtls(CSummaryDoc& doc, QWidget* parent);
    /// 1116: the modeless ETL replacement dialog of the kind (an open one stays as it is).
    static void OnReplaceEtls(const CSummaryDoc& doc);
    /// The summary window went: its replacement dialog and a post-processing dialog that writes
    /// its output flags close.
    static void OnSummaryClosed(const CSummaryDoc& doc);
    /// 1009: the post-processing dialog with only the selected row ticked and the marked models.
    static void OnOutputToExcel(CSummaryDoc& doc, int selectedRow, const CZoArray<int>& models, QWidget* parent);
    /// 1380: the output-level dialog, then the level tables.
    static void OnLevelToOutput(CSummaryDoc& doc, QWidget* parent);
    /// 1381: with three or more models the L3 question first, then the design sheet of the
    /// selected row's SYSTEM for the models.
    static void OnShowResults(CSummaryDoc& doc, int selectedRow, const CZoArray<int>& models);
    /// 1382 (acoustic): the SYSTEM grouping dialog, then the model investigation workbooks.
    static void OnModelInvestigation(CSummaryDoc& doc, const CZoArray<int>& models, QWidget* parent);
};
