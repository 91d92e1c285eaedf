/*
 * Keeps the editable list of one model's systems and passes changes to the project through
 * CProjectManager. SetModel has to be called before Init, which updates the name mapping and fills
 * m_rows. The names come from model 1's list whichever model is shown, while the values come from
 * the shown model's own group, so a row may have no system behind it. Ticks and orders live only
 * in m_rows until Ok, so a refill drops them unless they are put back, as OnSystemAdded does.
 */
#include "shell/CDlgDefSystemComponents.h"

#include "shell/HarloDlgStringIds.h"

#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"

#include <algorithm>

namespace {

// Name lists and system groups number the kinds differently: kind 1 is name list 5 but group 1,
// and any other kind is name list 0 but group 2. The results of the two helpers must not be
// exchanged.
int NameListKind(int kind)
{
    return kind == 1 ? 5 : 0;
}

int GroupKind(int kind)
{
    return kind == 1 ? 1 : 2;
}

/// Leading decimal digits with a sign, as the cell's text is read; negative values count as 0.
int ParseOrder(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // Either sign is consumed, and reading then stops at the first character that is not a digit:
    // "+12a" gives 12 and "-3" gives 0. Text without leading digits also gives 0, which unticks
    // the row.
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    long long v = 0;
    while (i < t.size() && t[i].isDigit() && v < 1000000000)
        v = v * 10 + t[i++].digitValue();
    return negative ? 0 : int(v);
}

} // namespace

void CDlgDefSystemComponents::SetModel(CHarloProject* project, int model, int kind)
{
    m_pProject = project;
    m_nModel = model;
    m_pModel = project ? project->GetModel(model) : nullptr;
    m_nKind = kind == 1 ? 1 : (kind == 2 ? 2 : kind);
}

CHarloSystemGroup* CDlgDefSystemComponents::GetSystemGroup() const
{
    return m_pModel ? m_pModel->GetSystemGroup(GroupKind(m_nKind)) : nullptr;
}

const CZoStringList* CDlgDefSystemComponents::NameList() const
{
    return m_pProject ? m_pProject->GetNameList(NameListKind(m_nKind), 1) : nullptr;
}

QString CDlgDefSystemComponents::GetTitle() const
{
    return QStringLiteral("Define SYSTEM [%1]").arg(m_pModel ? m_pModel->GetName() : QString());
}

void CDlgDefSystemComponents::Init()
{
    CProjectManager(m_pProject).UpdateNameMapping();
    FillSystemList();
}

void CDlgDefSystemComponents::FillSystemList()
{
    m_rows.clear();
    const CZoStringList* names = NameList();
    const CHarloSystemGroup* group = GetSystemGroup();
    for (int i = 0; names && i < names->GetCount(); ++i) {
        Row row;
        row.name = names->GetAt(i);
        const CHarloSystem* system = group ? group->FindSystem(row.name) : nullptr;
        const int value = system && system->GetEnabled() > 0 ? system->GetEnabled() : 0;
        m_rows.push_back(row);
        SetSystemValue(int(m_rows.size()) - 1, value);
    }
}

// Sets both fields together, so that checked is true exactly when value is above 0. Ok relies on
// this, as it writes one or the other depending on the model.
void CDlgDefSystemComponents::SetSystemValue(int row, int value)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[size_t(row)].value = std::max(value, 0);
    m_rows[size_t(row)].checked = value > 0;
}

// Ticking gives 1 whatever order the row had: a row of order 5 that is unticked and ticked again
// holds 1. CheckAll goes through here for each row.
void CDlgDefSystemComponents::SetChecked(int row, bool checked)
{
    SetSystemValue(row, checked ? 1 : 0);
}

void CDlgDefSystemComponents::SetOrderText(int row, const QString& text)
{
    if (!IsDefaultModel())
        return;
    SetSystemValue(row, ParseOrder(text));
}

QString CDlgDefSystemComponents::OrderText(int row) const
{
    if (!IsDefaultModel() || row < 0 || row >= int(m_rows.size()))
        return {};
    const int v = m_rows[size_t(row)].value;
    return v > 0 ? QString::number(v) : QString();
}

bool CDlgDefSystemComponents::HasSystem(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    const CHarloSystemGroup* group = GetSystemGroup();
    return group && group->FindSystem(m_rows[size_t(row)].name);
}

QString CDlgDefSystemComponents::AskDefineText(int row) const
{
    const QString name = row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].name : QString();
    // Both names are put in by one arg call, so a "%2" inside the system's name is not taken for a
    // placeholder.
    return QStringLiteral("SYSTEM \"%1\" has no parts in model \"%2\" yet, so a tick alone cannot stay.\n"
                          "Choose its parts now with Edit SYSTEM?")
        .arg(name, m_pModel ? m_pModel->GetName() : QString());
}

void CDlgDefSystemComponents::CheckAll(bool checked)
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        SetChecked(i, checked);
}

// The system's panels are positions in the parts group list, and the records there hold positions
// in the plate and cavity lists; positions out of range are skipped. Repeats are found by name,
// not position, so a plate and a cavity of the same name appear once.
QStringList CDlgDefSystemComponents::Members(const QString& name) const
{
    QStringList names;
    const CHarloSystemGroup* group = GetSystemGroup();
    const CHarloSystem* system = group ? group->FindSystem(name) : nullptr;
    if (!system || !m_pModel)
        return names;
    const TagPartsGroupList& parts = m_pModel->GetPartsGroupList(m_nKind == 1 ? 1 : 2);
    const TagSubsystemList& plates = m_pModel->GetSubsystemList(1);
    const TagSubsystemList& cavities = m_pModel->GetSubsystemList(2);
    auto add = [&](const TagSubsystemList& list, int i) {
        if (i >= 0 && i < list.GetSize() && !names.contains(list.GetAt(i)->strName))
            names << list.GetAt(i)->strName;
    };
    for (int p : system->GetPanels()) {
        if (p < 0 || p >= parts.GetSize())
            continue;
        const TAG_PARTSGROUP* record = parts.GetAt(p);
        for (int i : record->plates)
            add(plates, i);
        for (int i : record->cavities1)
            add(cavities, i);
        for (int i : record->cavities2)
            add(cavities, i);
    }
    names.sort(); // the members list sorts itself
    return names;
}

bool CDlgDefSystemComponents::Rename(int row, const QString& newName)
{
    if (!IsDefaultModel() || row < 0 || row >= int(m_rows.size()) || newName.isEmpty())
        return false;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (i != row && m_rows[size_t(i)].name == newName) {
            HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgSameSystemName));
            return false;
        }
    }
    // The project is told the old name from the row, so the row may change only afterwards. No
    // refill follows, so ticks waiting for Ok survive a rename.
    CProjectManager(m_pProject).RenameSystem(m_rows[size_t(row)].name, newName, m_nKind);
    m_rows[size_t(row)].name = newName;
    m_bModified = true;
    return true;
}

// The name has to enter the mapping before the refill, because the rows are built from the name
// list. A name not among the old rows keeps the value just read from the model.
void CDlgDefSystemComponents::OnSystemAdded(const QString& fullName)
{
    CProjectManager(m_pProject).AddMappingName(fullName, m_nKind);
    // Rows not yet committed keep their check boxes over the refill.
    std::vector<Row> before = m_rows;
    FillSystemList();
    for (Row& row : m_rows) {
        for (const Row& old : before) {
            if (old.name == row.name)
                row = old;
        }
    }
    m_bModified = true;
}

void CDlgDefSystemComponents::OnSystemEdited(const QString& name)
{
    CHarloSystemGroup* group = GetSystemGroup();
    if (CHarloSystem* system = group ? group->FindSystem(name) : nullptr) {
        system->ResetLevels(-1);
        system->GetPartsGroups().Clear(true);
        system->ClearPartLists();
    }
    m_bModified = true;
}

// Nothing is touched until the question is answered with Yes. The rows are rebuilt afterwards, so
// row indexes held by the caller may no longer fit.
bool CDlgDefSystemComponents::DeleteSystem(int row)
{
    if (!IsDefaultModel() || row < 0 || row >= int(m_rows.size()))
        return false;
    const QString name = m_rows[size_t(row)].name;
    if (HarloUser().AskYesNo(HarloDlgText(HarloDlgStr::AskDeleteSystem, {name})) != IHarloUserInteraction::Answer::Yes)
        return false;
    CProjectManager(m_pProject).RemoveMappingName(name, true, m_nKind);
    FillSystemList();
    m_bModified = true;
    return true;
}

// Import does not ask this itself, so the caller has to do so first.
bool CDlgDefSystemComponents::ConfirmImport() const
{
    return HarloUser().AskOkCancel(HarloDlgText(HarloDlgStr::AskClearSystemEtls)) == IHarloUserInteraction::Answer::Ok;
}

bool CDlgDefSystemComponents::Import(const QString& path)
{
    // A failure returns before the levels, the name lists and m_bModified are touched here.
    if (path.isEmpty() || !CProjectManager(m_pProject).ReadSystemDefFile(m_nModel, m_nKind, path)) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgProcessFailed));
        return false;
    }
    if (m_pModel)
        m_pModel->SetSystemsLevel(m_nKind, true, -1);
    m_bModified = true;
    // The order matters: the old names are cleared, the mapping is updated, and only then does
    // FillSystemList read the name list.
    m_pProject->ClearNameLists(NameListKind(m_nKind));
    CProjectManager(m_pProject).UpdateNameMapping();
    FillSystemList();
    return true;
}

// Works from the project, not from m_rows, so ticks and orders still waiting for Ok are not in the
// file.
bool CDlgDefSystemComponents::Export(const QString& path)
{
    if (path.isEmpty() || !CProjectManager(m_pProject).WriteSystemDefFile(m_nModel, m_nKind, path)) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgProcessFailed));
        return false;
    }
    return true;
}

void CDlgDefSystemComponents::Ok()
{
    CProjectManager manager(m_pProject);
    for (const Row& row : m_rows) {
        if (IsDefaultModel())
            manager.SetSystemEnabledValue(row.name, m_nKind, row.value);
        else
            manager.SetSystemEnabled(row.name, m_nKind, row.checked);
    }
    // Counted only after the loop above has written the flags, so that the new state decides. A
    // missing group counts as having no enabled system and leads to level 40; a single enabled
    // system is enough for the 70 branch.
    const CHarloSystemGroup* group = GetSystemGroup();
    if (m_pModel) {
        if (!group || group->GetEnabledSystemCount() == 0)
            SetProgressLevel(m_pModel, 40);
        else
            RaiseProgressLevel(m_pModel, 70);
    }
    m_bModified = true;
}
