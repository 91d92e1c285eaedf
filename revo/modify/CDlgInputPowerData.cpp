/*
 * Manages the input power data sets of a model project and the functions inside the chosen one,
 * and lets the energy variant convert such a set into input powers. FillDataSetBox lists the sets
 * and drops the choice, ChooseDataSet picks one, and each choice refills the function list. The
 * lists hold plain pointers to elements that may be deleted elsewhere, so GetChosen and
 * GetFunction check them again before handing them out. Changes to the project are reported to the
 * program context, removals before they happen and additions after.
 */
#include "modify/CDlgInputPowerData.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"

namespace {

using UI = IRevoUserInteraction;

// The second cast is needed because a C1WInputPowerData also passes as general data and would
// otherwise be listed.
bool IsOrdinarySet(const CMElement* e)
{
    return dynamic_cast<const CHSEAGeneralData*>(e) && !dynamic_cast<const C1WInputPowerData*>(e);
}

} // namespace

CDlgInputPowerData::CDlgInputPowerData(int modelIndex, CHSEAProject* project)
    : m_modelIndex(modelIndex)
    , m_project(project ? project : RevoContext().GetModelProject(modelIndex))
{
    // The callback is looked up when the notice fires, so SetGoneNotice may be called, or called
    // again, after construction.
    m_project.SetNotice([this] {
        if (m_goneNotice)
            m_goneNotice();
    });
}

CHSEAProject* CDlgInputPowerData::GetModelProject() const { return m_project.Get(); }

void CDlgInputPowerData::SetGoneNotice(std::function<void()> notice) { m_goneNotice = std::move(notice); }

void CDlgInputPowerData::RefillKeepingChoice()
{
    // Has to be read before the refill, which resets the choice to none. If the set is gone, this
    // is null and nothing is chosen afterwards.
    const CHSEAGeneralData* kept = GetChosen();
    FillDataSetBox();
    for (size_t i = 0; kept && i < m_entries.size(); ++i)
        if (m_entries[i].dataSet == kept)
            ChooseDataSet(int(i));
}

CDlgInputPowerData::~CDlgInputPowerData() = default;

// Looks the position up at each use, since it can shift while the dialog is open: a project opened
// at 2 may sit at 1 later. The position given at construction serves only when the lookup finds
// nothing.
int CDlgInputPowerData::ProjectIndex() const
{
    const int index = RevoContext().IndexOfModelProject(m_project.Get());
    return index >= 0 ? index : m_modelIndex;
}

bool CDlgInputPowerData::IsListedFunction(const CMElement* element) const
{
    return dynamic_cast<const CZoPowerFunc*>(element) && element->GetID() == ElementType::InputPowerFunc;
}

// Compares addresses only and does not read through the pointer, so it can be asked about an
// element that has already been deleted.
bool CDlgInputPowerData::IsAlive(const CMElement* dataSet) const
{
    if (!m_project || !dataSet)
        return false;
    CMElementList found;
    m_project->Find(ElementType::InputPowerData, found, true);
    for (CMElement* e : found)
        if (e == dataSet)
            return true;
    return false;
}

void CDlgInputPowerData::FillDataSetBox()
{
    m_entries.clear();
    m_chosen = -1;
    if (m_project) {
        CMElementList found;
        m_project->Find(ElementType::InputPowerData, found, true);
        for (CMElement* e : found)
            if (IsOrdinarySet(e))
                m_entries.push_back({e->GetName(), static_cast<CHSEAGeneralData*>(e),
                                     std::make_shared<CMElementGuard>(e, [this] {
                                         if (m_goneNotice)
                                             m_goneNotice();
                                     })});
    }
    FillFunctionList();
}

bool CDlgInputPowerData::ChooseDataSet(int index)
{
    // An index of -1 is valid and clears the choice; other out-of-range values leave the present
    // choice and function list as they are.
    if (index < -1 || index >= int(m_entries.size()))
        return false;
    m_chosen = index;
    FillFunctionList();
    return true;
}

CHSEAGeneralData* CDlgInputPowerData::GetChosen() const
{
    if (m_chosen < 0 || m_chosen >= int(m_entries.size()))
        return nullptr;
    const Entry& entry = m_entries[size_t(m_chosen)];
    // The guard tells a set deleted elsewhere from a later one made at its address.
    return entry.guard && entry.guard->Get() && IsAlive(entry.dataSet) ? entry.dataSet : nullptr;
}

CHSEAGeneralData* CDlgInputPowerData::NewDataSet()
{
    if (!m_project)
        return nullptr;
    int domain = -1;
    double first = 0.0;
    double last = 0.0;
    m_project->GetFreqInfo(domain, first, last);
    auto* set = new CHSEAGeneralData(kNewDataSetName, nullptr, ElementType::InputPowerData, domain, first, last);
    set->SetKind(CHSEAGeneralData::kInputPowers);
    // The set joins the project before it is announced and before the box is refilled, because the
    // refill finds sets by searching the project.
    m_project->AddChild(set);
    RevoContext().NotifyElementAdded(ProjectIndex(), set);
    FillDataSetBox();
    // The new set is found by its address, as its position depends on the search order and other
    // sets may bear the same default name.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].dataSet == set)
            ChooseDataSet(int(i));
    return set;
}

bool CDlgInputPowerData::DeleteDataSet()
{
    CHSEAGeneralData* set = GetChosen();
    if (!set)
        return false;
    // Listeners are told while the element still exists; after the deletion the pointer must not
    // be used, so the box is rebuilt at once.
    RevoContext().NotifyElementRemoving(ProjectIndex(), set);
    set->GetParent()->DeleteChild(set, true);
    FillDataSetBox();
    return true;
}

bool CDlgInputPowerData::RenameDataSet(const QString& name)
{
    CHSEAGeneralData* set = GetChosen();
    if (!set || name.isEmpty())
        return false;
    // The tree shows the new name once the element is listed again.
    RevoContext().NotifyElementRemoving(ProjectIndex(), set);
    set->SetName(name);
    RevoContext().NotifyElementAdded(ProjectIndex(), set);
    // The entries hold copies of the names, so the box is refilled to show the new one, and the
    // set is chosen again because refilling drops the choice.
    FillDataSetBox();
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].dataSet == set)
            ChooseDataSet(int(i));
    return true;
}

void CDlgInputPowerData::FillFunctionList()
{
    // Cleared before the check, so without a living chosen set the list is empty and no old row
    // can be reached.
    m_functions.clear();
    CHSEAGeneralData* set = GetChosen();
    if (!set)
        return;
    for (CMElement* child : set->GetChildren())
        if (IsListedFunction(child))
            if (auto* f = dynamic_cast<CZoPowerFunc*>(child))
                m_functions.push_back({f->GetSubsystem(), child});
}

CMElement* CDlgInputPowerData::GetFunction(int row) const
{
    CHSEAGeneralData* set = GetChosen();
    if (!set || row < 0 || row >= int(m_functions.size()))
        return nullptr;
    CMElement* f = m_functions[size_t(row)].function;
    // The stored pointer is returned only if it is still among the set's children, so a row whose
    // function was removed elsewhere gives null.
    for (CMElement* child : set->GetChildren())
        if (child == f)
            return f;
    return nullptr;
}

bool CDlgInputPowerData::DeleteFunction(int row)
{
    // Null covers a bad row, a vanished function and a missing set, so nothing is announced or
    // deleted in those cases.
    CMElement* f = GetFunction(row);
    if (!f)
        return false;
    RevoContext().NotifyElementRemoving(ProjectIndex(), f);
    f->GetParent()->DeleteChild(f, true);
    FillFunctionList();
    return true;
}

// --- input energy ------------------------------------------------------------------------------------

bool CDlgInputEnergyData::IsListedFunction(const CMElement* element) const
{
    if (!dynamic_cast<const CZoPowerFunc*>(element))
        return false;
    const int type = element->GetID();
    return type == ElementType::EnergyFunc || type == ElementType::InputFuncKind2 || type == ElementType::InputFuncKind3;
}

CDlgInputEnergyData::EConvert CDlgInputEnergyData::ApplyToModel()
{
    // A chosen set also means the project is there, since GetChosen gives null without one; the
    // project is used below on that ground.
    CHSEAGeneralData* set = GetChosen();
    if (!set)
        return EConvert::NothingChosen;
    CSEAModelData* model = nullptr;
    // The choice decides which model data the conversion uses, and each branch has its own message
    // when that data is missing.
    if (m_modelDataChoice == kAnalyticalData) {
        model = m_project->GetASEAData(true);
        if (!model)
            RevoContext().Message(RevoStr::MsgNoAnalyticalDataSet, {}, UI::kOk | UI::kIconWarning);
    } else {
        model = m_project->GetHSEAData();
        if (!model)
            RevoContext().Message(RevoStr::MsgNoHybridData, {}, UI::kOk | UI::kIconWarning);
    }
    if (!model)
        return EConvert::NoModelData;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    // Asked before anything is changed: a refusal leaves the work folder and the set as they were.
    if (ui.ShowMessage(RevoModifyText(RevoModifyStr::AskConvertInputData), UI::kOkCancel | UI::kIconQuestion) != UI::kIdOk)
        return EConvert::Refused;
    bool ok = false;
    {
        // The inner block ends the wait cursor before the closing message is shown.
        CRevoWaitCursor wait(ui);
        model->ClearWorkFolder();
        ok = set->CalcInputPowers(model);
    }
    if (ok) {
        // The input powers made by the conversion join the set's tree item.
        for (CMElement* child : set->GetChildren())
            if (child->GetID() == ElementType::InputPowerFunc)
                RevoContext().NotifyElementAdded(ProjectIndex(), child);
    }
    ui.ShowMessage(RevoModifyText(ok ? RevoModifyStr::MsgDone : RevoModifyStr::MsgFailed),
                   UI::kOk | (ok ? UI::kIconInformation : UI::kIconWarning));
    return ok ? EConvert::Converted : EConvert::Failed;
}
