/*
 * Edits the sheet-metal parts of a trim database on duplicates and checks the number and name
 * typed for a part. The duplicates are made once in the constructor, every change is made to them,
 * and Commit swaps them into the database. Cavity and part choices are held as text: the chosen
 * part is found again from its label at each use, so anything that changes a label has to update
 * the choice too. Changes to a part's subsystems first pass a lock test, which also tells the user
 * why they were refused.
 */
#include "modify/CDlgDefinePart.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

#include "element/CZoSubsystemTable.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

namespace {

using UI = IRevoUserInteraction;

int Say(int id, const QStringList& args, unsigned flags)
{
    return RevoContext().UserInteraction().ShowMessage(RevoModifyText(id, args), flags);
}

} // namespace

// --- the part's number and name --------------------------------------------------------------------

CDlgAddPart::CDlgAddPart(const CSheetMetalList& parts, int index)
    : m_parts(parts), m_index(index >= 0 && index < int(parts.size()) ? index : -1)
{
}

QString CDlgAddPart::GetNumberText() const
{
    return IsNew() ? QString() : QString::number(m_parts[size_t(m_index)]->GetPartNo());
}

QString CDlgAddPart::GetNameText() const
{
    return IsNew() ? QString() : m_parts[size_t(m_index)]->GetPartName();
}

// The number is read as a whole number with blanks around it dropped, so " 12 " passes and "12.5"
// stays. Number and name are kept for the caller only when the result is Ok.
CDlgAddPart::EResult CDlgAddPart::Check(const QString& number, const QString& name)
{
    bool ok = false;
    const int no = number.trimmed().toInt(&ok);
    if (!ok) {
        Say(RevoModifyStr::MsgPartNumberNotInteger, {QStringLiteral("Part No.")}, UI::kOk | UI::kIconWarning);
        return EResult::Stay;
    }
    // Only the pair of number and name has to be unique. With a part 1 "Floor" present, a new 1
    // "Dash" or 2 "Floor" is accepted, while a second 1 "Floor" is not.
    for (const auto& part : m_parts) {
        if (part->GetPartNo() != no || part->GetPartName() != name)
            continue;
        // When editing, a match means there is nothing to apply, so the dialog ends as if
        // cancelled and no message is shown.
        if (!IsNew())
            return EResult::Cancel;
        Say(RevoModifyStr::MsgPartExists, {QString::number(no), name}, UI::kOk | UI::kIconWarning);
        return EResult::Stay;
    }
    m_number = no;
    m_name = name;
    return EResult::Ok;
}

// --- the definition dialog ---------------------------------------------------------------------------

CDlgDefinePart::CDlgDefinePart(CHSEAProject* project, int modelIndex) : m_project(project), m_modelIndex(modelIndex)
{
    m_data = project ? project->GetASEAData(true) : nullptr;
    m_model = m_data ? m_data->GetModelData(true) : nullptr;
    m_db = m_data ? m_data->GetTrimDatabase() : nullptr;
    // Without a database both the part list and the cavity list stay empty.
    if (!m_db)
        return;
    // The list owns these duplicates, so the database's own parts are not altered while the dialog
    // is open.
    for (int i = 0; i < m_db->GetSheetMetalCount(); ++i)
        if (const CZoSheetMetal* part = m_db->GetSheetMetal(i))
            m_parts.emplace_back(CGfxUtil::DuplicateObjectAs<CZoSheetMetal>(part));
    if (const CModelSubsystemSet* set = m_model ? m_model->GetSubsystemSet() : nullptr) {
        for (CMElement* cavity : set->GetSubsystemsList(ModelSubsystemKind::Cavity, 0))
            if (!m_cavities.contains(cavity->GetName()))
                m_cavities << cavity->GetName();
    }
}

CDlgDefinePart::~CDlgDefinePart() = default;

QString CDlgDefinePart::Label(const CZoSheetMetal& part)
{
    return QString::number(part.GetPartNo()) + QLatin1Char(' ') + part.GetPartName();
}

int CDlgDefinePart::IndexOfLabel(const QString& label) const
{
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (Label(*m_parts[i]) == label)
            return int(i);
    return -1;
}

// Gives null when no part is chosen or the label no longer matches one. The pointer belongs to
// m_parts and must not be kept past an erase.
CZoSheetMetal* CDlgDefinePart::ChosenPart() const
{
    const int i = IndexOfLabel(m_partLabel);
    return i >= 0 ? m_parts[size_t(i)].get() : nullptr;
}

// Not a silent query: a locked panel also brings up a message. Callers test it after their other
// conditions, so the user sees it only when the lock is what stops the action. A subsystem without
// a trim set counts as unlocked.
bool CDlgDefinePart::IsPanelLocked(const QString& subsystem) const
{
    const CZoTrimMapSet* set = m_db ? m_db->GetTrimSet(subsystem) : nullptr;
    if (!set || !set->IsLocked())
        return false;
    Say(RevoModifyStr::MsgPartPanelLocked, {subsystem}, UI::kOk | UI::kIconWarning);
    return true;
}

void CDlgDefinePart::ChooseCavity(const QString& cavity)
{
    m_cavity = cavity;
    m_partLabel.clear();
}

QStringList CDlgDefinePart::GetPartLabels() const
{
    QStringList labels;
    if (m_cavity.isEmpty())
        return labels;
    for (const auto& part : m_parts)
        if (part->GetSurfaceCavityList().contains(m_cavity))
            labels << Label(*part);
    return labels;
}

void CDlgDefinePart::ChoosePart(const QString& label)
{
    m_partLabel = label;
}

QStringList CDlgDefinePart::GetSubsystems() const
{
    QStringList out;
    const CZoSheetMetal* part = ChosenPart();
    const CZoVecFunc* faces = m_data && !m_cavity.isEmpty() ? m_data->FindCavityFunc(m_cavity) : nullptr;
    if (!part || !faces || !part->GetSurfaceCavityList().contains(m_cavity))
        return out;
    // Walking the cavity function instead of the part's own list gives the column order and leaves
    // out subsystems the part holds in other cavities.
    for (int i = 0; i < faces->GetSubsystemCount(); ++i)
        if (part->ContainsSubsystem(faces->GetSubsystem(i)))
            out << faces->GetSubsystem(i);
    return out;
}

QStringList CDlgDefinePart::GetPickerChoices() const
{
    QStringList out;
    if (!m_data || !m_model || m_cavity.isEmpty())
        return out;
    if (const auto table = m_data->GetCavityFaceTable(m_model, m_cavity))
        for (int i = 0; i < table->GetCount(); ++i)
            out << table->GetAt(i);
    return out;
}

QStringList CDlgDefinePart::GetPickerMarked() const
{
    QStringList out;
    const CZoSheetMetal* chosen = ChosenPart();
    for (const auto& part : m_parts) {
        // Parts that do not face the chosen cavity are passed over, as is the chosen part itself,
        // whose subsystems are not marked on its own account.
        if (part.get() == chosen || !part->GetSurfaceCavityList().contains(m_cavity))
            continue;
        for (const QString& s : part->GetPlateList())
            if (!out.contains(s))
                out << s;
    }
    return out;
}

void CDlgDefinePart::AddPart(int number, const QString& name)
{
    auto part = std::make_unique<CZoSheetMetal>();
    part->SetPartNo(number);
    part->SetPartName(name);
    part->SetCavity(m_cavity);
    part->SetSufaceCavityList({m_cavity});
    m_parts.push_back(std::move(part));
    m_modified = true;
}

bool CDlgDefinePart::EditPart(const QString& label, int number, const QString& name)
{
    const int i = IndexOfLabel(label);
    if (i < 0)
        return false;
    // Compared before the rename, because the label is built from the number and name about to
    // change. Renaming the chosen "1 Floor" to 2 "Dash" moves the choice to "2 Dash"; with the old
    // label kept, no part would be found.
    const bool chosen = m_partLabel == label;
    m_parts[size_t(i)]->SetPartNo(number);
    m_parts[size_t(i)]->SetPartName(name);
    if (chosen)
        m_partLabel = Label(*m_parts[size_t(i)]);
    m_modified = true;
    return true;
}

bool CDlgDefinePart::DeletePart(const QString& label)
{
    const int i = IndexOfLabel(label);
    if (i < 0)
        return false;
    // The locks are tested before the question, so the user is not asked to confirm a deletion
    // that would then be refused. The first locked panel ends the search.
    for (const QString& s : m_parts[size_t(i)]->GetPlateList())
        if (IsPanelLocked(s))
            return false;
    if (Say(RevoModifyStr::AskDeletePart, {label}, UI::kOkCancel | UI::kIconWarning) != UI::kIdOk)
        return false;
    m_parts.erase(m_parts.begin() + i);
    if (m_partLabel == label)
        m_partLabel.clear();
    m_modified = true;
    return true;
}

bool CDlgDefinePart::AddPickedSubsystem(const QString& name)
{
    CZoSheetMetal* chosen = ChosenPart();
    // Having ruled out that the chosen part holds the name, the search below can only take it from
    // another part.
    if (!chosen || name.isEmpty() || chosen->ContainsSubsystem(name) || IsPanelLocked(name))
        return false;
    QString loser;
    for (const auto& part : m_parts) {
        if (part->GetPlateList().removeOne(name)) {
            // The label is noted for the message, which is shown after the move is complete. It
            // stays empty when no part held the subsystem, and then nothing is reported.
            loser = Label(*part);
            break;
        }
    }
    chosen->GetPlateList() << name;
    m_modified = true;
    if (!loser.isEmpty())
        Say(RevoModifyStr::MsgPartSubsystemMoved, {name, loser, m_partLabel}, UI::kOk | UI::kIconInformation);
    return true;
}

bool CDlgDefinePart::RemoveSubsystem(const QString& name)
{
    CZoSheetMetal* chosen = ChosenPart();
    if (!chosen || !chosen->ContainsSubsystem(name) || IsPanelLocked(name))
        return false;
    if (Say(RevoModifyStr::AskRemovePartSubsystem, {name}, UI::kOkCancel | UI::kIconWarning) != UI::kIdOk)
        return false;
    chosen->GetPlateList().removeOne(name);
    m_modified = true;
    return true;
}

bool CDlgDefinePart::Commit()
{
    if (!m_db)
        return false;
    // The old parts go first, then each working part is added as a fresh duplicate, so m_parts
    // still owns its own objects afterwards.
    m_db->DeleteAllSheetMetals();
    for (const auto& part : m_parts)
        m_db->AddSheetMetal(CGfxUtil::DuplicateObjectAs<CZoSheetMetal>(part.get()));
    return true;
}
