/*
 * Offers the subsystems that have no power function yet in a target data set and creates one for
 * the chosen subsystem. SetTarget comes first: it binds the data set and its model and fills the
 * candidates. ChooseSubsystem then decides from the wave type which kinds are allowed, and OnOK
 * creates the function, announces it and refills the list for the next addition.
 */
#include "modify/CDlgAddInputSubsystem.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"

#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"

namespace {

QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

/// Wave types from this one on are cavities.
constexpr int kFirstCavityWave = 5;

} // namespace

CDlgAddInputSubsystem::CDlgAddInputSubsystem(int modelIndex, CHSEAProject* project)
    : m_project(project ? project : RevoContext().GetModelProject(modelIndex))
{
}

int CDlgAddInputSubsystem::GetModelIndex() const
{
    CHSEAProject* project = m_project.Get();
    return project ? RevoContext().IndexOfModelProject(project) : -1;
}

void CDlgAddInputSubsystem::SetGone(const std::function<void()>& gone)
{
    m_project.SetNotice(gone);
    m_target.SetNotice(gone);
}

CHSEAGeneralData* CDlgAddInputSubsystem::GetTarget() const
{
    return m_target.Get();
}

// A null data set leaves the project as it was and empties the candidates.
void CDlgAddInputSubsystem::SetTarget(CHSEAGeneralData* dataSet, bool kinds)
{
    // The picker is shared by the dialogs of several models: the data set's own model counts.
    for (CMElement* e = dataSet; e; e = e->GetParent()) {
        if (auto* project = dynamic_cast<CHSEAProject*>(e)) {
            m_project.Reset(project);
            break;
        }
    }
    m_target.Reset(dataSet);
    m_kinds = kinds;
    FillSubsystemBox();
}

bool CDlgAddInputSubsystem::IsTargetAlive() const
{
    // Both guards read null once their element went, by whatever path.
    return m_project && m_target;
}

void CDlgAddInputSubsystem::FillSubsystemBox()
{
    m_candidates.clear();
    m_chosen.clear();
    if (!IsTargetAlive())
        return;
    // Names are compared without wave marks, so one existing power function, of whatever kind,
    // removes all marked variants of its subsystem from the candidates.
    QStringList present;
    for (CMElement* child : m_target.Get()->GetChildren())
        if (auto* f = dynamic_cast<CZoPowerFunc*>(child))
            present << Plain(f->GetSubsystem());
    const CZoSubsystemTable table = RevoContext().GetInputSubsystemTable();
    for (int i = 0; i < table.GetCount(); ++i) {
        const QString& name = table.GetAt(i);
        if (!present.contains(Plain(name)))
            m_candidates << name;
    }
}

void CDlgAddInputSubsystem::ChooseSubsystem(const QString& name)
{
    m_chosen = name;
    CHSEAProject* project = m_project.Get();
    const int wave = project ? project->GetWaveType(Plain(name)) : -1;
    if (wave < 0)
        return;
    // Wave type 4 allows velocity and 5 allows pressure. A picked kind that the new subsystem
    // rules out is dropped, so with kinds in use OnOK refuses until another is set.
    if (wave < kFirstCavityWave) {
        m_pressureEnabled = false;
        m_velocityEnabled = true;
        if (m_kind == kPressureKind)
            m_kind = kNoKind;
    } else {
        m_pressureEnabled = true;
        m_velocityEnabled = false;
        if (m_kind == kVelocityKind)
            m_kind = kNoKind;
    }
}

bool CDlgAddInputSubsystem::IsKindEnabled(int kind) const
{
    if (kind == kPressureKind)
        return m_pressureEnabled;
    if (kind == kVelocityKind)
        return m_velocityEnabled;
    return kind == kEnergyKind;
}

CZoPowerFunc* CDlgAddInputSubsystem::OnOK()
{
    if (m_chosen.isEmpty() || !m_project || !IsTargetAlive())
        return nullptr;
    // Without kinds the function is made as an input power, whatever m_kind holds.
    int kind = CHSEAGeneralData::kInputPower;
    if (m_kinds) {
        if (m_kind == kNoKind || !IsKindEnabled(m_kind))
            return nullptr;
        kind = m_kind;
    }
    QString name = Plain(m_chosen);
    if (m_project->GetWaveType(name, true) < 0)
        return nullptr;
    CZoPowerFunc* f = m_target->CreateInputPowerFunc(name, kind);
    if (!f)
        return nullptr;
    RevoContext().NotifyElementAdded(GetModelIndex(), f);
    // Drops the added subsystem from the candidates and clears the choice, so a second OK adds
    // nothing until another subsystem is chosen.
    FillSubsystemBox();
    return f;
}
