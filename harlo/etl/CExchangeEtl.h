// "Replacing ETLs": makes a new model of the design project from an existing one (the replaced
// model) in which chosen level-2 items of chosen SYSTEMs are taken over from another model (the
// source model) or from user-defined values. It copies the replaced model's model-program
// project, scales loss factors in the copy by the dB differences of the level-2 items, records
// the values used in the new model's "Replacing ETL SYSTEM Group" and recalculates the new
// model's ETLs. The acoustic and structural variants hold the scalings; everything runs on the
// user-interface thread with one model-program process (the manager's).
#pragma once

#include "automation/CRevoManager.h"
#include "element/CZoArray.h"

#include <QString>
#include <QStringList>

#include <functional>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CProgressState;
class CZoFunc;
class IExchangeEtlModel;

class CExchangeEtl {
public:
    // Texts.
    static inline const QString kTitle = QStringLiteral("Replacing ETLs...");
    static inline const QString kProxyError = QStringLiteral("ERR:getHseaEtaMatrix");
    static constexpr const char* kSystemNotFound = "SYSTEM [%1] Data of [%2] is not found.";
    static constexpr const char* kOpening = "Opening %1...";
    static constexpr const char* kCommentWithout = "Replace ETLs from [%1] to [%2] (without Flanking) ";
    static constexpr const char* kCommentWith = "Replace ETLs from [%1] to [%2] (with Flanking)";
    static constexpr const char* kNoTargetCavity = "The model [%1] has no main target cavity to replace ETLs for.";
    static constexpr const char* kRecalcFailed =
        "The ETLs were replaced, but the new ETL values of the model [%1] could not be calculated.";
    /// Value of a coupling that is cut; also the floor of a coupling the replacement lowers.
    static constexpr double kMinClf = CRevoManager::kCutClf;

    /// The view that shows the negative intrinsic DLF report after a run (installed by the
    /// program's windows; without one the report path is only kept).
    using ReportViewer = std::function<void(const QString& path)>;
    static ReportViewer SetReportViewer(ReportViewer viewer);

    virtual ~CExchangeEtl();
    CExchangeEtl(const CExchangeEtl&) = delete;
    CExchangeEtl& operator=(const CExchangeEtl&) = delete;

    /// The whole replacement. `newModel` gets the index of the added model as soon as it exists,
    /// also when a later step fails. True when the replacement and the recalculation were run;
    /// whether the recalculation succeeded is RecalculationSucceeded.
    virtual bool Execute(int& newModel, int fromModel, int replacedModel, const CZoArray<int>& systems);
    /// Makes and adds the new model; its index.
    virtual int MakeReplacedModel(int fromModel, int replacedModel, const CZoArray<int>& systems);
    /// ReplaceSystem for each selected SYSTEM (indexes into model 1's group) in order.
    virtual bool ReplaceSystems(const CZoArray<int>& systems, IExchangeEtlModel& data);
    virtual bool ReplaceSystem(const QString& name, IExchangeEtlModel& data) = 0;
    virtual bool CalcAllEtls() = 0;
    virtual bool CalcTargetEtls() = 0;

    // Options: on/off per level-2 item, in the variant's order.
    CZoArray<int>& GetOptions() { return m_options; }
    const CZoArray<int>& GetOptionIds() const { return m_optionIds; }
    int GetKind() const { return m_kind; }

    // What the last run came to.
    bool RecalculationSucceeded() const { return m_recalcOk; }
    /// Why the recalculation failed, one line per failed model or SYSTEM.
    const QStringList& GetRecalcFailures() const { return m_recalcFailures; }
    /// The negative intrinsic DLF report the model program wrote; empty when it corrected nothing.
    const QString& GetReportPath() const { return m_reportPath; }

    // Set up for a replacement without Execute (the variants' scaling steps).
    void SetModels(int fromModel, int newModel);
    void SetTargetIndex(int index) { m_targetIndex = index; }
    int GetTargetIndex() const { return m_targetIndex; }

    /// The SYSTEM of a common name in a model's group of the variant's kind: not mapped gives
    /// message kSystemNotFound and null; mapped but absent gives null.
    CHarloSystem* FindSystem(const QString& commonName, int model) const;
    /// The matched band of the source model for band k of the new model and the two level-2
    /// values of that type there: false when there is no nearest band or either value is 0.
    bool MatchBand(const CHarloSystem* source, const CHarloSystem* target, int type, int k, double& a,
                   double& b, bool skipZero = true) const;
    /// The level-2 function of a type below the SYSTEM's ETL, null when absent.
    static CZoFunc* GetLevel2Func(const CHarloSystem* system, int type);
    /// Records the new SYSTEM's level-2 items of the variant in the replacing group.
    void CopyToReplacingGroup(const CHarloSystem* system);

    /// E(k, t, s) *= f: the coupling from s to t; never out of the main target cavity.
    void ScaleCoupling(IExchangeEtlModel& data, int k, int s, int t, double f) const;

protected:
    /// `kind` 2 acoustic, 1 structural; `nameKind` the name-list kind of the SYSTEM names.
    CExchangeEtl(int kind, int nameKind, bool withoutFlanking);
    void AddOption(int keyedItem);
    /// Level-2 types the replacing group keeps, in order.
    virtual QList<int> Level2Types() const = 0;
    /// Cancel of the progress window (and the data's own), polled at the named points.
    bool Cancelled(IExchangeEtlModel* data = nullptr) const;
    CProgressState* Progress() const;
    void StepProgress() const;
    /// One run of an engine over the new model for its current pair.
    bool RunEngine();

    CHarloProject* m_pProject = nullptr;
    CRevoManager m_manager;
    int m_fromModel = -1;
    int m_newModel = -1;
    int m_targetIndex = -1;
    int m_withoutFlanking = 1;
    CZoArray<int> m_options;
    CZoArray<int> m_optionIds;
    int m_kind = 2;
    int m_nameKind = 0;
    bool m_recalcOk = false;
    QStringList m_recalcFailures;
    QString m_reportPath;

private:
    bool CopyRevoProject();
    bool CorrectEtaMatrix(class CRevoHSEAData& hsea);
    bool m_ownsProgress = false;
};
