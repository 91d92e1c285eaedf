/*
 * Keeps the list of the base model's one-watt data sets, the chosen one and a row per input power
 * in it, and carries edits into the model. Edits go to the model with notifications, and the lists
 * are then rebuilt from it; refilling the set list drops the choice until Select restores it.
 * Ticks stay in the rows until StoreSource writes the source name, so rebuilding the rows discards
 * unstored ticks. Adding a source takes two calls, BeginAddSource before the user is asked and
 * FinishAddSource with the answer.
 */
#include "modify/CDlg1WInputPowerData.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"

namespace {

using UI = IRevoUserInteraction;

/// The base model's index in the document: the project window's tab of every change here.
constexpr int kBaseIndex = 0;

} // namespace

CDlg1WInputPowerData::CDlg1WInputPowerData(CHSEAProject* base)
    : m_project(base)
{
    // The callback captures this, so the object must stay at its address while the guard lives;
    // m_goneNotice is looked up when the callback runs, so it can be set later.
    m_project.SetNotice([this] {
        if (m_goneNotice)
            m_goneNotice();
    });
}

CHSEAProject* CDlg1WInputPowerData::GetModelProject() const { return m_project.Get(); }

void CDlg1WInputPowerData::SetGoneNotice(std::function<void()> notice) { m_goneNotice = std::move(notice); }

void CDlg1WInputPowerData::RefillKeepingChoice()
{
    // Taken before the refill, which resets m_chosen; null here means the refilled box ends with
    // no choice.
    const C1WInputPowerData* kept = GetChosen();
    FillDataSetBox();
    if (kept)
        Select(kept);
}

// Searches the project for the address and never dereferences dataSet, so a stale pointer can be
// passed in.
bool CDlg1WInputPowerData::IsAlive(const CMElement* dataSet) const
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

void CDlg1WInputPowerData::FillDataSetBox()
{
    m_entries.clear();
    m_chosen = -1;
    if (m_project) {
        CMElementList found;
        m_project->Find(ElementType::InputPowerData, found, true);
        for (CMElement* e : found)
            if (auto* set = dynamic_cast<C1WInputPowerData*>(e))
                m_entries.push_back({set->GetName(), set, std::make_shared<CMElementGuard>(set, [this] {
                                         if (m_goneNotice)
                                             m_goneNotice();
                                     })});
    }
    FillSubsystemList();
}

// Index -1 is accepted and clears the choice along with the rows; an index outside the list
// changes nothing.
bool CDlg1WInputPowerData::ChooseDataSet(int index)
{
    if (index < -1 || index >= int(m_entries.size()))
        return false;
    m_chosen = index;
    FillSubsystemList();
    return true;
}

void CDlg1WInputPowerData::Select(const C1WInputPowerData* dataSet)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].dataSet == dataSet)
            ChooseDataSet(int(i));
}

// m_chosen can outlast its set, so the stored pointer is handed out only while the guard still
// holds and the project still contains the set.
C1WInputPowerData* CDlg1WInputPowerData::GetChosen() const
{
    if (m_chosen < 0 || m_chosen >= int(m_entries.size()))
        return nullptr;
    const Entry& entry = m_entries[size_t(m_chosen)];
    // The guard tells a set deleted elsewhere from a later one made at its address.
    return entry.guard && entry.guard->Get() && IsAlive(entry.dataSet) ? entry.dataSet : nullptr;
}

C1WInputPowerData* CDlg1WInputPowerData::NewDataSet()
{
    if (!m_project)
        return nullptr;
    int domain = -1;
    double first = 0.0;
    double last = 0.0;
    m_project->GetFreqInfo(domain, first, last);
    auto* set = new C1WInputPowerData(kNewDataSetName, nullptr, ElementType::InputPowerData, domain, first, last);
    set->SetKind(CHSEAGeneralData::kInputPowers);
    m_project->AddChild(set);
    // Sent after AddChild, so listeners find the set already in the project.
    RevoContext().NotifyElementAdded(kBaseIndex, set);
    FillDataSetBox();
    Select(set);
    return set;
}

bool CDlg1WInputPowerData::DeleteDataSet()
{
    C1WInputPowerData* set = GetChosen();
    if (!set)
        return false;
    // Listeners are told before the deletion, while the set can still be read.
    RevoContext().NotifyElementRemoving(kBaseIndex, set);
    set->GetParent()->DeleteChild(set, true);
    FillDataSetBox();
    return true;
}

bool CDlg1WInputPowerData::RenameDataSet(const QString& name)
{
    C1WInputPowerData* set = GetChosen();
    if (!set || name.isEmpty())
        return false;
    // The rename is announced as a removal under the old name and an addition under the new one;
    // the list is refilled because its entries hold copies of the names.
    RevoContext().NotifyElementRemoving(kBaseIndex, set);
    set->SetName(name);
    RevoContext().NotifyElementAdded(kBaseIndex, set);
    FillDataSetBox();
    Select(set);
    return true;
}

void CDlg1WInputPowerData::FillSubsystemList()
{
    m_rows.clear();
    C1WInputPowerData* set = GetChosen();
    if (!set)
        return;
    const QString source = set->GetSourceName();
    for (CMElement* child : set->GetChildren()) {
        auto* f = dynamic_cast<CZoPowerFunc*>(child);
        if (f && f->GetID() == ElementType::InputPowerFunc)
            m_rows.push_back({f->GetSubsystem(), f->GetSubsystem() == source});
    }
}

void CDlg1WInputPowerData::SetRowChecked(int row, bool checked)
{
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[size_t(row)].checked = checked;
}

C1WInputPowerData* CDlg1WInputPowerData::BeginAddSource(bool& created)
{
    created = false;
    if (C1WInputPowerData* set = GetChosen())
        return set;
    created = true;
    return NewDataSet();
}

bool CDlg1WInputPowerData::FinishAddSource(C1WInputPowerData* dataSet, bool created, const QString& subsystem)
{
    // The set may have gone while the user was being asked, so it is checked before the first
    // access.
    if (!dataSet || !IsAlive(dataSet) || subsystem.isEmpty())
        return false;
    if (created) {
        RevoContext().NotifyElementRemoving(kBaseIndex, dataSet);
        // Subsystem "Roof" gives the set name "1W Roof".
        dataSet->SetName(kSourceNameFormat.arg(subsystem));
        RevoContext().NotifyElementAdded(kBaseIndex, dataSet);
        FillDataSetBox();
        Select(dataSet);
    }
    QString name = subsystem;
    if (m_project->GetWaveType(name, true) < 0)
        return false;
    // A set without a source among its functions (a new one, or one made by "New") takes the
    // added subsystem as its source: an unticked first source would only be refused at OK.
    bool hasSource = false;
    for (CMElement* child : dataSet->GetChildren())
        if (auto* existing = dynamic_cast<CZoPowerFunc*>(child);
            existing && existing->GetID() == ElementType::InputPowerFunc
            && existing->GetSubsystem() == dataSet->GetSourceName())
            hasSource = true;
    CZoPowerFunc* f = dataSet->CreateInputPowerFunc(name, CHSEAGeneralData::kInputPower);
    if (!f)
        return false;
    RevoContext().NotifyElementAdded(kBaseIndex, f);
    if (created || !hasSource)
        dataSet->SetSourceName(name);
    FillSubsystemList();
    return true;
}

CMElement* CDlg1WInputPowerData::GetFunction(int row) const
{
    C1WInputPowerData* set = GetChosen();
    if (!set || row < 0 || row >= int(m_rows.size()))
        return nullptr;
    // Rows hold names, not function pointers, so the function is looked up afresh and a row whose
    // function has gone gives null.
    const QString& name = m_rows[size_t(row)].subsystem;
    for (CMElement* child : set->GetChildren()) {
        auto* f = dynamic_cast<CZoPowerFunc*>(child);
        if (f && f->GetID() == ElementType::InputPowerFunc && f->GetSubsystem() == name)
            return f;
    }
    return nullptr;
}

bool CDlg1WInputPowerData::DeleteFunction(int row)
{
    CMElement* f = GetFunction(row);
    if (!f)
        return false;
    RevoContext().NotifyElementRemoving(kBaseIndex, f);
    f->GetParent()->DeleteChild(f, true);
    FillSubsystemList();
    return true;
}

bool CDlg1WInputPowerData::StoreSource()
{
    C1WInputPowerData* set = GetChosen();
    if (!set)
        return true;
    // The variable checked keeps the last ticked row and is used only when count is 1: no tick or
    // two ticks show the message, return false and leave the source name as it was.
    int checked = -1;
    int count = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].checked) {
            checked = int(i);
            ++count;
        }
    }
    if (count != 1) {
        RevoContext().UserInteraction().ShowMessage(RevoModifyText(RevoModifyStr::MsgOneSourceNeeded),
                                                    UI::kOk | UI::kIconWarning);
        return false;
    }
    set->SetSourceName(m_rows[size_t(checked)].subsystem);
    return true;
}

bool CDlg1WInputPowerData::OnOK()
{
    // The chosen set stays on screen with its source ticked, so the user sees what was kept.
    return StoreSource();
}

bool CDlg1WInputPowerData::CanClose()
{
    // Closing also stores the ticked source, so a chosen set with no row or several rows ticked
    // keeps the dialog open.
    return !GetChosen() || StoreSource();
}
