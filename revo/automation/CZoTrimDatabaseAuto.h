// The trim database of an analytical data set as automation objects: the database with its
// parts groups (sheet-metal parts), the trims of one shell, and one face of a shell. They are
// what the design program walks to read and edit a model's trims, faces, layers and leaks. The
// three are elements of the tree, so their tables continue the element's table; the order of
// each table gives the dispatch ids. Edits act on the database at once and mark the document
// changed; recomputing what depends on them is left to the caller's next update.
#pragma once

#include "automation/CRevoElementAuto.h"

#include <QList>
#include <QString>
#include <QStringList>

class CZoTrimDatabase;
class CZoTrimMap;
class CZoTrimMapSet;

class CZoTrimDatabaseAuto : public CRevoElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CZoTrimDatabaseAuto(CRevoDocAuto* owner, CZoTrimDatabase* database);

    /// The database when still in the tree; raises 4/11913 otherwise.
    CZoTrimDatabase* Database() const;

    // --- members, in table order ---------------------------------------------------------------
    CRevoElementAuto* Trims(const QString& shell);            // 1: empty when no set has that name
    int PartsGroupCount() const;                              // 2
    QString PartsGroupNo(int group) const;                    // 3: 3/11902 (1) outside the groups
    QString PartsGroupName(int group) const;                  // 4
    CAutoObject* PartsGroupPlateList(int group) const;        // 5: a new subsystem table
    CAutoObject* PartsGroupFrontCavityList(int group) const;  // 6: a new subsystem table

    // Internal fast path of the design program: its ETL items read a database whole and send
    // their edits in one call instead of walking shells, faces, trims and layers call by call.
    QStringList GetTrimOutline() const;                       // 7: see docs/automation.md
    void EditTrims(const QStringList& shells, const QList<int>& edits); // 8: the edits in order, all checked first

    /// The kinds of edit EditTrims takes; each edit is five numbers: kind, face, trim, index, flag.
    enum EditKind {
        kDeleteAllLeaks = 1,      ///< Trims.DeleteAllLeaks
        kDeleteLeak = 2,          ///< Trims.DeleteLeak(index)
        kDeleteShellDamping = 3,  ///< Trims.DeleteDampingLayer(index)
        kSetShellModified = 4,    ///< Trims.SetModifiedFlag(face, flag)
        kSetFaceModified = 5,     ///< TrimFace(face).ModifiedFlag = flag
        kDeleteLayer = 6,         ///< TrimFace(face).Trim(trim).DeleteLayer(index)
        kDeleteTrimDamping = 7,   ///< TrimFace(face).Trim(trim).DeleteDampingLayer(index)
    };
    static constexpr int kEditStride = 5;
    /// Raises what the single members would raise at the first edit they refuse, changing
    /// nothing: EditTrims checks its edits with it before it makes the first.
    void CheckEdits(const QStringList& shells, const QList<int>& edits) const;
};

/// The trims of one shell: its two faces, its leaks and the damping layers bonded to its plate.
class CZoTrimMapSetAuto : public CRevoElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CZoTrimMapSetAuto(CRevoDocAuto* owner, CZoTrimMapSet* set);

    CZoTrimMapSet* Set() const;

    // --- members, in table order ---------------------------------------------------------------
    CRevoElementAuto* TrimFace(int face);                     // 1: face 0 or 1, else 3/11902 (1)
    double ShellArea() const;                                 // 2
    double ShellPerimeter() const;                            // 3
    void SetModifiedFlag(int face, bool flag);                // 4
    int LeakCount() const;                                    // 5
    CAutoObject* Leak(int i);                                 // 6
    void DeleteLeak(int i);                                   // 7
    void DeleteAllLeaks();                                    // 8
    int DampingLayerCount() const;                            // 9: base layers after the plate
    CAutoObject* DampingLayer(int i);                         // 10
    void DeleteDampingLayer(int i);                           // 11
};

/// One face of a shell, towards one cavity, with the trims on it.
class CZoTrimMapAuto : public CRevoElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CZoTrimMapAuto(CRevoDocAuto* owner, CZoTrimMap* map);

    CZoTrimMap* Map() const;

    // --- members, in table order ---------------------------------------------------------------
    bool GetModifiedFlag() const;                             // 1
    void SetModifiedFlag(bool flag);
    QString Cavity() const;                                   // 2
    int TrimCount() const;                                    // 3
    CAutoObject* Trim(int i);                                 // 4
    double GetTotalTrimArea() const;                          // 5: share of the face, 0 to 1
};
