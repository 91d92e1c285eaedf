/*
 * Edits the trims on the shells around a chosen cavity, working on an edit session's copy of the
 * trim database. Choosing a cavity builds the shell list, choosing a shell sets m_map to the trim
 * map of the face towards that cavity, and the edits go through m_map. Most edits are repeated on
 * the shell's other face and on both faces of an unlocked symmetric partner, matching trims by row
 * index, so the maps should keep equal trim counts. Changed maps are flagged and m_edited is set,
 * which OK needs outside modal use. OnOK then hands the copy to the session to commit.
 */
#include "modify/CDlgModifyTrim.h"

#include "modify/CDlgTrimCalcOption.h"
#include "modify/RevoModifyStringIds.h"

#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"
#include "trim/CZoTrimDatabase.h"

#include <cmath>

// Static, so a dialog opened later starts with the cavity and shell chosen last, until
// ForgetChoices clears them.
QString CDlgModifyTrim::s_cavity;
QString CDlgModifyTrim::s_shell;

namespace {
using UI = IRevoUserInteraction;

void AreaOver()
{
    RevoContext().UserInteraction().ShowMessage(RevoModifyText(RevoModifyStr::MsgTrimAreaOver), UI::kOk | UI::kIconWarning);
}
} // namespace

CDlgModifyTrim::CDlgModifyTrim(int modelIndex, bool modal)
    : m_session(modelIndex)
    , m_modal(modal)
{
    if (const CHSEAOptions* options = RevoContext().GetActiveOptions())
        m_symmetric = options->m_symmetricCopy != 0;
    // Filling the list also selects the remembered shell again if it faces the remembered cavity.
    if (IsValid() && !s_cavity.isEmpty())
        FillShellList();
}

CDlgModifyTrim::~CDlgModifyTrim() = default;

QString CDlgModifyTrim::RememberedCavity()
{
    return s_cavity;
}

QString CDlgModifyTrim::RememberedShell()
{
    return s_shell;
}

void CDlgModifyTrim::ForgetChoices()
{
    s_cavity.clear();
    s_shell.clear();
}

// --- cavity and shell ------------------------------------------------------------------------------

QStringList CDlgModifyTrim::GetCavities() const
{
    QStringList names;
    const CModelSubsystemSet* set = m_session.GetModelData() ? m_session.GetModelData()->GetSubsystemSet() : nullptr;
    if (set)
        for (CMElement* e : set->GetSubsystemsList(ModelSubsystemKind::Cavity, 0))
            names << e->GetName();
    return names;
}

// Gives null as well when the name belongs to a subsystem that is not a shell.
const CModelShell* CDlgModifyTrim::Shell(const QString& name) const
{
    CModelData* model = m_session.GetModelData();
    return model ? dynamic_cast<const CModelShell*>(model->GetSubsystem(name, 1, 0)) : nullptr;
}

void CDlgModifyTrim::SelectCavity(const QString& cavity)
{
    s_cavity = cavity;
    FillShellList();
}

void CDlgModifyTrim::FillShellList()
{
    m_shells.clear();
    // m_map points into the working database, so it is dropped before the early return and looked
    // up anew by SelectShell at the end.
    m_map = nullptr;
    CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    if (!work || s_cavity.isEmpty())
        return;
    for (int i = 0; i < work->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = work->GetTrimSet(i);
        const int face = set->GetFace(s_cavity);
        // A shell is listed only if one of its faces lies on the chosen cavity and the geometry
        // model knows it as a shell.
        const CModelShell* shell = face >= 0 ? Shell(set->GetName()) : nullptr;
        if (!shell)
            continue;
        ShellRow row;
        row.name = set->GetName();
        // The lock mark wins over the modified mark, and the latter looks only at the face towards
        // the chosen cavity.
        row.mark = set->IsLocked() ? QStringLiteral("L") : set->IsModified(face) ? QStringLiteral("*") : QString();
        row.area = shell->GetArea();
        m_shells.push_back(row);
    }
    SelectShell(s_shell);
}

// A name that is not in the list leaves m_map null but keeps s_shell, so the remembered shell can
// come back when a cavity it faces is chosen.
void CDlgModifyTrim::SelectShell(const QString& shell)
{
    m_map = nullptr;
    for (const ShellRow& row : m_shells)
        if (row.name == shell) {
            s_shell = shell;
            m_map = FaceMap(shell);
            return;
        }
}

QString CDlgModifyTrim::GetShell() const
{
    // s_shell may still name a shell that does not face this cavity; m_map tells whether it is
    // really selected.
    return m_map ? s_shell : QString();
}

// Looks for the chosen cavity first and for its mirror image second; -1 means that the set faces
// neither.
int CDlgModifyTrim::FaceOf(const CZoTrimMapSet* set) const
{
    if (!set)
        return -1;
    const int face = set->GetFace(s_cavity);
    if (face >= 0)
        return face;
    // A symmetric shell faces the symmetric cavity: its face there is the one an edit repeats on.
    QString cavity = s_cavity;
    return CGfxUtil::GetSymmetricSubsystem(cavity) ? set->GetFace(cavity) : -1;
}

CZoTrimMap* CDlgModifyTrim::FaceMap(const QString& shell) const
{
    CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    CZoTrimMapSet* set = work ? work->GetTrimSet(shell) : nullptr;
    return set ? set->GetTrimMap(FaceOf(set)) : nullptr;
}

// Face 0 leads to map 1 and face 1 to map 0. A missing set gives face -1 and so null, without the
// set being used.
CZoTrimMap* CDlgModifyTrim::OtherFaceMap(const QString& shell) const
{
    CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    CZoTrimMapSet* set = work ? work->GetTrimSet(shell) : nullptr;
    const int face = FaceOf(set);
    return face == 0 ? set->GetTrimMap(1) : face == 1 ? set->GetTrimMap(0) : nullptr;
}

// An empty name is the single answer for no symmetric copy, no mirrored shell, a shell mirroring
// onto itself, a partner without a set and a locked partner.
QString CDlgModifyTrim::EditablePartner(const QString& shell) const
{
    if (!m_symmetric)
        return QString();
    QString partner = shell;
    if (!CGfxUtil::GetSymmetricSubsystem(partner) || partner == shell)
        return QString();
    CZoTrimMapSet* set = m_session.GetWorkingDatabase()->GetTrimSet(partner);
    // A locked partner keeps its trims: the edit applies to the chosen shell only.
    return set && !set->IsLocked() ? partner : QString();
}

CZoTrimMapSet* CDlgModifyTrim::GetCurrentSet() const
{
    return m_map ? dynamic_cast<CZoTrimMapSet*>(m_map->GetParent()) : nullptr;
}

bool CDlgModifyTrim::CanEdit() const
{
    CZoTrimMapSet* set = GetCurrentSet();
    return set && !set->IsLocked();
}

// Zero stands for no selected shell or no geometry for it; SetAppliedArea tests for it before
// dividing.
double CDlgModifyTrim::GetShellArea() const
{
    const CModelShell* shell = m_map ? Shell(s_shell) : nullptr;
    return shell ? shell->GetArea() : 0.0;
}

std::vector<CDlgModifyTrim::TrimRow> CDlgModifyTrim::GetTrimRows() const
{
    std::vector<TrimRow> rows;
    if (!CanEdit() || !Shell(s_shell))
        return rows;
    const double area = GetShellArea();
    for (int i = 0; i < m_map->GetTrimCount(); ++i) {
        const CZoTrim* trim = m_map->GetTrim(i);
        TrimRow row;
        // The applied area is a fraction of the shell: 0.25 on a shell of 8 m^2 shows as 25 % and
        // 2 m^2.
        row.areaPercent = trim->GetAppliedArea() * 100.0;
        row.areaM2 = trim->GetAppliedArea() * area;
        row.thicknessMm = trim->GetThickness() * 1000.0;
        const auto& damping = trim->GetBaseLayers();
        // Base layer 0 is the plate itself, so the damping thickness is summed from layer 1 on.
        for (size_t k = 1; k < damping.size(); ++k)
            row.dampingMm += damping[k]->m_dThickness * 1000.0;
        rows.push_back(row);
    }
    return rows;
}

void CDlgModifyTrim::GetFaceValues(double& spaceMm, double& spaceValue, double& excludePercent) const
{
    // Zeroed first, so the caller gets defined values for a locked shell or none.
    spaceMm = spaceValue = excludePercent = 0.0;
    if (!CanEdit())
        return;
    double thickness = 0.0;
    m_map->GetSpace(thickness, spaceValue);
    spaceMm = thickness * 1000.0;
    excludePercent = GetCurrentSet()->GetExcludeTrimArea() * 100.0;
}

bool CDlgModifyTrim::ShowOtherFace()
{
    CZoTrimMap* other = m_map ? OtherFaceMap(s_shell) : nullptr;
    if (!other || other->GetCavity().isEmpty())
        return false;
    SelectCavity(other->GetCavity());
    // SelectCavity rebuilds the list and selects the same shell again, now from its opposite side.
    // The comparison confirms that the selection landed on that face.
    return m_map == other;
}

// --- edits -----------------------------------------------------------------------------------------------

bool CDlgModifyTrim::AddStep(CZoTrimMap* map, double area)
{
    // Shares are fractions that may add up to 1: 0.7 in use plus 0.4 is refused before a trim is
    // created. A step added with area 0 is refused only if the total is already above 1.
    if (map->GetTotalTrimArea() + area > 1.0) {
        AreaOver();
        return false;
    }
    auto* set = dynamic_cast<CZoTrimMapSet*>(map->GetParent());
    auto* trim = new CZoTrim;
    map->AddTrim(trim);
    const int last = map->GetTrimCount() - 1;
    map->SetAppliedArea(last, area);
    if (m_session.GetModelData() && set)
        map->SetBasePlateProps(last, *m_session.GetModelData(), set->GetName());
    // A further step begins as a copy of the one before it; the first has none and keeps the plate
    // properties set above.
    if (last > 0)
        *trim = *map->GetTrim(last - 1);
    // Follows the assignment, so the set's function has the last word over what was copied from
    // the previous step.
    trim->CopyFunc(set ? set->GetEp() : nullptr);
    map->SetModifiedFlag(1);
    return true;
}

bool CDlgModifyTrim::AddTrim()
{
    if (!m_map || !CTrimEditSession::CheckEditable(GetCurrentSet()))
        return false;
    if (!AddStep(m_map, 0.0))
        return false;
    // Brings the other face up to the same count, since rows are matched by index: 2 trims against
    // 3 adds one. The break is needed because a refused step leaves the count unchanged and the
    // loop would not end.
    if (CZoTrimMap* other = OtherFaceMap(s_shell))
        while (other->GetTrimCount() < m_map->GetTrimCount())
            if (!AddStep(other, 0.0))
                break;
    const QString partner = EditablePartner(s_shell);
    if (CZoTrimMap* face = partner.isEmpty() ? nullptr : FaceMap(partner)) {
        // The partner's other face is extended only if the partner's own face took the step.
        if (AddStep(face, 0.0))
            if (CZoTrimMap* other = OtherFaceMap(partner))
                while (other->GetTrimCount() < face->GetTrimCount())
                    if (!AddStep(other, 0.0))
                        break;
    }
    m_edited = true;
    return true;
}

bool CDlgModifyTrim::DeleteTrim(int row)
{
    if (!m_map || !CTrimEditSession::CheckEditable(GetCurrentSet()))
        return false;
    if (row < 0 || row >= m_map->GetTrimCount())
        return false;
    m_map->DeleteTrim(row);
    m_map->SetModifiedFlag(1);
    // The return value decides the flag, so a map that did not delete a trim at this row is not
    // marked as modified.
    if (CZoTrimMap* other = OtherFaceMap(s_shell); other && other->DeleteTrim(row))
        other->SetModifiedFlag(1);
    const QString partner = EditablePartner(s_shell);
    if (!partner.isEmpty())
        for (CZoTrimMap* map : {FaceMap(partner), OtherFaceMap(partner)})
            if (map && map->DeleteTrim(row))
                map->SetModifiedFlag(1);
    m_edited = true;
    return true;
}

// Copies row by row up to the shorter of the two maps. The areas go directly into the trims, not
// through the map's own SetAppliedArea, so intermediate totals do not matter: 0.5/0.5 becoming
// 0.8/0.2 passes through 1.3.
void CDlgModifyTrim::CopyAreas(const CZoTrimMap* from, CZoTrimMap* to) const
{
    if (!from || !to)
        return;
    for (int i = 0; i < from->GetTrimCount() && i < to->GetTrimCount(); ++i)
        to->GetTrim(i)->SetAppliedArea(from->GetTrim(i)->GetAppliedArea());
    to->SetModifiedFlag(1);
}

bool CDlgModifyTrim::SetAppliedArea(int row, int column, const QString& text)
{
    if (!m_map || !CTrimEditSession::CheckEditable(GetCurrentSet()))
        return false;
    if (row < 0 || row >= m_map->GetTrimCount() || (column != 1 && column != 2))
        return false;
    const QString field = column == 1 ? QStringLiteral("Area(%)") : QStringLiteral("Area(m^2)");
    double value = 0.0;
    if (!CTrimEditSession::ReadNumber(text, field, CTrimEditSession::ENumber::NotNegative, value))
        return false;
    double area = 0.0;
    if (column == 1) {
        area = value * 0.01;
    } else {
        const double shellArea = GetShellArea();
        if (shellArea <= 0.0)
            return false;
        // 2 m^2 typed for a shell of 8 m^2 becomes 0.25, the same share as 25 typed in the percent
        // column.
        area = value / shellArea;
    }
    // Nothing has been flagged or mirrored yet, so a refusal leaves the other maps as they were.
    if (!m_map->SetAppliedArea(row, area)) {
        AreaOver();
        return false;
    }
    m_map->SetModifiedFlag(1);
    CopyAreas(m_map, OtherFaceMap(s_shell));
    const QString partner = EditablePartner(s_shell);
    if (CZoTrimMap* face = partner.isEmpty() ? nullptr : FaceMap(partner)) {
        // The partner may refuse the share without a message. Its other face is still aligned with
        // whatever areas the partner then has.
        if (face->SetAppliedArea(row, area))
            face->SetModifiedFlag(1);
        CopyAreas(face, OtherFaceMap(partner));
    }
    m_edited = true;
    return true;
}

bool CDlgModifyTrim::SetSpace(const QString& thicknessMm, const QString& value)
{
    if (!m_map || !CTrimEditSession::CheckEditable(GetCurrentSet()))
        return false;
    double mm = 0.0;
    double second = 0.0;
    if (!CTrimEditSession::ReadNumber(thicknessMm, QStringLiteral("Space thickness (mm)"),
                                      CTrimEditSession::ENumber::NotNegative, mm)
        || !CTrimEditSession::ReadNumber(value, QStringLiteral("Space value"), CTrimEditSession::ENumber::NotNegative,
                                         second))
        return false;
    double oldThickness = 0.0;
    double oldSecond = 0.0;
    m_map->GetSpace(oldThickness, oldSecond);
    // Unchanged values return false without a message and do not count as an edit.
    if (oldThickness == mm * 0.001 && oldSecond == second)
        return false;
    if (!m_map->SetSpace(mm * 0.001, second)) {
        AreaOver();
        return false;
    }
    m_map->SetModifiedFlag(1);
    QList<CZoTrimMap*> others{OtherFaceMap(s_shell)};
    const QString partner = EditablePartner(s_shell);
    if (!partner.isEmpty())
        others << FaceMap(partner) << OtherFaceMap(partner);
    // The list may hold null for a face that was not found, and a refusal by one of these maps is
    // silent.
    for (CZoTrimMap* map : others)
        if (map && map->SetSpace(mm * 0.001, second))
            map->SetModifiedFlag(1);
    m_edited = true;
    return true;
}

bool CDlgModifyTrim::SetExcludedShare(const QString& percent)
{
    if (!m_map || !CTrimEditSession::CheckEditable(GetCurrentSet()))
        return false;
    double value = 0.0;
    if (!CTrimEditSession::ReadNumber(percent, QStringLiteral("Excluded area (%)"),
                                      CTrimEditSession::ENumber::NotNegative, value))
        return false;
    const double share = value * 0.01;
    CZoTrimMapSet* set = GetCurrentSet();
    // Differences below 0.001 are ignored: with 10 % stored, typing 10.05 is a step of 0.0005 and
    // does nothing, while 10.2 is a step of 0.002 and is applied.
    if (std::fabs(share - set->GetExcludeTrimArea()) < 0.001)
        return false;
    if (!set->SetExcludeTrimArea(share)) {
        RevoContext().UserInteraction().ShowMessage(
            RevoModifyText(RevoModifyStr::MsgValueOutOfRange, {QStringLiteral("Excluded area (%)"), "0", "100"}),
            UI::kOk | UI::kIconWarning);
        return false;
    }
    // The excluded share is held by the set and not by one map, so both faces are marked.
    set->SetModifiedFlag(0, 1);
    set->SetModifiedFlag(1, 1);
    const QString partner = EditablePartner(s_shell);
    if (CZoTrimMapSet* other = partner.isEmpty() ? nullptr : m_session.GetWorkingDatabase()->GetTrimSet(partner))
        if (other->SetExcludeTrimArea(share)) {
            other->SetModifiedFlag(0, 1);
            other->SetModifiedFlag(1, 1);
        }
    m_edited = true;
    FillShellList();
    return true;
}

bool CDlgModifyTrim::RestoreShell()
{
    CZoTrimMapSet* set = GetCurrentSet();
    if (!set || set->GetName().isEmpty() || !CTrimEditSession::CheckEditable(set))
        return false;
    const QString shell = s_shell;
    bool restored = m_session.RestoreSet(shell);
    const QString partner = EditablePartner(shell);
    // The call stands before the || so that the partner is restored even when the first restore
    // already succeeded.
    if (!partner.isEmpty())
        restored = m_session.RestoreSet(partner) || restored;
    // OK stays enabled while other shells still differ from the model.
    m_edited = m_session.HasChanges();
    // Looks m_map up again after the restore instead of relying on the pointer from before it, and
    // refreshes the marks.
    FillShellList();
    return restored;
}

// The trims returned still belong to their maps. A caller that changes them has to report it
// through TrimEdited, because nothing is flagged here.
CDlgModifyTrim::TrimTargets CDlgModifyTrim::GetTrimTargets(int row) const
{
    TrimTargets t;
    if (!CanEdit() || row < 0 || row >= m_map->GetTrimCount())
        return t;
    t.trim = m_map->GetTrim(row);
    if (CZoTrimMap* other = OtherFaceMap(s_shell))
        t.otherFace = other->GetTrim(row);
    const QString partner = EditablePartner(s_shell);
    if (!partner.isEmpty()) {
        if (CZoTrimMap* face = FaceMap(partner))
            t.partner = face->GetTrim(row);
        if (CZoTrimMap* other = OtherFaceMap(partner))
            t.partnerOtherFace = other->GetTrim(row);
    }
    return t;
}

void CDlgModifyTrim::TrimEdited(int row, bool bothFaces)
{
    if (!CanEdit() || row < 0 || row >= m_map->GetTrimCount())
        return;
    // The maps follow the targets of GetTrimTargets: the chosen face and the partner's face, and
    // with bothFaces their opposite faces too.
    QList<CZoTrimMap*> maps{m_map};
    const QString partner = EditablePartner(s_shell);
    if (!partner.isEmpty())
        maps << FaceMap(partner);
    if (bothFaces) {
        maps << OtherFaceMap(s_shell);
        if (!partner.isEmpty())
            maps << OtherFaceMap(partner);
    }
    for (CZoTrimMap* map : maps)
        if (map)
            map->SetModifiedFlag(1);
    m_edited = true;
    FillShellList();
}

void CDlgModifyTrim::NoteEdited()
{
    m_edited = true;
    FillShellList();
}

void CDlgModifyTrim::FillCalcOptions(CDlgTrimCalcOption& options) const
{
    const CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    if (!work)
        return;
    options.m_maxFieldAngle = int(work->GetMaxFieldAngle());
    options.m_fieldAngleRes = work->GetFieldAngleRes();
    options.m_calcMethod = work->GetTrimCalcMethod();
    options.m_ilUnpeak = work->DoILUnpeak();
    options.m_modifiedStiffness = work->IsModifiedStiffnessEnabled();
    options.m_initCavityIDlf = work->GetInitCavityIDlf();
    options.m_factor = work->GetCalcFactor();
    // A negative m_buildMode means that no choice is pending in this dialog, so the mode now in
    // force is shown.
    options.m_hybridRebuildChoice = m_buildMode >= 0 ? m_buildMode : RevoContext().GetHybridBuildMode();
}

void CDlgModifyTrim::ApplyCalcOptions(const CDlgTrimCalcOption& options)
{
    CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    if (!work)
        return;
    work->SetMaxFieldAngle(options.m_maxFieldAngle);
    work->SetFieldAngleRes(options.m_fieldAngleRes);
    work->SetTrimCalcMethod(options.m_calcMethod);
    work->DoILUnpeak(options.m_ilUnpeak);
    work->DoTDist(options.m_ilUnpeak);
    // The document takes the rebuild choice with the commit: Cancel leaves it as it was.
    m_buildMode = options.m_hybridRebuildChoice;
    // Called on the whole database because these options are not tied to one shell; the list is
    // refilled below to show the marks.
    work->ResetModifiedFlag(1);
    m_edited = true;
    FillShellList();
}

// --- OK ------------------------------------------------------------------------------------------------------

bool CDlgModifyTrim::IsOkEnabled() const
{
    // A modal dialog can be confirmed without an edit. Otherwise an edit must have been made and
    // the copy must still differ from the model, so values changed and then put back do not enable
    // OK.
    return IsValid() && (m_modal || (m_edited && m_session.HasChanges()));
}

bool CDlgModifyTrim::OnOK()
{
    if (!IsValid())
        return false;
    if (m_modal)
        return m_session.CommitDatabaseOnly();
    if (!IsOkEnabled())
        return false;
    // Set before the commit, so the chosen mode is already in force while the commit runs.
    if (m_buildMode >= 0)
        RevoContext().SetHybridBuildMode(m_buildMode);
    return m_session.Commit();
}
