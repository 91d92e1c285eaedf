// The 3D picture of a model: its drawn geometry as the 3D model library's vertices and facets,
// one surface per face (id (face number << 16) | 50) coloured by what the face is, and one
// translucent shape per cavity drawn from the facets of the cavity's faces. The scene answers
// which subsystem a picked shape shows and which shapes show a subsystem.
#pragma once

#include "zo3dgl/CZo3DGroup.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class CModelData;
class CZo3DCAD;
class CZo3DShape;
class csShape;

class C3DModelScene : public CZo3DModel {
public:
    C3DModelScene();
    ~C3DModelScene() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// A new scene of the model's geometry (the caller references it); null when the model has
    /// no drawn geometry.
    static C3DModelScene* Make(const CModelData& model);

    CZo3DVertexSet* GetVertexSet() override { return m_pVertices; }
    CZo3DFacetSet* GetFacetSet() override { return m_pFacets; }
    CZo3DSurfaceSet* GetSurfaceSet() override { return m_pSurfaces; }

    /// The CAD geometry imported beside the model (IGES curves, Nastran element outlines).
    CZo3DCAD* GetCAD() const { return m_pCAD; }

    /// The shells and the cavities the scene shows, in model order.
    const QStringList& GetShellNames() const { return m_shellNames; }
    const QStringList& GetCavityNames() const { return m_cavityNames; }
    bool IsShell(const QString& subsystem) const { return m_shellNames.contains(subsystem); }
    bool IsCavity(const QString& subsystem) const { return m_cavityNames.contains(subsystem); }

    /// The subsystem a shape shows (a panel's surface body or a cavity's shape), empty for any
    /// other node.
    QString SubsystemOf(const csNode* node) const;
    /// The shapes that show a subsystem (empty for one the scene does not show).
    std::vector<csShape*> ShapesOf(const QString& subsystem) const;
    /// The centre of a subsystem's shapes' bounds; false when it has none.
    bool GetCenter(const QString& subsystem, csVec3f& centre) const;

    /// Shows or hides one subsystem; false when the scene does not show it.
    bool ShowSubsystem(const QString& subsystem, bool show);
    bool IsSubsystemShown(const QString& subsystem) const;
    void ShowAllShells(bool show);
    void ShowAllCavities(bool show);

    /// Paints a subsystem in a colour of its own, opaque (a result view's level colours); false
    /// when the scene does not show it.
    bool SetSubsystemColor(const QString& subsystem, const csVec3f& colour);
    /// Paints a subsystem grey, keeping its translucency: on a result map, a subsystem without
    /// a value must not wear a colour a scale could mean. False when the scene does not show it.
    bool SetSubsystemGrey(const QString& subsystem);
    /// The grey of SetSubsystemGrey.
    static csVec3f NoValueGrey() { return csVec3f(0.62f, 0.62f, 0.62f); }
    /// Every subsystem in the colour it was made with.
    void SetDefaultColors();

private:
    struct Look {
        csVec3f front;
        csVec3f back;
        float transparency = 0.0f;
    };
    struct Picture {
        std::vector<CZo3DGroup*> switches; ///< what is shown or hidden with the subsystem
        std::vector<csShape*> shapes;      ///< what is highlighted when it is selected
    };
    CZo3DCAD* m_pCAD;
    bool PaintSubsystem(const QString& subsystem, const csVec3f& colour, bool keepTranslucency);
    void AddCavities(const CModelData& model, const std::map<int, std::vector<DWORD>>& facetsOfFace);

    CZo3DVertexSet* m_pVertices;
    CZo3DFacetSet* m_pFacets;
    CZo3DSurfaceSet* m_pSurfaces;
    CZo3DGroup* m_pCavities;
    QStringList m_shellNames;
    QStringList m_cavityNames;
    std::map<QString, Picture> m_pictures;
    std::map<const csNode*, QString> m_subsystemOf;
    std::map<CZo3DShape*, Look> m_madeLook; ///< shapes painted by SetSubsystemColor, as made
};
