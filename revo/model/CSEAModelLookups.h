// The lookups that an update of a data set repeats for every subsystem pair: its project's model,
// its own model, its trim database and trim sets by name, its data folders, the first model
// project's additional CLFs and analytical data. Each searches the element tree; while a
// CSEAModelLookupScope is alive on the data set they are made once and remembered. Only elements
// that the update never deletes are remembered, and an answer of "none" is asked again.
#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

class CHSEAProject;
class CMElement;
class CModelData;
class CModelSubsystemSet;
class CSEAModelData;
class CZoTrimDatabase;
class CZoTrimMapSet;

class CSEAModelLookups {
public:
    /// The trim set of that name (the first child of the name, as the database's own lookup),
    /// null when absent; the index is made at the first call.
    CZoTrimMapSet* TrimSet(const CZoTrimDatabase& trims, const QString& name);
    /// What lies between two cavities of the model, as CModelData::GetPlatesBetweenCavities lists
    /// it; every pair is indexed at the first call, not searched through all faces per pair.
    QStringList PlatesBetween(const CModelData& model, const QString& cavity1, const QString& cavity2);
    /// The user-defined junctions of the model that name the subsystem, in the junctions' order
    /// (as a walk over every junction finds them); every junction is indexed at the first call.
    QStringList UserJunctionsOf(const CModelData& model, const QString& subsystem);
    /// The first child of `folder` of that name, as folder->FindOneChild(name) finds it; the
    /// folder's children are indexed at the first call. The update's own adds and deletes of
    /// the folder's children tell the index (ChildAdded, ForgetChildren).
    CMElement* Child(const CMElement* folder, const QString& name);
    /// A child was appended to `folder`.
    void ChildAdded(const CMElement* folder, CMElement* child);
    /// The children of `folder` (of every folder when null) changed otherwise: indexed again.
    void ForgetChildren(const CMElement* folder = nullptr);

    CModelData* projectModel = nullptr;
    CModelData* ownModel = nullptr;
    CZoTrimDatabase* trims = nullptr;
    QHash<int, CMElement*> folders;
    /// The first model project's additional CLF data and analytical data (may be none).
    bool additionalClfsResolved = false;
    CMElement* additionalClfs = nullptr;
    bool firstProjectDataResolved = false;
    CSEAModelData* firstProjectData = nullptr;
    /// The project's model's subsystems (may be none), as the project's wave types look them up.
    bool projectSetResolved = false;
    const CModelSubsystemSet* projectSet = nullptr;
    /// The initial cavity IDLF data, once found (the update never deletes it).
    CMElement* initialCavityIDlf = nullptr;

private:
    const CZoTrimDatabase* m_indexed = nullptr;
    QHash<QString, CZoTrimMapSet*> m_trimSets;
    // Per model, by the two cavities' names in order: the faces' shells or openings, and the
    // user-defined junctions holding both.
    struct Between {
        QHash<QPair<QString, QString>, QStringList> faces;
        QHash<QPair<QString, QString>, QStringList> junctions;
    };
    QHash<const CModelData*, Between> m_between;
    QHash<const CModelData*, QHash<QString, QStringList>> m_userJunctions;
    QHash<const CMElement*, QHash<QString, CMElement*>> m_children;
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
