#include "modify/CTrimEditSession.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "trim/CZoTrimDatabase.h"

#include <cmath>

namespace {
using UI = IRevoUserInteraction;

void Warn(int id, const QStringList& args = {})
{
    RevoContext().UserInteraction().ShowMessage(RevoModifyText(id, args), UI::kOk | UI::kIconWarning);
}
} // namespace

CTrimEditSession::CTrimEditSession(int modelIndex, CHSEAProject* project)
    : m_modelIndex(modelIndex)
    , m_project(project ? project : RevoContext().GetModelProject(modelIndex))
{
    if (project) {
        const int index = RevoContext().IndexOfModelProject(project);
        if (index >= 0)
            m_modelIndex = index;
    }
    m_data = m_project ? m_project->GetASEAData(true) : nullptr;
    m_model = m_data ? m_data->GetModelData(true) : nullptr;
    m_modelDb = m_data ? m_data->GetTrimDatabase() : nullptr;
    if (m_modelDb && m_model) {
        // The copy has no parent: nothing of it is part of the document before the commit.
        m_work = std::make_unique<CZoTrimDatabase>(m_modelDb->GetName());
        *m_work = *m_modelDb;
    }
}

CTrimEditSession::~CTrimEditSession() = default;

bool CTrimEditSession::HasChanges() const
{
    return m_work && !(*m_work == *m_modelDb);
}

bool CTrimEditSession::IsLockedSet(const CZoTrimMapSet& set)
{
    return set.IsLocked();
}

bool CTrimEditSession::IsLockedLayer(const CZoTrimLayer* layer) const
{
    return layer && m_work && m_work->GetTrimPartsList().IsLockedLayer(*layer);
}

bool CTrimEditSession::CheckEditable(const CZoTrimMapSet* set)
{
    if (!set)
        return false;
    if (!IsLocked(set))
        return true;
    Warn(RevoModifyStr::MsgPanelLocked, {set->GetName()});
    return false;
}

bool CTrimEditSession::ReadNumber(const QString& text, const QString& field, ENumber rule, double& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        Warn(RevoModifyStr::MsgNotANumber, {field});
        return false;
    }
    if (rule != ENumber::Any && v < 0.0) {
        Warn(RevoModifyStr::MsgNegativeValue, {field});
        return false;
    }
    if (rule == ENumber::Positive && v <= 0.0) {
        Warn(RevoModifyStr::MsgNotPositive, {field});
        return false;
    }
    value = v;
    return true;
}

bool CTrimEditSession::RestoreSet(const QString& name)
{
    if (!m_work || name.isEmpty())
        return false;
    CZoTrimMapSet* model = m_modelDb->GetTrimSet(name);
    CZoTrimMapSet* work = m_work->GetTrimSet(name);
    if (!model || !work)
        return false;
    // The model's set is only read: its marks come back with it, so a restored shell equals the
    // model's again and the model stays untouched until a commit.
    *work = *model;
    for (int face = 0; face < 2; ++face)
        work->SetModifiedFlag(face, model->IsModified(face));
    return true;
}

bool CTrimEditSession::WriteBack()
{
    if (!m_work)
        return false;
    // A locked set must come back as it was: a dialog that let one through is refused here.
    for (int i = 0; i < m_modelDb->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* model = m_modelDb->GetTrimSet(i);
        if (!IsLocked(model))
            continue;
        CZoTrimMapSet* work = m_work->GetTrimSet(model->GetName());
        if (!work || !(*work == *model)) {
            Warn(RevoModifyStr::MsgPanelLocked, {model->GetName()});
            return false;
        }
    }
    // The project window shows the database's elements: it lets go of the old ones first.
    RevoContext().NotifyElementRemoving(m_modelIndex, m_modelDb);
    *m_modelDb = *m_work;
    RevoContext().NotifyElementAdded(m_modelIndex, m_modelDb);
    return true;
}

bool CTrimEditSession::CommitDatabaseOnly()
{
    return WriteBack();
}

bool CTrimEditSession::Commit(bool trimMasses)
{
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    CRevoWaitCursor wait(ui);
    if (!WriteBack())
        return false;
    if (trimMasses)
        m_data->CopyTrimMassToShells(m_model);
    RevoContext().SetModelModified(m_modelIndex, true);
    RevoContext().OfferRemerge(m_modelIndex);
    return true;
}
