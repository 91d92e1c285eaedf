// The TL/IL/absorption analysis that follows a successful acoustic "Calculate ETLs": for each
// SYSTEM that reached level 4 in a model requested to level 5, every panel is calculated on a
// model-program process of its own (one worker thread per panel, admitted by processors and
// memory as the ETL engine admits its items), then the panels are combined into the SYSTEM's
// values. The results replace the SYSTEM's "Mirel Data - %s" tree only when the SYSTEM is
// complete; a SYSTEM with a failed panel keeps its level and its former results.
#pragma once

#include "analyses/CCalcItemRun.h"
#include "analyses/CMirelSubsystem.h"
#include "etl/CEtlRunControl.h"

#include "element/CZoArray.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CMirelData;
class CProgressState;
class CQuillWrapper;

class CMirelCalc {
public:
    /// Binds the current project; mode 1.
    CMirelCalc();
    explicit CMirelCalc(CHarloProject* project);
    virtual ~CMirelCalc();

    /// How the whole analysis went.
    struct Outcome {
        bool ok = true;           ///< every SYSTEM calculated reached level 5
        bool cancelled = false;
        int systems = 0;          ///< SYSTEMs calculated
        QStringList failures;     ///< "model / SYSTEM: why" of each that failed
        QStringList messages;     ///< the model program's and the panels' messages
    };

    /// Runs the analysis on every SYSTEM that qualifies. Nothing listed: ok, nothing shown.
    Outcome CalculateSystems();
    /// Makes "Calculate ETLs" run this analysis after a successful acoustic run (calling it
    /// again does no harm).
    static void InstallAfterEtls();
    /// Indices of the models to calculate: ticked, with a link that lists an input-power file.
    void GetCalcModelIndices(CZoArray<int>& out) const;
    /// Prepares the items and part lists for one SYSTEM; false when it has no panel.
    bool Setup(CHarloSystem* system, CHarloModelData* model);
    /// Calculates the prepared SYSTEM; true when every panel and the SYSTEM values succeeded.
    bool Run(int mode);

    /// Loads the hole areas of the prepared SYSTEM from its model's post-processor project into
    /// the list table and the panels' tables; a model without that project keeps them empty
    /// (all hole areas 0). Part of Run; false when cancelled or when the load failed (its
    /// message kept), which makes the run fail.
    bool LoadHoleAreas();
    const std::vector<double>& GetListHoleAreas() const { return m_listHoleAreas; }
    /// How the engine reaches the post-processor: the program's wrapper with a project open
    /// (throws after its message when it cannot). Installed by the program.
    static std::function<CQuillWrapper&(const QString& projectPath)>& QuillOpener();
    static inline const QString kLoadingHoles = QStringLiteral("Loading hole information from Quill...");
    static inline const QString kHolesFailed = QStringLiteral("Failed to load hole information from Quill [%1].");

    /// At most this many workers at once (0: the processors).
    void SetMaxThreads(int n) { m_maxThreads = n; }
    int GetItemCount() const { return int(m_items.size()); }
    const CMirelSubsystem* GetItem(int i) const { return m_items[size_t(i)].get(); }
    const QStringList& GetPartNumbers() const { return m_partNumbers; }
    const QStringList& Messages() const { return m_messages; }
    bool WasCancelled() const { return m_control.IsCancelled(); }

    /// Whether a cavity-face pair must be swapped so that side 0 is the target: the first
    /// cavity is neither the model's target nor a "-C" cavity.
    static bool SwapSides(const QString& firstCavity, const QString& targetCavity);
    /// Moves every flat sample in `from`'s tree to the element of the same names and types in
    /// `to`, making that element (without values) where the new results lack it: what the user
    /// typed outlives a recalculation.
    static void CarryFlatSamples(CMirelData* from, CMirelData* to);
    /// Progress steps of one panel: its seven stages, and one step per part on each of its
    /// `sides` cavity sides for the IL and, in mode 1, once more for the absorption.
    static int PanelSteps(int sides, int parts, int mode);

private:
    struct Abort {};
    /// The steps a run of the SYSTEM takes (its panels as Setup lists them, and the hole-area
    /// load), so that the bar ends with the work. Leaves no item behind.
    int CountProgressUnits(CHarloSystem* system, CHarloModelData* model, int mode);
    void StartWorker(size_t index);
    void CheckAbort();
    bool BuildSystemValues(CMirelData* staging);
    qsizetype MessageCount();
    /// Why the SYSTEM whose run began when `from` messages had been told failed: what it was
    /// told since, or what the run knows (`setUp` false: it found no panel).
    QString FailureReason(qsizetype from, bool setUp);

    CHarloProject* m_project = nullptr;
    CHarloModelData* m_model = nullptr;
    CHarloSystem* m_system = nullptr;
    int m_bandCount = 0;
    int m_mode = 1;
    double m_totalArea = 0.0;
    std::vector<std::unique_ptr<CMirelSubsystem>> m_items;
    QStringList m_partNumbers;
    QStringList m_partNames;
    QStringList m_platePartNumbers;
    std::vector<double> m_listHoleAreas;
    QString m_quillProjectPath;
    int m_maxThreads = 0;
    CProgressState* m_progress = nullptr;
    CEtlRunControl m_control;
    std::mutex m_mutex; ///< claims, totalArea and messages
    QStringList m_messages;
    /// Why the model program could not be started, from the first panel that found it so; empty
    /// while none did.
    QString m_startFailure;
    CCalcItemRun<CMirelSubsystem> m_run{m_items, m_control, m_mutex};
};
