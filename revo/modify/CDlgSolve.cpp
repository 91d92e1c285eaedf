#include "modify/CDlgSolve.h"

#include "modify/CDlgEnergyCheck.h"
#include "modify/CSolveWorker.h"
#include "modify/RevoModifyStringIds.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CDBFunc.h"
#include "model/CASEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "element/CMElement.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/COctaveManager.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

#include <algorithm>
#include <memory>

namespace {

using UI = IRevoUserInteraction;

/// Input-power data sets are elements of this type among a model project's descendants.
constexpr int kInputDataType = ElementType::InputPowerData;

/// Leaves the flag false again however the scope ends.
struct CFlagScope {
    explicit CFlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CFlagScope() { m_flag = false; }
    bool& m_flag;
};

} // namespace

CDlgSolve::CDlgSolve(int modelIndex, bool ordinaryKind)
    : m_ordinary(ordinaryKind)
    , m_project(RevoContext().GetModelProject(modelIndex))
{
    // A model made from model files has analytical data only: offering the hybrid data first made
    // every first solve fail.
    if (m_project && !m_project->GetHSEAData() && m_project->GetASEAData())
        m_modelDataChoice = kAnalyticalData;
}

CDlgSolve::~CDlgSolve() = default;

int CDlgSolve::ProjectIndex() const
{
    CHSEAProject* project = m_project.Get();
    return project ? RevoContext().IndexOfModelProject(project) : -1;
}

int CDlgSolve::GetModelIndex() const
{
    return ProjectIndex();
}

CHSEAProject* CDlgSolve::GetModelProject() const
{
    return m_project.Get();
}

CHSEAProject* CDlgSolve::SourceProject() const
{
    if (m_ownInputData && m_ordinary)
        return m_project.Get();
    return RevoContext().GetModelProject(0);
}

bool CDlgSolve::OnInputSource(bool own)
{
    // The buttons exist only where a source can be chosen (hidden and disabled elsewhere).
    if (!CanChooseInputSource() || own == m_ownInputData)
        return false;
    m_ownInputData = own;
    FillDataSetList();
    return true;
}

void CDlgSolve::FillDataSetList()
{
    m_rows.clear();
    CHSEAProject* source = SourceProject();
    if (!source)
        return;
    CMElementList found;
    source->Find(kInputDataType, found, true);
    for (CMElement* e : found) {
        const bool oneWatt = dynamic_cast<C1WInputPowerData*>(e) != nullptr;
        if (oneWatt == m_ordinary)
            continue;
        // Each new row goes first, so the rows show the data sets newest last in the tree first.
        m_rows.insert(m_rows.begin(), Row{e->GetName(), CMElementHandle(e), true});
    }
}

void CDlgSolve::SetRowChecked(int row, bool checked)
{
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[size_t(row)].checked = checked;
}

void CDlgSolve::OnCheckAll()
{
    for (Row& r : m_rows)
        r.checked = m_checkAll;
}

void CDlgSolve::FillCavityBox()
{
    m_cavities.clear();
    CHSEAProject* project = m_project.Get();
    CModelSubsystemSet* set = project ? project->GetSubsystemSet() : nullptr;
    if (set)
        for (CMElement* cavity : set->GetSubsystemsList(ModelSubsystemKind::Cavity, 0))
            m_cavities << cavity->GetName();
    m_cavity.clear();
    CZoSubsystemTable table;
    for (const QString& name : m_cavities)
        table.Add(name);
    if (CHSEAOptions* options = RevoContext().GetActiveOptions()) {
        QString target;
        if (options->FindDefaultTarget(table, target))
            m_cavity = target;
    }
}

CDlgSolve::Request CDlgSolve::GetEditInputPowerRequest() const
{
    if (m_ordinary)
        return {kMsgInputPowerDialog, kOpenInputPower, m_ownInputData ? std::max(ProjectIndex(), 0) : 0};
    return {kMsgOneWattDialog, kOpenOneWatt, 0};
}

bool CDlgSolve::OnOK()
{
    if ((m_spl || m_splByPlate || m_splBySource) && m_cavity.isEmpty()) {
        RevoContext().UserInteraction().ShowMessage(RevoModifyText(RevoModifyStr::MsgNoCavityForSpl),
                                                    UI::kOk | UI::kIconWarning);
        return false;
    }
    return SolveChecked();
}

bool CDlgSolve::IsDataSetAlive(const CMElement* dataSet) const
{
    // The input-power dialogs are modeless: a row may show a data set deleted since the list was
    // filled (its guard reads null then) or moved out of the source; such a row is skipped.
    CHSEAProject* source = SourceProject();
    if (!source || !dataSet)
        return false;
    CMElementList found;
    source->Find(kInputDataType, found, true);
    for (CMElement* e : found)
        if (e == dataSet)
            return true;
    return false;
}

bool CDlgSolve::SolveChecked()
{
    m_cancel = false;
    m_cancelled = false;
    // The project must still be in the document, wherever it stands now.
    if (ProjectIndex() < 0)
        return false;
    CFlagScope solving(m_solving);
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    CRevoWaitCursor wait(ui);
    CSEAModelData* model = GetTargetModelData();
    if (!model)
        return false;
    // The one-watt solutions cached so far are dropped before any solve. Until a result has
    // changed they are only set aside: a cancel or a failure puts them back, and the document is
    // as it was.
    CSEAModelData::WorkCache cached = model->TakeWorkFolder();

    bool solved = false;
    const std::vector<Row> rows = m_rows;
    for (const Row& row : rows) {
        if (!row.checked || !IsDataSetAlive(row.dataSet.Get()))
            continue;
        CHSEAResultData* result = SolveDataSet(model, dynamic_cast<CZoData*>(row.dataSet.Get()));
        if (!result) {
            if (!solved && m_project)
                model->RestoreWorkFolder(std::move(cached));
            return false;
        }
        MakeSPLOutputs(result);
        solved = true;
    }
    return solved;
}

CSEAModelData* CDlgSolve::GetTargetModelData()
{
    CHSEAProject* project = m_project.Get();
    if (!project)
        return nullptr;
    if (m_modelDataChoice == kHybridData) {
        if (CHSEAModelData* hybrid = project->GetHSEAData())
            return hybrid;
        RevoContext().Message(RevoStr::MsgNoHybridData, {}, UI::kOk | UI::kIconWarning);
        return nullptr;
    }
    if (CASEAModelData* analytical = project->GetASEAData(true))
        return analytical;
    RevoContext().Message(RevoStr::MsgNoAnalyticalDataSet, {}, UI::kOk | UI::kIconWarning);
    return nullptr;
}

QString CDlgSolve::ResultName(const QString& inputName) const
{
    return RevoContext().FormatString(
        m_modelDataChoice == kHybridData ? RevoStr::HybridResultName : RevoStr::AnalyticalResultName, {inputName});
}

CHSEAResultData* CDlgSolve::FindResult(const QString& name) const
{
    CHSEAProject* project = m_project.Get();
    if (!project)
        return nullptr;
    CMElementList found;
    project->Find(ElementType::ResultData, found, true);
    for (CMElement* e : found)
        if (e->GetName() == name)
            if (auto* result = dynamic_cast<CHSEAResultData*>(e))
                return result;
    return nullptr;
}

CHSEAResultData* CDlgSolve::SolveDataSet(CSEAModelData* model, CZoData* inputSet)
{
    if (!model || !inputSet || !m_project)
        return nullptr;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    auto fail = [&](const QString& detail) -> CHSEAResultData* {
        QString text = RevoContext().FormatString(RevoStr::MsgSolveFailed);
        if (!detail.isEmpty())
            text += QLatin1Char('\n') + detail;
        ui.ShowMessage(text, UI::kOk | UI::kIconError);
        return nullptr;
    };

    // The one-watt solutions first, on the worker; nothing of the project changes before they are
    // complete.
    CSolveWorker worker(*model, *inputSet);
    switch (worker.Run(&m_cancel, ui)) {
    case CSolveWorker::EStatus::Cancelled:
        m_cancelled = true;
        return nullptr;
    case CSolveWorker::EStatus::Failed:
        return fail(worker.GetErrorText());
    case CSolveWorker::EStatus::Solved:
        break;
    }

    // Then the result, by superposition of the cached solutions, as every other solve makes it.
    const QString name = ResultName(inputSet->GetName());
    if (CHSEAResultData* existing = FindResult(name)) {
        // Reused: its input powers are replaced and its derived tables rebuilt; a failure puts the
        // input powers back, so the result stays as it was.
        std::unique_ptr<CZoVecFunc> oldPower;
        if (CZoVecFunc* power = existing->GetInputPowerData(0)) {
            oldPower = std::make_unique<CZoVecFunc>();
            *oldPower = *power;
        }
        const QString oldInputName = existing->GetInputName();
        const int oldForce = existing->GetUpdate1WModalEnergyFlag();
        existing->SetUpdate1WModalEnergyFlag(0); // the cache holds the solutions just made
        const bool ok = existing->SetInputPower(inputSet, 0) && existing->Update(model, 0, 0, -1);
        existing->SetUpdate1WModalEnergyFlag(oldForce);
        if (!ok) {
            if (CZoVecFunc* power = existing->GetInputPowerData(0); power && oldPower)
                *power = *oldPower;
            existing->SetInputName(oldInputName);
            return fail(QString());
        }
        RunEnergyCheck(existing);
        return existing;
    }

    // A data set with a table of calculation frequencies gives the result its own bands.
    const auto* ex = dynamic_cast<const COctaveManagerEx*>(&inputSet->GetOctaveManager());
    auto result = std::make_unique<CHSEAResultData>(model, name, nullptr, ex);
    if (!result->SetInputPower(inputSet, 0) || !result->Update(model, 0, 0, -1))
        return fail(QString());
    CHSEAProject* project = m_project.Get();
    if (!project) // gone while the worker ran: nothing to add it to
        return nullptr;
    CHSEAResultData* added = result.release();
    project->AddChild(added);
    RevoContext().NotifyElementAdded(ProjectIndex(), added);
    RunEnergyCheck(added);
    return added;
}

void CDlgSolve::RunEnergyCheck(CHSEAResultData* result)
{
    if (!m_energyCheck || !m_showEnergyCheck)
        return;
    CDlgEnergyCheck check(result);
    if (check.FindNegativeEnergies())
        m_showEnergyCheck(check);
}

void CDlgSolve::MakeSPLOutputs(CHSEAResultData* result)
{
    if (!result || m_cavity.isEmpty())
        return;
    const QString cavity = m_cavity + QLatin1Char('-');
    // Each table joins the result's tree item as it is made.
    auto show = [this](CMElement* table) {
        if (table && table->GetParent())
            RevoContext().NotifyElementAdded(ProjectIndex(), table);
    };
    if (m_spl)
        show(result->GetSPLData(cavity, 1));
    if (m_splByPlate)
        show(result->MakeSPLsFromPlates(cavity, 1));
    if (m_splBySource)
        show(result->MakeSPLsFromSources(cavity, 1));
}
