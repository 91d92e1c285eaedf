/*
 * Holds a working list of names read from the model's nInput marks, lets it be edited, and writes
 * the marks back in one pass. Adding and deleting touch only that list and raise m_bChanged; the
 * model is modified in Ok alone, once the user agrees. Reading, offering candidates and writing
 * walk the same subsystem lists, so the kind decides all three. Names rather than indexes tie the
 * working list to the model.
 */
#include "shell/CDlgEditInputSubsystems.h"

#include "shell/HarloDlgStringIds.h"

#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"

CDlgEditInputSubsystems::CDlgEditInputSubsystems(CHarloProject* project, int model, int kind)
    : m_pProject(project), m_pModel(project ? project->GetModel(model) : nullptr), m_nKind(kind)
{
    if (!m_pModel)
        return;
    // A name marked in both lists is taken once, since the working list holds no duplicates.
    for (int list : Lists()) {
        const TagSubsystemList& subsystems = m_pModel->GetSubsystemList(list);
        for (int i = 0; i < subsystems.GetSize(); ++i) {
            if (subsystems.GetAt(i)->nInput == 1 && !m_names.contains(subsystems.GetAt(i)->strName))
                m_names << subsystems.GetAt(i)->strName;
        }
    }
}

QList<int> CDlgEditInputSubsystems::Lists() const
{
    if (m_nKind == 1)
        return {1};
    if (m_nKind == 2)
        return {2};
    // Any kind other than 1 or 2 works on both lists.
    return {1, 2};
}

QStringList CDlgEditInputSubsystems::Names() const
{
    QStringList sorted = m_names;
    sorted.sort();
    return sorted;
}

QStringList CDlgEditInputSubsystems::Candidates() const
{
    QStringList out;
    if (!m_pModel)
        return out;
    for (int list : Lists()) {
        const TagSubsystemList& subsystems = m_pModel->GetSubsystemList(list);
        for (int i = 0; i < subsystems.GetSize(); ++i) {
            const QString& name = subsystems.GetAt(i)->strName;
            // Such a cavity can still stand in the working list if the model had it marked, but
            // once deleted there it is not offered again.
            if (list == 2 && IsCavityName(name))
                continue;
            if (!m_names.contains(name))
                out << name;
        }
    }
    return out;
}

QString CDlgEditInputSubsystems::FindCandidate(const QString& typed) const
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return QString();
    // Returns the model's spelling because Add compares with case: typed " floor " finds "Floor",
    // which Add then accepts.
    for (const QString& candidate : Candidates())
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return QString();
}

QString CDlgEditInputSubsystems::NotACandidateText(const QString& typed)
{
    return QStringLiteral("\"%1\" is not a subsystem of this model that can be added: choose one from the list.")
        .arg(typed.trimmed());
}

bool CDlgEditInputSubsystems::Add(const QString& name)
{
    if (name.isEmpty() || m_names.contains(name) || !Candidates().contains(name))
        return false;
    m_names << name;
    m_bChanged = true;
    return true;
}

bool CDlgEditInputSubsystems::Delete(const QStringList& names)
{
    if (names.isEmpty())
        return false;
    if (HarloUser().AskYesNo(HarloDlgText(HarloDlgStr::AskDeleteSelected)) != IHarloUserInteraction::Answer::Yes)
        return false;
    bool removed = false;
    // The |= does not short-circuit, so removeAll runs for every name even after one was found.
    for (const QString& name : names)
        removed |= m_names.removeAll(name) > 0;
    m_bChanged |= removed;
    return removed;
}

bool CDlgEditInputSubsystems::Ok()
{
    // Without a change the dialog closes with no question and the results stay.
    if (!m_bChanged || !m_pModel)
        return true;
    if (HarloUser().AskYesNo(HarloDlgText(HarloDlgStr::AskChangeInputSubsystems)) != IHarloUserInteraction::Answer::Yes)
        return false;
    for (int list : Lists()) {
        TagSubsystemList& subsystems = m_pModel->GetSubsystemList(list);
        // Writes 0 as well as 1, so a deleted name loses its mark.
        for (int i = 0; i < subsystems.GetSize(); ++i)
            subsystems.GetAt(i)->nInput = m_names.contains(subsystems.GetAt(i)->strName) ? 1 : 0;
    }
    m_pModel->SetSystemsLevel(m_nKind, true, -1);
    if (CZoStringList* targets = m_pModel->GetNameList(4))
        targets->Clear();
    // Runs after the marks and the cleared target names are in place.
    CProjectManager(m_pProject).UpdateNameMapping();
    HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgTargetsChanged));
    return true;
}
