// The merge order dialog without its window: which user data sets of a model project are merged
// into its model data, in which order, and which model data set (hybrid or analytical) heads the
// merge. Orders: 1 the heading model data set, 2, 3, ... the merged data sets in turn, 0 not
// merged, -1 never merged. The dialog works on a copy of the orders; OK writes them into the
// data sets, so Cancel leaves every order as it was.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CHSEAProject;
class CMElement;
class CSEAModelData;
class CZoData;

class CDlgMergeOrder {
public:
    static constexpr int kResource = 5081;

    /// The project's data sets and their orders; `base` heads the merge.
    CDlgMergeOrder(CHSEAProject* project, CSEAModelData* base);

    /// The model data sets for the base box, in child order, and the one chosen.
    QStringList GetBaseNames() const;
    QString GetBaseName() const;
    /// The model data set of that name heads the merge; false when there is none.
    bool SelectBase(const QString& name);

    /// Merged data sets in merge order, and the candidates not merged in child order.
    QStringList GetMerged() const;
    QStringList GetNotMerged() const;

    // Each returns false (nothing changed) for a row out of range.
    bool Add(int notMergedRow);
    void AddAll();
    bool Remove(int mergedRow);
    void RemoveAll();
    bool MoveUp(int mergedRow);
    bool MoveDown(int mergedRow);

    /// The order the copy holds for a data set (-1 when it is not one of the project's).
    int GetOrder(const CMElement* data) const;
    /// OK: the orders go into the data sets.
    void Commit();

private:
    struct Entry {
        CZoData* data;
        int order;
        bool model;     ///< a model data set (base box)
        bool candidate; ///< a user data set that may be merged
    };
    void Renumber();
    std::vector<Entry*> MergedEntries();
    std::vector<Entry*> NotMergedEntries();

    std::vector<Entry> m_entries;
};
