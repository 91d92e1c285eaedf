/*
 * Prepares the name lists behind the subsystem choosers and adjusts or finds a chosen name.
 * Candidates come from a project's subsystem set and can be stripped of wave marks; the pair
 * chooser filters such a table again through SecondCandidates. Apart from the one remembered name,
 * which is shared by the whole process, nothing is kept between calls.
 */
#include "shell/CSubsystemChoice.h"

#include "element/CMElement.h"
#include "element/CZoData.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "modeldb/CModelSubsystemSet.h"

#include <QSet>

namespace {
QString& Remembered()
{
    static QString name;
    return name;
}
} // namespace

CZoSubsystemTable CSubsystemChoice::CandidatesOfKind(const CHSEAProject* project, int kind)
{
    CZoSubsystemTable table;
    const CModelSubsystemSet* set = project ? project->GetSubsystemSet() : nullptr;
    if (!set)
        return table;
    CMElementList list;
    if (kind == kKindShells)
        list = set->GetShellsList();
    else if (kind == kKindType6)
        list = set->GetSubsystemsList(6, 0);
    else if (kind == kKindAll)
        list = set->GetAllSubsystemsList();
    for (CMElement* e : list)
        table.Add(e->GetName());
    return table;
}

CZoSubsystemTable CSubsystemChoice::WithoutWaveMarks(const CZoSubsystemTable& names)
{
    CZoSubsystemTable table;
    QSet<QString> seen;
    // The loop takes each name by value because RemoveWaveSign edits it in place; names that
    // differ only in their mark then collapse into one entry.
    for (QString name : names.Names()) {
        CGfxUtil::RemoveWaveSign(name);
        if (!seen.contains(name)) {
            seen.insert(name);
            table.Add(name);
        }
    }
    return table;
}

QString CSubsystemChoice::MarkName(const CHSEAProject* project, const QString& name, int radio)
{
    QString marked = name;
    switch (radio) {
    case kWaveExtensional:
        marked += QStringLiteral("-E");
        break;
    case kWaveShear:
        marked += QStringLiteral("-S");
        break;
    case kWaveModel:
        if (project)
            project->GetWaveType(marked, true);
        break;
    default:
        break;
    }
    return marked;
}

int CSubsystemChoice::FindPrefix(const QStringList& items, const QString& text)
{
    const int n = int(items.size());
    if (text.isEmpty() || n == 0)
        return -1;
    // With three items the order is 1, 2, 0, so item 0 wins only when no other item matches; a
    // single item is still tested, as 1 % 1 is 0.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (items[i].startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

const QString& CSubsystemChoice::RememberedName() { return Remembered(); }

void CSubsystemChoice::SetRememberedName(const QString& name) { Remembered() = name; }

QStringList CSubsystemChoice::SecondCandidates(CHSEAProject* project, CMElement* data,
                                               const CZoSubsystemTable& candidates, const QString& first,
                                               bool connectedOnly, bool allowSame)
{
    QStringList out;
    if (!connectedOnly) {
        // allowSame has no effect here: the first name is left out in either case.
        for (const QString& name : candidates.Names())
            if (name != first)
                out << name;
        return out;
    }
    CZoData* connections = nullptr;
    if (data && data->GetID() == ElementType::ResultData)
        connections = DynamicDowncast<CZoData>(data);
    else if (project)
        connections = project->GetASEAData(true);
    // Without connection data the list stays empty rather than falling back to all candidates.
    if (!connections)
        return out;
    for (const QString& name : candidates.Names()) {
        if (!allowSame && name == first)
            continue;
        if (connections->IsConnected(first, name, 0))
            out << name;
    }
    return out;
}
