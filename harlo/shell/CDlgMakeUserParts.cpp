/*
 * Turns ticks in check lists into the plate and cavity indexes of one SYSTEM and hands them to
 * CProjectManager to store. SetModel must come before Init, which fills the lists; ticking a
 * cavity (acoustic) or an input (structural) then rebuilds the panel list. Panels come from the
 * model's cavity faces in the acoustic case and from the model program's answer in the structural
 * one. In edit mode the stored record decides the first ticks, and OK stays disabled until
 * something is changed.
 */
#include "shell/CDlgMakeUserParts.h"

#include "shell/HarloDlgStringIds.h"

#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/IHarloUserInteraction.h"

namespace {

/// The store's side code: "Left" 0, "Right" 1, "Center" 2.
int SideCode(int side)
{
    // The dialog counts from the centre, the store from the left: side 1 gives 0, side 2 gives 1,
    // anything else 2.
    return side == 1 ? 0 : (side == 2 ? 1 : 2);
}

QString FullName(const QString& name, int side)
{
    // "Roof" becomes "Roof-L" for side 1 and "Roof-R" for side 2; a centre name gets no suffix.
    return side == 1 ? name + QStringLiteral("-L") : (side == 2 ? name + QStringLiteral("-R") : name);
}

// Gives the model indexes of the ticked items, not their row numbers, as the two differ once a
// list leaves entries out.
CZoArray<int> Checked(const std::vector<CDlgMakeUserParts::Item>& items)
{
    CZoArray<int> out;
    for (const auto& item : items) {
        if (item.checked)
            out.Add(item.index);
    }
    return out;
}

} // namespace

// The mode is settled here by the name given; a name typed later does not turn new mode into edit
// mode.
CDlgMakeUserParts::CDlgMakeUserParts(int kind, const QString& name)
    : m_name(name), m_nKind(kind == 1 ? 1 : 2), m_bEdit(!name.isEmpty())
{
}

void CDlgMakeUserParts::SetModel(CHarloModelData* model)
{
    m_pModel = model;
    m_pGroup = model ? model->GetSystemGroup(m_nKind) : nullptr;
}

QString CDlgMakeUserParts::GetTitle() const
{
    if (m_bEdit)
        return HarloDlgText(HarloDlgStr::TitleEditComponents);
    return IsStructural() ? QStringLiteral("Add a New Structural SYSTEM") : QStringLiteral("Add a New Acoustic SYSTEM");
}

// Looks the record up afresh by the current m_name on each call, so no pointer into the
// parts-group list is kept between calls.
TAG_PARTSGROUP* CDlgMakeUserParts::Record() const
{
    // A new SYSTEM has no record yet, whatever name is typed.
    if (!m_pModel || !m_bEdit || m_name.isEmpty())
        return nullptr;
    const int i = m_pModel->FindPartsGroupByName(m_name, m_nKind == 1 ? 1 : 2);
    return i < 0 ? nullptr : m_pModel->GetPartsGroupList(m_nKind == 1 ? 1 : 2).GetAt(i);
}

void CDlgMakeUserParts::Init()
{
    if (!m_pModel)
        return;
    const int list = m_nKind == 1 ? 1 : 2;
    // Counts up from 1 to the first number whose text is not in use: with SYSTEM01 and SYSTEM02
    // taken it returns 3.
    auto freeNumber = [&](const char* format, bool byName) {
        for (int a = 1;; ++a) {
            const QString text = QString::asprintf(format, a);
            if ((byName ? m_pModel->FindPartsGroupByName(text, list) : m_pModel->FindPartsGroupByNumber(text, list)) < 0)
                return a;
        }
    };
    if (!m_bEdit) {
        const int a = freeNumber("SYSTEM%02d", true);
        m_name = QString::asprintf("SYSTEM%02d", a);
        // The number follows the one found for the name, so SYSTEM03 is proposed with #UP03.
        m_number = QString::asprintf("#UP%02d", a);
    } else if (const TAG_PARTSGROUP* record = Record()) {
        m_number = record->strNumber; // the record keeps its number
    } else {
        // An existing SYSTEM without a record gets the first free number instead.
        m_number = QString::asprintf("#UP%02d", freeNumber("#UP%02d", false));
    }
    // Looked up only after the name is settled. It is null in new mode, so cavities and inputs
    // start unticked.
    const TAG_PARTSGROUP* record = Record();
    const TagSubsystemList& cavities = m_pModel->GetSubsystemList(2);
    const TagSubsystemList& plates = m_pModel->GetSubsystemList(1);
    m_cavities.clear();
    for (int i = 0; i < cavities.GetSize(); ++i)
        m_cavities.push_back({cavities.GetAt(i)->strName, i, record && record->cavities1.Find(i) >= 0});
    // The panels are worked out from the cavity ticks, so the cavities had to be filled first.
    if (!IsStructural()) {
        RelatedPanelsAc();
        return;
    }
    m_inputs.clear();
    for (int i = 0; i < plates.GetSize(); ++i) {
        if (plates.GetAt(i)->nInput == 1)
            m_inputs.push_back({plates.GetAt(i)->strName, i, record && record->plates.Find(i) >= 0});
    }
    RelatedPanelsSt();
}

// Takes each pair of ticked cavities and collects the faces between them, whichever way round a
// face names its two. Ticked cavities 2, 5 and 7 give the pairs 2-5, 2-7 and 5-7. The list is
// built anew, so panel ticks set by hand are replaced.
void CDlgMakeUserParts::RelatedPanelsAc()
{
    const CZoArray<int> chosen = Checked(m_cavities);
    CZoArray<int> faces;
    const TagCavityFaceList& list = m_pModel->GetCavityFaceList();
    for (int i = 0; i < chosen.GetSize(); ++i) {
        for (int j = i + 1; j < chosen.GetSize(); ++j) {
            for (int f = 0; f < list.GetSize(); ++f) {
                const TAG_CAVITYFACE* face = list.GetAt(f);
                if ((face->nCavity1 == chosen[i] && face->nCavity2 == chosen[j])
                    || (face->nCavity1 == chosen[j] && face->nCavity2 == chosen[i]))
                    faces.Add(face->nFaceIndex);
            }
        }
    }
    const TAG_PARTSGROUP* record = Record();
    const TagSubsystemList& plates = m_pModel->GetSubsystemList(1);
    m_panels.clear();
    for (int index : faces) {
        // A face index outside the plate list keeps its row, with an empty name.
        const QString name = index >= 0 && index < plates.GetSize() ? plates.GetAt(index)->strName : QString();
        // Without a record every panel starts ticked; with one, only the plates it holds.
        m_panels.push_back({name, index, !record || record->plates.Find(index) >= 0});
    }
}

// Asks the model program which non-input plates connect to the ticked inputs. With no input ticked
// it asks nothing and the panel list becomes empty.
void CDlgMakeUserParts::RelatedPanelsSt()
{
    QStringList inputs, candidates;
    std::vector<int> indexes;
    for (const Item& item : m_inputs) {
        if (item.checked)
            inputs << item.name;
    }
    const TagSubsystemList& plates = m_pModel->GetSubsystemList(1);
    for (int i = 0; i < plates.GetSize(); ++i) {
        if (plates.GetAt(i)->nInput == 0) {
            candidates << plates.GetAt(i)->strName;
            // Keeps the plate index beside each candidate: if plate 1 of 0, 1, 2 is an input, the
            // candidates are plates 0 and 2, and related[1] speaks of plate 2.
            indexes.push_back(i);
        }
    }
    std::vector<bool> related(size_t(candidates.size()), false);
    if (!inputs.isEmpty()) {
        if (!m_query || !m_query(inputs, candidates, related))
            return; // the panel list stays as it was
    }
    const TAG_PARTSGROUP* record = Record();
    m_panels.clear();
    // Also bounded by related, as the query gets that vector by reference and may resize it.
    for (size_t k = 0; k < indexes.size() && k < related.size(); ++k) {
        if (related[k])
            m_panels.push_back({candidates[int(k)], indexes[k], !record || record->plates.Find(indexes[k]) >= 0});
    }
}

void CDlgMakeUserParts::SetCavityChecked(int row, bool checked)
{
    if (row < 0 || row >= int(m_cavities.size()))
        return;
    m_cavities[size_t(row)].checked = checked;
    // Structural panels depend on the inputs, so cavity ticks leave them alone.
    if (!IsStructural())
        RelatedPanelsAc();
    Changed();
}

void CDlgMakeUserParts::SetPanelChecked(int row, bool checked)
{
    if (row < 0 || row >= int(m_panels.size()))
        return;
    m_panels[size_t(row)].checked = checked;
    Changed();
}

void CDlgMakeUserParts::SetInputChecked(int row, bool checked)
{
    // Init fills the inputs for a structural SYSTEM only, so in the acoustic dialog any row ends
    // here.
    if (row < 0 || row >= int(m_inputs.size()))
        return;
    m_inputs[size_t(row)].checked = checked;
    RelatedPanelsSt();
    Changed();
}

void CDlgMakeUserParts::CheckAllPanels(bool checked)
{
    for (Item& item : m_panels)
        item.checked = checked;
    Changed();
}

void CDlgMakeUserParts::CheckAllCavities(bool checked)
{
    for (Item& item : m_cavities)
        item.checked = checked;
    if (!IsStructural())
        RelatedPanelsAc();
    Changed();
}

bool CDlgMakeUserParts::Ok()
{
    if (m_bEdit
        && HarloUser().AskOkCancel(HarloDlgText(HarloDlgStr::AskClearSystemEtls)) != IHarloUserInteraction::Answer::Ok)
        return false;
    return Apply();
}

// Makes all its checks before AddPartEntry, so a refusal leaves the model as it was and the dialog
// can go on.
bool CDlgMakeUserParts::Apply()
{
    if (!m_pModel || !m_pGroup)
        return false;
    CZoArray<int> plates;
    const CZoArray<int> cavities = Checked(m_cavities);
    if (IsStructural()) {
        // The inputs go first and the panels are appended below: input 4 with panels 7 and 9 is
        // stored as plates 4, 7, 9. Cavities are optional here.
        plates = Checked(m_inputs);
        if (plates.IsEmpty()) {
            HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgSelectInputs));
            return false;
        }
    } else if (cavities.GetSize() < 2) {
        // A panel lies between two cavities, so fewer than two cannot define an acoustic SYSTEM.
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgSelectCavities));
        return false;
    }
    const CZoArray<int> panels = Checked(m_panels);
    if (panels.IsEmpty()) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgSelectPanels));
        return false;
    }
    for (int p : panels)
        plates.Add(p);
    const QString name = m_name.trimmed();
    if (name.isEmpty())
        return false;
    // A new SYSTEM never takes over another one's SYSTEM or parts-group record (a left or right
    // SYSTEM whose base name is a centre SYSTEM's included).
    // The store looks the record up by the name as typed, so a side SYSTEM must not bear a base
    // name that another record or SYSTEM already has either.
    const int list = m_nKind == 1 ? 1 : 2;
    auto taken = [&](const QString& n) { return m_pGroup->FindSystem(n) || m_pModel->FindPartsGroupByName(n, list) >= 0; };
    // Edit mode skips this test, since its own name is bound to be found.
    if (!m_bEdit && (taken(FullName(name, m_side)) || taken(name))) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgSameSystemName));
        return false;
    }
    // In edit mode m_name is already the full name, so the centre code 2 is passed and m_side
    // plays no part.
    CHarloSystem* system = CProjectManager::AddPartEntry(m_pGroup, m_pModel->GetPartsGroupList(m_nKind == 1 ? 1 : 2),
                                                         m_number, name, m_bEdit ? 2 : SideCode(m_side),
                                                         m_nKind, plates, cavities);
    if (!system)
        return false;
    m_pGroup->SortByName();
    // Takes over the name as stored, which can differ from the typed one by its side suffix.
    m_name = system->GetName();
    return true;
}
