// 3D groups: a scene switch that is also a library object (shown means all children drawn),
// with searches through the scene by id, type code or name, and updates that travel along the
// references from an object to the objects built on it. The model root and the groups that
// belong to one model are built on it.
#pragma once

#include "zo3dgl/CZoObject.h"

#include "opvex/csGroup.h"

#include <unordered_set>

class CZo3DModel;
class CZo3DVertexSet;
class CZo3DFacetSet;
class CZo3DSurfaceSet;

/// Which face of a shape a material lights.
enum EZoFace { ZO_FRONT = 0, ZO_BACK = 1 };

class CZo3DGroup : public csSwitch, public CZo3DObject {
    DECLARE_SERIAL(CZo3DGroup)
public:
    CZo3DGroup();
    ~CZo3DGroup() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// The object name and the node name.
    void SetName(const QString& name) override;
    /// Shows all children or none.
    virtual void Show(bool show);
    bool IsVisible() const { return getWhichChild() == ALL_CHILDREN; }

    /// The library object a scene node is, or null for other nodes.
    static CZo3DObject* As3DObject(csNode* node);

    /// The 3D object of that id at up to `depth` levels below `start` (null: this group),
    /// walking every kind of group; 1 when found.
    int Find3D(DWORD id, CZo3DObject*& out, int depth, csGroup* start = nullptr) const;
    /// Every 3D object whose id has this type code, walking every kind of group.
    void Find3D(WORD type, CZoPtrArray<CZo3DObject>& out, int depth, csGroup* start = nullptr) const;
    /// Every 3D object whose node name is exactly the text, walking through 3D groups only.
    void Find3D(const QString& name, CZoPtrArray<CZo3DObject>& out, int depth) const;

    /// Updates the object of that id, then (depth first) every object it references, passing
    /// the flag it had before its update down the chain. An object reached along two paths is
    /// updated once per path; a reference back into the path being followed is not followed.
    virtual void UpdateAll(DWORD id);
    /// Sets the flag on the object and every object it references.
    virtual void SetAllModifiedFlags(DWORD id, bool flag);
    /// Updates level by level: the given objects, then those they reference, and so on.
    void UpdateAllList(const CZoArray& ids);

    /// Object part and visibility (1 shown, 0 hidden); children are not written.
    void Serialize(CArchive& ar) override;

private:
    CZo3DObject* FindById(DWORD id) const;
    static int Count3DObjects(const csGroup* group);

    // The ids on the path UpdateAll or SetAllModifiedFlags is following.
    std::unordered_set<DWORD> m_path;
};

/// A group that belongs to one model.
class CZo3DModelGroup : public CZo3DGroup {
    DECLARE_SERIAL(CZo3DModelGroup)
public:
    explicit CZo3DModelGroup(CZo3DModel* model = nullptr);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    CZo3DModel* GetModel() const { return m_pModel; }
    virtual void SetModel(CZo3DModel* model) { m_pModel = model; }

private:
    CZo3DModel* m_pModel;
};

/// The root of one model; the concrete model owns the three sets and hands them out.
class CZo3DModel : public CZo3DGroup {
public:
    CZo3DModel();
    virtual CZo3DVertexSet* GetVertexSet() = 0;
    virtual CZo3DFacetSet* GetFacetSet() = 0;
    virtual CZo3DSurfaceSet* GetSurfaceSet() = 0;
};
