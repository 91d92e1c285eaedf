// Finds an element's child by name through a hash instead of a scan: containers of thousands of
// named children (the trim sets of a database, the subsystems of a model) are asked for each of
// them in turn, and a scan per question grows with the square of the model. The hash is made
// again once a few questions came after the children changed (the parent's children generation
// tells), so it stays right under every insert, rename, move and delete, by whatever path; the
// questions before it scan, so work that changes a child between two questions costs what the
// scans cost, not a hash each time.
#pragma once

#include <QHash>
#include <QString>

#include <mutex>

class CMElement;

class CChildNameIndex {
public:
    /// Which children the index holds; null for all.
    using Filter = bool (*)(const CMElement*);
    explicit CChildNameIndex(Filter filter = nullptr) : m_filter(filter) {}
    CChildNameIndex(const CChildNameIndex&) = delete;
    CChildNameIndex& operator=(const CChildNameIndex&) = delete;

    /// The first child of `parent` of that name that the filter takes, or null: what a scan of
    /// the children in order finds. Always asked with the same parent. Safe from several threads
    /// while nothing changes the children.
    CMElement* Find(const CMElement& parent, const QString& name) const;
    /// Tells the index that `child` was just appended to `parent`, and was the only change since
    /// the generation `before`: a container that appends one child after another keeps its
    /// index instead of making it again for each.
    void Appended(const CMElement& parent, CMElement* child, quint64 before);

private:
    void Rebuild(const CMElement& parent) const;

    Filter m_filter;
    mutable std::mutex m_mutex;
    mutable QHash<QString, CMElement*> m_byName;
    mutable quint64 m_generation = 0;
    mutable bool m_made = false;
    mutable quint64 m_changedAt = 0; ///< the generation the scans below were counted at
    mutable int m_scans = 0;         ///< questions answered by a scan since the children changed
};
