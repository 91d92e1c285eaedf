// The rules of "Set Level To Calculate" without its widgets: one row per model of the summary
// with how far its SYSTEMs are calculated, the levels to calculate (and, acoustic, the middle
// targets) as check cells, and the (target, source) cavity pairs of the run. OK writes each
// model's requested level and middle-target level and clears what must be calculated again;
// Cancel writes nothing.
#pragma once

#include "etl/CEtlWorkEstimate.h"

#include "core/HarloRecords.h"
#include "element/CMElement.h"
#include "element/CZoArray.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;

class CDlgSetLevelToCalc {
public:
    /// Check columns: L0/L1/L2, To L3, To L4, To L5 (acoustic), middle targets (acoustic).
    enum Column { kL2 = 3, kL3 = 5, kL4 = 7, kL5 = 9, kMiddleA = 11, kMiddleB = 12 };

    struct Row {
        int model = -1;
        QString id;
        QString name;
        bool tick[13] = {};
        bool available[13] = {};
        QString status[13];      ///< "Calculated" or "Not Calculated" in columns 4, 6, 8, 10
    };

    /// The models of the summary (project indices, in row order); kind 2 acoustic, 1 structural.
    CDlgSetLevelToCalc(CHarloProject* project, std::vector<int> models, int kind);

    int GetColumnCount() const { return m_nKind == 1 ? 8 : 12; }
    int GetKind() const { return m_nKind; }
    /// Builds the rows and starts the pair lists with the project's current pair.
    void Init();
    const std::vector<Row>& Rows() const { return m_rows; }
    /// A check cell; false when the cell is not a check box.
    bool SetTick(int row, int column, bool tick);
    /// "&Check All": every check cell from column 4 on.
    void CheckAll(bool tick);
    /// OK: writes into the models. What it changes is kept for the two calls below.
    void Ok();
    /// Gives every model what OK changed back, results, levels and choices: for a run that
    /// changed nothing (cancelled before it committed), so the project is as it was.
    void Revert();
    /// After a run that ended by any path: a cell OK set to level 4 keeping the SYSTEM's results
    /// (To L5 on a model at level 5) that no run raised again gets its former level back, as the
    /// results it stands on are still there (a failed or cancelled analysis leaves them).
    void RestoreUntouchedLevels();
    /// After a run that committed some of its work: every SYSTEM OK cleared that the run did not
    /// calculate again (its levels are still as OK left them) gets its results, levels and mark
    /// back, and so do the model's pair levels no run wrote: a failed item loses nothing.
    void RestoreUnreplaced();
    /// What OK would write, without writing it: each model's level, middle targets and whether
    /// its results are cleared to be calculated anew.
    std::vector<CEtlModelPlan> Plans() const;

    CZoArray<int> m_targets;
    CZoArray<int> m_sources;

private:
    /// A SYSTEM as OK found it: its levels, marks, and copies of the results OK cleared.
    struct SystemState {
        CHarloSystem* system = nullptr;
        LevelMatrix levels;
        LevelMatrix cleared; ///< the levels as OK left them
        int mark = 0;
        /// Copies of the results OK cleared, found again by name and type (a commit may have
        /// put other objects in their places).
        std::vector<std::unique_ptr<CMElement>> results;
        bool keptAsLevel4 = false;
    };
    /// A model as OK found it.
    struct ModelState {
        CHarloModelData* model = nullptr;
        int levelLimit = 0;
        bool hasMiddle = false;
        int middle = 0;
        LevelMatrix pairLevels;
        LevelMatrix clearedPairLevels; ///< as OK left them
        std::vector<SystemState> systems;
    };

    void Remember(CHarloModelData& model, bool clears, bool keepsAsLevel4);
    /// Gives the SYSTEM its results, levels and mark as OK found them.
    static void GiveBack(SystemState& system);

    CHarloProject* m_pProject;
    std::vector<int> m_models;
    int m_nKind;
    std::vector<Row> m_rows;
    std::vector<ModelState> m_before;
};
