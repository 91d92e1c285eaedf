// The solve dialog without its window: one model project solved for the input-power data sets the
// user checks, each into the result named after it (found again on the next solve, or made), with
// optional SPL tables of one cavity and the modal energy check. The heavy part of every solve runs
// on a worker thread (CSolveWorker) while the dialog stays responsive; Cancel stops it and keeps
// every result as it was. A result is made or changed only once its solve succeeded, so a failed
// or cancelled solve deletes nothing that existed before it.
#pragma once

#include "element/CMElementGuard.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class CDlgEnergyCheck;
class CHSEAProject;
class CHSEAResultData;
class CMElement;
class CSEAModelData;
class CZoData;

class CDlgSolve {
public:
    static constexpr int kResource = 5123;
    /// Model data choice (radio group 4305).
    static constexpr int kHybridData = 0;
    static constexpr int kAnalyticalData = 1;
    /// Project-window messages and commands of the edit button (4778).
    static constexpr int kMsgInputPowerDialog = 5076;
    static constexpr int kMsgOneWattDialog = 5085;
    static constexpr int kOpenInputPower = 2379;
    static constexpr int kOpenOneWatt = 2565;

    /// One row of the data-set list: the data set is the row's item data (null once it went).
    struct Row {
        QString name;
        CMElementHandle dataSet;
        bool checked = true;
    };
    /// A message to the project window: (message, wParam, lParam).
    struct Request {
        int message = 0;
        int command = 0;
        int index = 0;
    };

    /// The model project is looked up now (model index 0 is the base model) and held by a guard;
    /// its position is looked up again at each use.
    CDlgSolve(int modelIndex, bool ordinaryKind);
    virtual ~CDlgSolve();
    CDlgSolve(const CDlgSolve&) = delete;
    CDlgSolve& operator=(const CDlgSolve&) = delete;

    /// The model project's position now; -1 once it went.
    int GetModelIndex() const;
    bool IsOrdinaryKind() const { return m_ordinary; }
    /// The model project; null once it went.
    CHSEAProject* GetModelProject() const;
    /// Called (from within its deletion, touching nothing of it) when the model project goes.
    void SetProjectGone(std::function<void()> gone) { m_project.SetNotice(std::move(gone)); }

    // --- the fields of the dialog -------------------------------------------------------------
    bool m_spl = false;            ///< check box 1007
    bool m_splByPlate = false;     ///< check box 1012
    bool m_splBySource = false;    ///< check box 1014
    int m_modelDataChoice = kHybridData;
    QString m_cavity;              ///< combo box 4779
    bool m_checkAll = true;        ///< check box 1038
    bool m_energyCheck = true;     ///< check box 1016

    // --- input source (buttons 4309 and 1010) -------------------------------------------------
    /// Only a modified model solving ordinary data sets can take its own input data.
    bool CanChooseInputSource() const { return m_ordinary && GetModelIndex() > 0; }
    bool IsOwnInputData() const { return m_ownInputData; }
    /// Button 1010 (own) or 4309 (the base model's); true when the source changed and the list
    /// was refilled.
    bool OnInputSource(bool own);

    // --- lists ----------------------------------------------------------------------------------
    /// The source project's input-power data sets of the dialog's kind, newest row first, checked.
    void FillDataSetList();
    const std::vector<Row>& GetRows() const { return m_rows; }
    void SetRowChecked(int row, bool checked);
    /// Check box 1038: every row takes the box's state.
    void OnCheckAll();
    /// The cavities of the model's geometry; the cavity field becomes the first default target
    /// among them (empty when none applies).
    void FillCavityBox();
    const QStringList& GetCavities() const { return m_cavities; }
    /// What button 4778 asks of the project window.
    Request GetEditInputPowerRequest() const;

    // --- solving ----------------------------------------------------------------------------------
    /// OK: true when something was solved and the dialog may close.
    bool OnOK();
    /// Solves every checked row in order; false when none was checked or one failed or was
    /// cancelled (the rows solved before stay solved).
    bool SolveChecked();
    /// The model data of the chosen kind; null (with its message) when the project has none.
    CSEAModelData* GetTargetModelData();
    /// Solves one data set into its result; null on failure or cancel.
    CHSEAResultData* SolveDataSet(CSEAModelData* model, CZoData* inputSet);
    /// The checked SPL tables of the cavity, added to the result.
    void MakeSPLOutputs(CHSEAResultData* result);
    /// The name of the result a data set is solved into.
    QString ResultName(const QString& inputName) const;

    /// Cancel while a solve runs: the worker stops at its next band.
    void RequestCancel() { m_cancel = true; }
    bool IsSolving() const { return m_solving; }
    /// True when the last SolveChecked ended by a cancel.
    bool WasCancelled() const { return m_cancelled; }

    /// Shows the energy check of a result that has negative modal energies (modal); none: not shown.
    void SetEnergyCheckHandler(std::function<void(CDlgEnergyCheck&)> handler) { m_showEnergyCheck = std::move(handler); }

private:
    CHSEAProject* SourceProject() const;
    bool IsDataSetAlive(const CMElement* dataSet) const;
    CHSEAResultData* FindResult(const QString& name) const;
    void RunEnergyCheck(CHSEAResultData* result);
    int ProjectIndex() const;

    bool m_ordinary;
    CMElementPtr<CHSEAProject> m_project;
    bool m_ownInputData = false;
    std::vector<Row> m_rows;
    QStringList m_cavities;
    std::atomic<bool> m_cancel{false};
    bool m_solving = false;
    bool m_cancelled = false;
    std::function<void(CDlgEnergyCheck&)> m_showEnergyCheck;
};
