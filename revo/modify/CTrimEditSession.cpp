#include "modify/CTrimEditSession.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "trim/CZoTrimDatabase.h"

#include <cmath>
#include <utility>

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
    CHSEAProject* own = m_project.Get();
    m_data = own ? own->GetASEAData(true) : nullptr;
    m_model = m_data ? m_data->GetModelData(true) : nullptr;
    CZoTrimDatabase* db = m_data ? m_data->GetTrimDatabase() : nullptr;
    if (db && m_model) {
        // The copy has no parent: nothing of it is part of the document before the commit.
        m_work = std::make_unique<CZoTrimDatabase>(db->GetName());
        *m_work = *db;
    }
    // A dialog stays open across the event loop: what it edits is held by guard, so a document
    // closed, reopened or replaced under it is seen rather than read after it went.
    m_dataGuard.Reset(m_data);
    m_modelDb.Reset(db);
    for (CMElementGuard* guard : {static_cast<CMElementGuard*>(&m_project), &m_dataGuard, static_cast<CMElementGuard*>(&m_modelDb)})
        guard->SetNotice([this] { Gone(); });
}

CTrimEditSession::~CTrimEditSession() = default;

CHSEAProject* CTrimEditSession::GetModelProject() const
{
    return m_project.Get();
}

CZoTrimDatabase* CTrimEditSession::GetModelDatabase() const
{
    return m_modelDb.Get();
}

bool CTrimEditSession::IsGone() const
{
    return m_work && (!m_project.Get() || !m_dataGuard.Get() || !m_modelDb.Get());
}

void CTrimEditSession::SetGoneNotice(std::function<void()> gone)
{
    m_gone = std::move(gone);
}

void CTrimEditSession::Gone()
{
    // Told once, by the first of the guards to go.
    if (std::function<void()> gone = std::exchange(m_gone, {}))
        gone();
}

bool CTrimEditSession::HasChanges() const
{
    return m_work && !IsGone() && !(*m_work == *m_modelDb.Get());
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
    if (!m_work || IsGone() || name.isEmpty())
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
    if (!m_work || IsGone())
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
    CZoTrimDatabase* db = m_modelDb.Get();
    RevoContext().NotifyElementRemoving(m_modelIndex, db);
    *db = *m_work;
    RevoContext().NotifyElementAdded(m_modelIndex, db);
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
