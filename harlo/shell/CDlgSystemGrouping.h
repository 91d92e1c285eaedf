// The rules of "SYSTEM Groupinjg" without its widgets: SYSTEMs of one SYSTEM group gathered into
// named groups (a grouping name on each SYSTEM), a work list that assembles a group, renaming and
// dissolving groups, and the grouping text file ("#GROUP", name, members; tab-separated). Every
// change is stored in the SYSTEMs at once.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CHarloSystemGroup;

class CDlgSystemGrouping {
public:
    /// A group of the tree with its member SYSTEMs' positions.
    struct Group {
        QString name;
        std::vector<int> members;
    };

    explicit CDlgSystemGrouping(CHarloSystemGroup* group);

    QString SystemName(int position) const;
    /// Positions of the SYSTEMs without a grouping name.
    std::vector<int> Ungrouped() const;
    /// The members list (the group being assembled).
    const std::vector<int>& Members() const { return m_members; }
    std::vector<Group> Tree() const;

    /// "->": the chosen ungrouped SYSTEMs join the group of the first member row, or a new one.
    void AddToGroup(const std::vector<int>& positions);
    /// "<-": the chosen members leave their group.
    void RemoveFromGroup(const std::vector<int>& positions);
    /// The members list shows the group of that name (a group clicked in the tree).
    void FillFromTree(const QString& name) { FillMembers(name); }
    /// The second "->": the assembled group goes to the tree and a new one starts.
    void FinishGroup() { m_members.clear(); }
    /// Renaming a group; false (message 2142 when the name is in use) when refused.
    bool Rename(const QString& oldName, const QString& newName);
    /// "Delete": asks 2151, then dissolves the group.
    bool Delete(const QString& name);

    /// The grouping text.
    QString ExportText() const;
    /// Writes the file; false after the file error's message.
    bool Export(const QString& path) const;
    /// Reads the file (empty path: cancelled, "Process is failed.").
    bool Import(const QString& path);
    /// Applies a grouping text (lines of "#GROUP", name, members).
    void ImportText(const QString& text);

private:
    void FillMembers(const QString& name);

    CHarloSystemGroup* m_pGroup;
    std::vector<int> m_members;
};
