// Names with a number each, in the order they were added: the layer databases of the
// post-processor with the layer kind each one serves by default.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CNameIntMap {
public:
    /// The value of the first entry of exactly that name; -1 when there is none.
    int Lookup(const QString& name) const;
    /// Appends unless Lookup gives a value other than -1 (so a name stored with -1 comes twice).
    void Add(const QString& name, int value);
    void Clear();
    int GetCount() const { return int(m_names.size()); }
    const QString& GetName(int i) const { return m_names.at(i); }
    int GetValue(int i) const { return m_values.at(std::size_t(i)); }

private:
    std::vector<int> m_values;
    QStringList m_names;
};
