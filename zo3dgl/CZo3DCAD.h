// Imported CAD geometry beside a model: the container of the imported files' roots, the root of
// one file (a transform that holds its groups, with its curves' tessellation settings), a group
// of entities sharing one lit colour, and an entity whose shapes carry the CAD marker that tells
// picking they are CAD geometry. Only Nastran roots are kept in a document's archive.
#pragma once

#include "zo3dgl/CZo3DGroup.h"

struct csHit;
struct opVec3;
class csAppearance;
class csMaterial;
class CZo3DCADGroup;
class CZo3DCADRoot;

class CZo3DCAD : public CZo3DGroup {
public:
    /// Kinds of CAD file.
    enum ECADType { IGES = 0, NASTRAN = 1 };

    CZo3DCAD();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Reads a CAD file and appends its root. Null, after a message, when a file of the same name
    /// (without folder; letter case counts) is imported already, and null without one for an
    /// unknown kind or a reader that gives up. A bad file, an unreadable one and the user's
    /// Cancel raise the reader's exception; the container stays as it was. Units, scale and
    /// grouping by property are the Nastran reader's.
    CZo3DCADRoot* Import(const QString& path, int type, int units, float scale, int groupByPID);
    /// Import's read alone: the root read, not added (the caller adds it with AddCAD once it has
    /// done what it does first). Null, errors and Cancel as Import.
    csRef<CZo3DCADRoot> Read(const QString& path, int type, int units, float scale, int groupByPID);

    int GetCADCount() const { return getChildCount(); }
    CZo3DCADRoot* GetCAD(int i) const;
    /// Appends an imported root (the container references it).
    void AddCAD(CZo3DCADRoot* root);

    /// When the hit lies on CAD line geometry: true, and the outline's vertex nearest the pick
    /// ray (in scene coordinates) in `point`.
    static bool HitTest(const csHit& hit, csVec3f& point);

    /// Shows every Nastran root turned a quarter about z (0 one way, 1 the other), mirrored in x
    /// (0) or y (1), or as read; each call replaces the one before.
    void Rotation(int direction);
    void Flip(int axis);
    void Reset();

    /// The count of roots, then per root its kind and, for a Nastran root, its record.
    void Serialize(CArchive& ar) override;
    /// The container's own group record, then the list with every Nastran root's full record.
    virtual void Serialize2(CArchive& ar);
    /// Stores the record Serialize2 would store once `added` (a root read but not added yet) is
    /// appended. Reads the roots only, so it may run on another thread while nothing changes them.
    void Store2With(CArchive& ar, CZo3DCADRoot* added);

private:
    void SerializeRoots(CArchive& ar, bool full, CZo3DCADRoot* added = nullptr);
};

class CZo3DCADRoot : public CZo3DGroup {
public:
    explicit CZo3DCADRoot(const QString& name);
    ~CZo3DCADRoot() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Fills the root from the file; nonzero on success.
    virtual int Read(const QString& path) = 0;

    csTransform* GetTransform() const { return m_pTransform; }
    void AddGroup(CZo3DCADGroup* group);
    int GetGroupCount() const;
    CZo3DCADGroup* GetGroup(int i) const;
    /// Stores the curves' tessellation settings and tessellates every entity again.
    void SetTessellation(float tolerance, int segments);
    void GetTessellation(float& tolerance, int& segments) const
    {
        tolerance = m_tolerance;
        segments = m_segments;
    }

    /// Group record, name, tessellation tolerance and segment count. Loading sets the settings
    /// without tessellating again.
    void Serialize(CArchive& ar) override;

protected:
    float m_tolerance = 1.0f;
    int m_segments = 100;

private:
    csTransform* m_pTransform;
};

class CZo3DCADGroup : public CZo3DGroup {
public:
    explicit CZo3DCADGroup(const QString& name);
    ~CZo3DCADGroup() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Gives the entity the group's appearance and appends it.
    virtual void AddEntity(class CZo3DCADEntity* entity);
    /// The emissive and diffuse colour of the group's material.
    virtual void SetColor(const csVec3f& colour);
    virtual void GetColor(csVec3f& colour) const;

private:
    csMaterial* m_pMaterial;
    csAppearance* m_pAppearance;
};

class CZo3DCADEntity : public csTransform {
public:
    CZo3DCADEntity();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Sets the appearance of every shape among the children.
    void SetApp(csAppearance* appearance);
    /// Tessellates the curve shapes among the children again.
    virtual void DoTess(double tolerance, int segments);
    /// The angle in [0, 2 pi) of a point on a circle of radius r about the origin, from +x;
    /// points a little off the circle (rounding) are taken onto it.
    static double GetT(const opVec3& p, double radius);
    /// True when a node carries the CAD marker.
    static bool IsCADGeometry(const csNode* node);

protected:
    /// Marks the node as CAD geometry and appends it; null is ignored.
    virtual void AddObject(csNode* node);
};
