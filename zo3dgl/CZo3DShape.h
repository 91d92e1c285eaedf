// 3D shapes: a scene shape that is also a library object, with its own appearance, a front and
// a back material and one colour for the whole shape. The model shape belongs to one model.
#pragma once

#include "zo3dgl/CZo3DGroup.h"

#include "opvex/csShape.h"

class CZo3DShape : public csShape, public CZo3DObject {
    DECLARE_SERIAL(CZo3DShape)
public:
    CZo3DShape();
    ~CZo3DShape() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// The object name and the node name.
    void SetName(const QString& name) override;
    /// The shape's colour, set as the diffuse colour of that face's material.
    virtual void SetColor(const csVec3f& colour, EZoFace face);
    /// The shape's one colour (the face is not looked at).
    void GetColor(csVec3f& colour, EZoFace face = ZO_FRONT) const;
    csMaterial* GetMaterial(EZoFace face) const { return m_materials[face == ZO_BACK ? 1 : 0]; }

    /// Object part, the name again, then per material (front, back) its ambient intensity and
    /// colour, the shape's colour as diffuse, specular and emissive colours, the three colour
    /// indices, shininess and transparency.
    void Serialize(CArchive& ar) override;

private:
    csMaterial* m_materials[2] = {nullptr, nullptr};
    csVec3f m_colour;
};

class CZo3DModelShape : public CZo3DShape {
    DECLARE_SERIAL(CZo3DModelShape)
public:
    explicit CZo3DModelShape(CZo3DModel* model = nullptr);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    CZo3DModel* GetModel() const { return m_pModel; }
    virtual void SetModel(CZo3DModel* model) { m_pModel = model; }

private:
    CZo3DModel* m_pModel;
};
