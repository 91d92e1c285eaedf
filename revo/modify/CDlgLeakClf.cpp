/*
 * Narrows the choice from a first cavity over a connected second one to a shell, then edits that
 * shell's leak set in the session's working database. Choosing the second cavity refills the shell
 * list and clears the chosen shell, so the choices have to be made in that order. Adding or
 * changing a leak takes two steps, a Prepare method that fills the properties and ApplyProps that
 * writes them, while a deletion takes effect in the copy at once. Each successful edit sets a flag
 * that OnOK needs, together with a real difference in the session, before it commits.
 */
#include "modify/CDlgLeakClf.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "modify/RevoModifyStringIds.h"

#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/ModelTypes.h"
#include "element/CZoVecFunc.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrimDatabase.h"

#include <memory>

namespace {
// At most six significant digits, with an exponent for very small or large values: 0.00001 becomes
// 1e-05.
QString Number(double v)
{
    return QString::asprintf("%g", v);
}

/// Gives a leak the sizes of the properties; false for a kind the properties do not hold.
bool SetSizes(CZoLeak& leak, const CDlgLeakProps::Values& v)
{
    if (auto* slit = dynamic_cast<CZoSlitLeak*>(&leak))
        return slit->SetParams(v.depth, v.first, v.second, v.resistance);
    // The properties carry a diameter but the leak works with a radius: a typed 0.1 is passed on
    // as 0.05.
    if (auto* circle = dynamic_cast<CZoCircLeak*>(&leak))
        return circle->SetParams(v.depth, v.first * 0.5, v.resistance);
    if (auto* rect = dynamic_cast<CZoRectLeak*>(&leak))
        return rect->SetParams(v.depth, v.first, v.second, v.resistance);
    return false;
}

// Null for a kind outside the three, which ApplyProps takes as a refusal before it touches either
// set.
std::unique_ptr<CZoLeak> MakeLeak(int kind)
{
    switch (kind) {
    case CDlgLeakProps::kSlit: return std::make_unique<CZoSlitLeak>();
    case CDlgLeakProps::kCircle: return std::make_unique<CZoCircLeak>();
    case CDlgLeakProps::kRectangle: return std::make_unique<CZoRectLeak>();
    default: return nullptr;
    }
}
} // namespace

CDlgLeakClf::CDlgLeakClf(int modelIndex)
    : m_session(modelIndex)
{
    // Read once here, so a later change of the option does not alter which shells this object
    // edits. Without options the copy stays off.
    if (const CHSEAOptions* options = RevoContext().GetActiveOptions())
        m_symmetric = options->m_symmetricCopy != 0;
}

CDlgLeakClf::~CDlgLeakClf() = default;

// --- cavities and shells ---------------------------------------------------------------------------

QStringList CDlgLeakClf::GetCavities() const
{
    QStringList names;
    const CModelSubsystemSet* set = m_session.GetModelData() ? m_session.GetModelData()->GetSubsystemSet() : nullptr;
    if (set)
        for (CMElement* e : set->GetSubsystemsList(ModelSubsystemKind::Cavity, 0))
            names << e->GetName();
    return names;
}

void CDlgLeakClf::SelectFirstCavity(const QString& cavity)
{
    m_first = cavity;
    // Emptied before the checks: without analytical data or with an empty name, no second cavity
    // is offered.
    m_seconds.clear();
    CASEAModelData* data = m_session.GetAnalyticalData();
    if (!data || cavity.isEmpty())
        return;
    for (const QString& other : GetCavities())
        if (other != cavity && data->IsConnectedInAnyBand(cavity, other))
            m_seconds << other;
    // The shell and leak lists keep showing the former pair until a second cavity is chosen.
}

void CDlgLeakClf::SelectSecondCavity(const QString& cavity)
{
    // A name that is not among the offered cavities counts as no choice, and the refill then
    // leaves the shell list empty.
    m_second = m_seconds.contains(cavity) ? cavity : QString();
    FillShellList();
}

void CDlgLeakClf::FillShellList()
{
    m_shells.clear();
    m_shell.clear();
    CModelData* model = m_session.GetModelData();
    if (!model || m_first.isEmpty() || m_second.isEmpty())
        return;
    // Listed in the reverse of the model's order, as the original list did.
    for (const QString& name : model->GetPlatesBetweenCavities(m_first, m_second)) {
        // A shell without a trim set in the working copy has nothing to hold leaks and is left
        // out.
        const CZoTrimMapSet* set = WorkingSet(name);
        if (!set)
            continue;
        ShellRow row;
        row.name = name;
        // The lock takes precedence: a locked shell that has leaks shows "L", not "*".
        row.mark = set->IsLocked() ? QStringLiteral("L") : set->GetLeakCount() > 0 ? QStringLiteral("*") : QString();
        // Inserting at the front does the reversal: A, B, C from the model end up as C, B, A.
        m_shells.insert(m_shells.begin(), row);
    }
}

void CDlgLeakClf::SelectShell(const QString& shell)
{
    m_shell.clear();
    for (const ShellRow& row : m_shells)
        if (row.name == shell)
            m_shell = shell;
}

// Looked up by name on each call instead of being kept; null for an empty name, a shell without a
// set or no working database, so callers test it first.
CZoTrimMapSet* CDlgLeakClf::WorkingSet(const QString& shell) const
{
    CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    return work && !shell.isEmpty() ? work->GetTrimSet(shell) : nullptr;
}

CZoTrimMapSet* CDlgLeakClf::EditablePartner(const QString& shell) const
{
    if (!m_symmetric)
        return nullptr;
    // The lookup replaces the name in place, hence the copy. A shell that is its own partner must
    // give null: otherwise ApplyProps would add a new leak twice to the same set and DeleteLeak
    // could remove two leaks.
    QString partner = shell;
    if (!CGfxUtil::GetSymmetricSubsystem(partner) || partner == shell)
        return nullptr;
    CZoTrimMapSet* set = WorkingSet(partner);
    // A locked partner keeps its leaks: the edit applies to the chosen shell only.
    return set && !set->IsLocked() ? set : nullptr;
}

std::vector<CDlgLeakClf::LeakRow> CDlgLeakClf::GetLeakRows() const
{
    std::vector<LeakRow> rows;
    const CZoTrimMapSet* set = WorkingSet(m_shell);
    if (!set || set->IsLocked())
        return rows;
    for (int i = 0; i < set->GetLeakCount(); ++i) {
        const CZoLeak* leak = set->GetLeak(i);
        LeakRow row;
        row.name = leak->GetName();
        row.depth = Number(leak->GetDepth());
        row.resistance = Number(leak->GetResistance());
        switch (leak->GetKind()) {
        case CZoLeak::slit:
        case CZoLeak::rectangular:
            row.type = leak->GetKind() == CZoLeak::slit ? QStringLiteral("Slit") : QStringLiteral("Rect");
            row.width = Number(leak->GetWidth());
            row.length = Number(leak->GetLength());
            break;
        case CZoLeak::circular:
            row.type = QStringLiteral("Circ");
            // This column shows the radius while the properties show the diameter: a hole 0.1 m
            // across reads 0.05 here and 0.1 there.
            row.width = Number(leak->GetRadius());
            row.length = Number(0.0);
            break;
        default:
            row.type = QStringLiteral("Unknown");
            row.width = row.length = Number(0.0);
            break;
        }
        rows.push_back(row);
    }
    return rows;
}

// --- edits -------------------------------------------------------------------------------------------

bool CDlgLeakClf::PrepareNewLeak(CDlgLeakProps& props) const
{
    CZoTrimMapSet* set = WorkingSet(m_shell);
    if (!set || !CTrimEditSession::CheckEditable(set))
        return false;
    CModelData* model = m_session.GetModelData();
    const auto* shell = dynamic_cast<const CModelShell*>(model->GetSubsystem(m_shell, 1, 0));
    const CModelXSection* xsection = shell ? model->GetXSection(shell->GetXSection(), 1) : nullptr;
    if (!xsection)
        return false;
    props = CDlgLeakProps(m_shell);
    // With two leaks in the set the proposed name is "Leak3". Apart from name and depth the
    // constructor's defaults stay, a slit with zero sizes, so the user still has to type the
    // positive width and length that Read asks for.
    props.m_name = QStringLiteral("Leak%1").arg(set->GetLeakCount() + 1);
    props.m_text[CDlgLeakProps::kDepth] = Number(xsection->GetThickness());
    return true;
}

bool CDlgLeakClf::PrepareEditLeak(int row, CDlgLeakProps& props, CMElement*& ilTable) const
{
    // Reset first so that the caller can tell the two successes apart: true with a table means the
    // spectrum is to be edited, true with null means that props has been filled.
    ilTable = nullptr;
    CZoTrimMapSet* set = WorkingSet(m_shell);
    if (!set || row < 0 || row >= set->GetLeakCount())
        return false;
    if (!CTrimEditSession::CheckEditable(set))
        return false;
    const CZoLeak* leak = set->GetLeak(row);
    if (CZoVecFunc* il = leak->GetIL()) {
        ilTable = il;
        return true;
    }
    props = CDlgLeakProps(m_shell, leak, row);
    return true;
}

bool CDlgLeakClf::ApplyProps(const CDlgLeakProps& props)
{
    // The properties keep their own shell: the user may have chosen another one meanwhile.
    CZoTrimMapSet* set = WorkingSet(props.GetShell());
    if (!set || !CTrimEditSession::CheckEditable(set))
        return false;
    CDlgLeakProps::Values v;
    if (!props.Read(v))
        return false;
    CZoTrimMapSet* partner = EditablePartner(props.GetShell());
    if (props.IsNew()) {
        std::unique_ptr<CZoLeak> leak = MakeLeak(props.m_kind);
        if (!leak)
            return false;
        leak->SetName(props.m_name);
        if (!SetSizes(*leak, v))
            return false;
        // The partner gets its own clone, made while the smart pointer still holds the leak;
        // release then hands the original to the chosen set. Nothing is added before the sizes are
        // accepted, so a refusal leaves both sets as they were.
        if (partner)
            partner->AddLeak(leak->Clone());
        set->AddLeak(leak.release());
    } else {
        // The edited leak itself, at its own position: a leak deleted meanwhile is not written.
        const int index = props.GetLeakIndex();
        CZoLeak* leak = set->GetLeak(index);
        if (!leak || leak != props.GetLeak())
            return false;
        // The sizes go first: when they are refused, the leak keeps its name and the partner is
        // not touched.
        if (!SetSizes(*leak, v))
            return false;
        leak->SetName(props.m_name);
        // Partners are matched by position, so the two sets may hold different leaks there. A slit
        // opposite a round hole is left alone, since the values were read for the edited leak's
        // kind.
        if (CZoLeak* other = partner ? partner->GetLeak(index) : nullptr; other && other->GetKind() == leak->GetKind()) {
            other->SetName(props.m_name);
            SetSizes(*other, v);
        }
    }
    m_edited = true;
    return true;
}

bool CDlgLeakClf::DeleteLeak(int row)
{
    CZoTrimMapSet* set = WorkingSet(m_shell);
    if (!set || row < 0 || row >= set->GetLeakCount())
        return false;
    if (!CTrimEditSession::CheckEditable(set))
        return false;
    set->RemoveLeak(row);
    // The partner may hold fewer leaks: row 2 is skipped when it has only rows 0 and 1.
    if (CZoTrimMapSet* partner = EditablePartner(m_shell); partner && row < partner->GetLeakCount())
        partner->RemoveLeak(row);
    m_edited = true;
    return true;
}

// --- OK --------------------------------------------------------------------------------------------------

bool CDlgLeakClf::IsOkEnabled() const
{
    // Both tests count: an edit that was reversed by hand leaves nothing to write, and a
    // difference that no edit here made does not enable OK.
    return IsValid() && m_edited && m_session.HasChanges();
}

bool CDlgLeakClf::OnOK()
{
    if (!IsOkEnabled())
        return false;
    // The leaks change the analytical data's couplings: the model is recomputed at once. The
    // shells' trim masses stay as they are (leaks carry no mass).
    return m_session.Commit(false);
}
