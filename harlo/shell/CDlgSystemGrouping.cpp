/*
 * Sorts the SYSTEMs of one SYSTEM group into named groups. A group exists here as long as some
 * SYSTEM carries its name, so joining, renaming, dissolving and importing all come down to setting
 * names on SYSTEMs. SYSTEMs are addressed by their position in m_pGroup, and m_members holds the
 * positions of the group being assembled. FillMembers rebuilds that list from the names, which
 * AddToGroup and RemoveFromGroup use after their changes.
 */
#include "shell/CDlgSystemGrouping.h"

#include "shell/HarloDlgStringIds.h"

#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"

#include <QFile>
#include <QSaveFile>

CDlgSystemGrouping::CDlgSystemGrouping(CHarloSystemGroup* group)
    : m_pGroup(group)
{
}

QString CDlgSystemGrouping::SystemName(int position) const
{
    const CHarloSystem* s = m_pGroup ? m_pGroup->GetSystem(position) : nullptr;
    return s ? s->GetName() : QString();
}

std::vector<int> CDlgSystemGrouping::Ungrouped() const
{
    std::vector<int> out;
    for (int i = 0; m_pGroup && i < m_pGroup->GetSystemCount(); ++i) {
        if (m_pGroup->GetSystem(i)->GetGroupName().isEmpty())
            out.push_back(i);
    }
    return out;
}

std::vector<CDlgSystemGrouping::Group> CDlgSystemGrouping::Tree() const
{
    std::vector<Group> tree;
    if (!m_pGroup)
        return tree;
    CZoStringList names;
    m_pGroup->GetGroupNames(names);
    for (int g = 0; g < names.GetCount(); ++g) {
        Group group{names.GetAt(g), {}};
        CZoArray<int> members;
        m_pGroup->GetSystemsOfGroup(group.name, members);
        group.members.assign(members.begin(), members.end());
        // A name without members is left out of the tree.
        if (!group.members.empty())
            tree.push_back(std::move(group));
    }
    return tree;
}

void CDlgSystemGrouping::FillMembers(const QString& name)
{
    // An empty name gives an empty list; without that test it would match the SYSTEMs that are in
    // no group.
    m_members.clear();
    for (int i = 0; !name.isEmpty() && m_pGroup && i < m_pGroup->GetSystemCount(); ++i) {
        if (m_pGroup->GetSystem(i)->GetGroupName() == name)
            m_members.push_back(i);
    }
}

void CDlgSystemGrouping::AddToGroup(const std::vector<int>& positions)
{
    if (!m_pGroup)
        return;
    // The first member's present name decides which group is joined. With no members, or with a
    // first member whose group has been dissolved since, a new name is made.
    QString name;
    if (!m_members.empty() && m_pGroup->GetSystem(m_members.front()))
        name = m_pGroup->GetSystem(m_members.front())->GetGroupName();
    if (name.isEmpty())
        name = m_pGroup->NewGroupName();
    for (int p : positions) {
        // SYSTEMs that already have a group are passed over, so adding does not move one from
        // group to group.
        if (CHarloSystem* s = m_pGroup->GetSystem(p); s && s->GetGroupName().isEmpty())
            s->SetGroupName(name);
    }
    FillMembers(name);
}

void CDlgSystemGrouping::RemoveFromGroup(const std::vector<int>& positions)
{
    QString name;
    for (int p : positions) {
        if (CHarloSystem* s = m_pGroup ? m_pGroup->GetSystem(p) : nullptr) {
            // Kept before it is wiped, so that the list can be refilled with the members that
            // stay. With several positions the last SYSTEM's name counts.
            name = s->GetGroupName();
            s->SetGroupName(QString());
        }
    }
    FillMembers(name);
}

bool CDlgSystemGrouping::Rename(const QString& oldName, const QString& newName)
{
    if (!m_pGroup || newName.isEmpty())
        return false;
    // All SYSTEMs are searched before the first name changes, so a refusal leaves no group half
    // renamed. Without the search two groups could merge under one name. A group's own present
    // name is refused as well.
    for (int i = 0; i < m_pGroup->GetSystemCount(); ++i) {
        if (m_pGroup->GetSystem(i)->GetGroupName() == newName) {
            HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgSameSystemName));
            return false;
        }
    }
    for (int i = 0; i < m_pGroup->GetSystemCount(); ++i) {
        if (m_pGroup->GetSystem(i)->GetGroupName() == oldName)
            m_pGroup->GetSystem(i)->SetGroupName(newName);
    }
    return true;
}

bool CDlgSystemGrouping::Delete(const QString& name)
{
    if (!m_pGroup || name.isEmpty())
        return false;
    if (HarloUser().AskYesNo(HarloDlgText(HarloDlgStr::AskDeleteGroup, {name})) != IHarloUserInteraction::Answer::Yes)
        return false;
    for (int i = 0; i < m_pGroup->GetSystemCount(); ++i) {
        if (m_pGroup->GetSystem(i)->GetGroupName() == name)
            m_pGroup->GetSystem(i)->SetGroupName(QString());
    }
    return true;
}

QString CDlgSystemGrouping::ExportText() const
{
    // A group Floor with SYSTEMs S1 and S2 becomes #GROUP, Floor, S1, S2 with tabs between and CR
    // LF at the end. SYSTEMs in no group do not appear.
    QString text;
    for (const Group& group : Tree()) {
        text += QStringLiteral("#GROUP\t") + group.name;
        for (int p : group.members)
            text += u'\t' + SystemName(p);
        text += QStringLiteral("\r\n");
    }
    return text;
}

bool CDlgSystemGrouping::Export(const QString& path) const
{
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an older file at that path as it was.
    QSaveFile file(path);
    const QByteArray bytes = ExportText().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        HarloUser().ShowMessage(file.errorString().left(260));
        return false;
    }
    return true;
}

void CDlgSystemGrouping::ImportText(const QString& text)
{
    if (!m_pGroup)
        return;
    // Splitting at LF and dropping one CR accepts both kinds of line end. SYSTEMs the text does
    // not mention keep their group, and one named twice ends in the later group.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 2 || fields[0] != QLatin1String("#GROUP") || fields[1].isEmpty())
            continue;
        for (int f = 2; f < fields.size(); ++f) {
            if (fields[f].isEmpty())
                continue;
            if (CHarloSystem* s = m_pGroup->FindSystem(fields[f]))
                s->SetGroupName(fields[1]);
        }
    }
}

bool CDlgSystemGrouping::Import(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (!path.isEmpty())
            HarloUser().ShowMessage(file.errorString().left(260));
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgProcessFailed));
        return false;
    }
    ImportText(QString::fromUtf8(file.readAll()));
    // The import may have put the listed SYSTEMs into other groups, so the work list starts empty.
    m_members.clear();
    return true;
}
