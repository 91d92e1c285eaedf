// What a shape is: an appearance (material, lighting, transparency, polygon mode) and a list of
// geometries. Appearances, materials and geometries may be shared between shapes; a shape holds a
// reference on each.
#pragma once

#include "opvex/csNode.h"

#include <vector>

class csGeometry;

// Colours and finish of a surface. Setters of drawn values store first and call updateCoin()
// second, so the update reads the new value; a new drawn property must keep that order. Values are
// stored as given, with no clamping to a range.
class csMaterial : public csNode {
public:
    csMaterial();
    static const csType* getClassType();
    // getClassType() names the class without an object, while getType() answers for the object
    // behind a base pointer. A derived class must override it, or its objects report the parent's
    // type.
    const csType* getType() const override { return getClassType(); }

    void setAmbientIntensity(float v) { m_ambientIntensity = v; updateCoin(); }
    float getAmbientIntensity() const { return m_ambientIntensity; }
    void setAmbientColor(const csVec3f& c) { m_ambient = c; updateCoin(); }
    const csVec3f& getAmbientColor() const { return m_ambient; }
    void setDiffuseColor(const csVec3f& c) { m_diffuse = c; updateCoin(); }
    const csVec3f& getDiffuseColor() const { return m_diffuse; }
    void setSpecularColor(const csVec3f& c) { m_specular = c; updateCoin(); }
    const csVec3f& getSpecularColor() const { return m_specular; }
    void setEmissiveColor(const csVec3f& c) { m_emissive = c; updateCoin(); }
    const csVec3f& getEmissiveColor() const { return m_emissive; }
    // Colour indices of an indexed-colour display: stored and written, not drawn.
    void setAmbientIndex(short i) { m_ambientIndex = i; }
    short getAmbientIndex() const { return m_ambientIndex; }
    void setDiffuseIndex(short i) { m_diffuseIndex = i; }
    short getDiffuseIndex() const { return m_diffuseIndex; }
    void setSpecularIndex(short i) { m_specularIndex = i; }
    short getSpecularIndex() const { return m_specularIndex; }
    void setShininess(float v) { m_shininess = v; updateCoin(); }
    float getShininess() const { return m_shininess; }
    /// 0 opaque to 1 invisible.
    void setTransparency(float v) { m_transparency = v; updateCoin(); }
    float getTransparency() const { return m_transparency; }

private:
    // A material left untouched is an opaque light grey with no highlight and no glow, since
    // specular and emissive start black.
    float m_ambientIntensity = 0.2f;
    csVec3f m_ambient{0.2f, 0.2f, 0.2f};
    csVec3f m_diffuse{0.8f, 0.8f, 0.8f};
    csVec3f m_specular{0.0f, 0.0f, 0.0f};
    csVec3f m_emissive{0.0f, 0.0f, 0.0f};
    short m_ambientIndex = 0;
    short m_diffuseIndex = 0;
    short m_specularIndex = 0;
    float m_shininess = 0.2f;
    float m_transparency = 0.0f;
};

// Groups the settings that decide how a shape's surfaces are drawn. Lighting and transparency
// start off and polygons start filled, so a fresh appearance with no material is a usable state
// that readers must handle.
class csAppearance : public csNode {
public:
    /// Polygon modes.
    static constexpr int LINE_PMODE = 1;
    static constexpr int FILL_PMODE = 2;

    csAppearance();
    ~csAppearance() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setMaterial(csMaterial* m);
    csMaterial* getMaterial() const { return m_material; }
    /// The material of back faces; drawing lights both faces with the front material.
    void setBackMaterial(csMaterial* m);
    csMaterial* getBackMaterial() const { return m_backMaterial; }
    void setLightEnable(bool on);
    bool getLightEnable() const { return m_light; }
    void setTranspMode(int mode) { m_transpMode = mode; }
    int getTranspMode() const { return m_transpMode; }
    // The switch is kept apart from the mode, so turning transparency off and on again does not
    // lose the mode chosen with setTranspMode().
    void setTranspEnable(bool on) { m_transpEnable = on; }
    bool getTranspEnable() const { return m_transpEnable; }
    void setPolyMode(int mode);
    int getPolyMode() const { return m_polyMode; }
    void setMaterialModeEnable(bool on) { m_materialMode = on; }
    bool getMaterialModeEnable() const { return m_materialMode; }

private:
    // Null until set, as is the back material; callers of the getters must check before using the
    // result.
    csMaterial* m_material = nullptr;
    csMaterial* m_backMaterial = nullptr;
    bool m_light = false;
    int m_transpMode = 0;
    bool m_transpEnable = false;
    int m_polyMode = FILL_PMODE;
    bool m_materialMode = false;
};

// The pointers are raw and their references are counted by hand, so copying, assigning and
// destroying are written out: a memberwise copy would share the pointers without taking references
// of its own.
class csShape : public csNode {
public:
    csShape();
    csShape(const csShape& o);
    csShape& operator=(const csShape& o);
    ~csShape() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setAppearance(csAppearance* app);
    csAppearance* getAppearance() const { return m_appearance; }

    int getGeometryCount() const { return int(m_geometries.size()); }
    // The index is not checked: it must lie in 0 to getGeometryCount() - 1, and a negative one
    // turns into a huge size_t.
    csGeometry* getGeometry(int i) const { return m_geometries[size_t(i)]; }
    /// Appends a geometry (the shape references it); null is ignored.
    void addGeometry(csGeometry* g);
    void insertGeometry(int index, csGeometry* g);
    /// Puts `g` at position i (the old one is let go).
    void setGeometry(int i, csGeometry* g);
    void removeGeometry(int i);
    void removeAllGeometries();

    void getSphereBound(csSphereBound& out) const override;

private:
    // Null until setAppearance() gives one, so getAppearance() can return null.
    csAppearance* m_appearance = nullptr;
    // Each entry stands for a reference held by the shape. Change the list through the methods
    // above, so that references are taken and dropped along with the entries.
    std::vector<csGeometry*> m_geometries;
};
