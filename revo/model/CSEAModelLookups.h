// The lookups that an update of a data set repeats for every subsystem pair: its project's model,
// its own model, its trim database and trim sets by name, its data folders, the first model
// project's additional CLFs and analytical data. Each searches the element tree; while a
// CSEAModelLookupScope is alive on the data set they are made once and remembered. Only elements
// that the update never deletes are remembered, and an answer of "none" is asked again.
#pragma once

#include <QHash>
#include <QString>

class CHSEAProject;
class CMElement;
class CModelData;
class CSEAModelData;
class CZoTrimDatabase;
class CZoTrimMapSet;

class CSEAModelLookups {
public:
    /// The trim set of that name (the first child of the name, as the database's own lookup),
    /// null when absent; the index is made at the first call.
    CZoTrimMapSet* TrimSet(const CZoTrimDatabase& trims, const QString& name);

    CModelData* projectModel = nullptr;
    CModelData* ownModel = nullptr;
    CZoTrimDatabase* trims = nullptr;
    QHash<int, CMElement*> folders;
    /// The first model project's additional CLF data and analytical data (may be none).
    bool additionalClfsResolved = false;
    CMElement* additionalClfs = nullptr;
    bool firstProjectDataResolved = false;
    CSEAModelData* firstProjectData = nullptr;

private:
    const CZoTrimDatabase* m_indexed = nullptr;
    QHash<QString, CZoTrimMapSet*> m_trimSets;
};

/// Remembers the data set's lookups for its lifetime; nested scopes share the outermost one's.
class CSEAModelLookupScope {
public:
    explicit CSEAModelLookupScope(CSEAModelData& data);
    ~CSEAModelLookupScope();
    CSEAModelLookupScope(const CSEAModelLookupScope&) = delete;
    CSEAModelLookupScope& operator=(const CSEAModelLookupScope&) = delete;

private:
    CSEAModelData& m_data;
    bool m_owner = false;
};
