// Plate cross-sections of the model: a uniform plate (one material, one thickness) or a
// composite plate (a stack of layers, base plate first). Shells refer to them by name.
// Every cross-section carries three settings (an int, a float, an int; defaults 0, 1.0, 0)
// that the model programs pass through unchanged.
#pragma once

#include "element/CMElement.h"

#include <vector>

class CModelData;
class CModelLayer;

class CModelXSection : public CMElement {
    DECLARE_SERIAL(CModelXSection)
public:
    explicit CModelXSection(const QString& name = QString(), CMElement* parent = nullptr);
    /// ModelXSectionKind: 1 uniform, 3 composite; the base answers 0.
    virtual int GetXSectionType() const { return 0; }
    /// Total thickness in m.
    virtual double GetThickness() const { return 0.0; }
    /// Mass per area in kg/m^2 from the model's materials; 0 when a material is missing.
    virtual double GetSurfaceDensity(const CModelData& model) const { return 0.0; }

    void GetSettings(int& s1, float& s2, int& s3) const { s1 = m_setting1; s2 = m_setting2; s3 = m_setting3; }
    void SetSettings(int s1, float s2, int s3) { m_setting1 = s1; m_setting2 = s2; m_setting3 = s3; }

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

protected:
    int m_setting1 = 0;
    float m_setting2 = 1.0f;
    int m_setting3 = 0;
};

class CModelUniformPlateXSection : public CModelXSection {
    DECLARE_SERIAL(CModelUniformPlateXSection)
public:
    explicit CModelUniformPlateXSection(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelXSection(name, parent) {}
    int GetXSectionType() const override { return 1; }
    double GetThickness() const override { return m_thickness; }
    void SetThickness(double t) { m_thickness = t; }
    /// Name of the plate's material.
    const QString& GetMaterial() const { return m_material; }
    void SetMaterial(const QString& name) { m_material = name; }
    double GetSurfaceDensity(const CModelData& model) const override;
    void Serialize(CArchive& ar) override;

private:
    double m_thickness = 0.0;
    QString m_material;
};

/// One layer of a composite cross-section.
class CModelLayer : public CMElement {
    DECLARE_SERIAL(CModelLayer)
public:
    /// `layerCode` is kept with the layer as the exporting program gives it (2 by custom).
    explicit CModelLayer(int layerCode = 2, CMElement* parent = nullptr);
    int GetLayerCode() const { return m_code; }
    const QString& GetMaterial() const { return m_material; }
    void SetMaterial(const QString& name) { m_material = name; }
    /// Thickness in m.
    double GetThickness() const { return m_thickness; }
    void SetThickness(double t) { m_thickness = t; }
    /// A further number the exporting program attaches to a damping layer (0 otherwise).
    double GetSecondValue() const { return m_second; }
    void SetSecondValue(double v) { m_second = v; }
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    int m_code = 2;
    QString m_material;
    double m_thickness = 0.0;
    double m_second = 0.0;
};

class CModelCompositPlateXSection : public CModelXSection {
    DECLARE_SERIAL(CModelCompositPlateXSection)
public:
    explicit CModelCompositPlateXSection(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelXSection(name, parent) {}
    int GetXSectionType() const override { return 3; }
    /// Sum of the layers' thicknesses.
    double GetThickness() const override;
    double GetSurfaceDensity(const CModelData& model) const override;
    int GetLayerCount() const { return GetChildCount(); }
    /// The layer at `i` (0 = base plate), null outside.
    CModelLayer* GetLayer(int i) const;
    /// Appends a layer (owned).
    CModelLayer* AddLayer(CModelLayer* layer);
    CClassAllowList AllowedChildClasses() const override;
};

/// The cross-sections of a model; children found by name.
class CModelXSectionSet : public CMElement {
    DECLARE_SERIAL(CModelXSectionSet)
public:
    explicit CModelXSectionSet(CMElement* parent = nullptr);
    CModelXSection* GetXSection(const QString& name) const;
    CModelXSection* AddXSection(CModelXSection* xsection);
    CClassAllowList AllowedChildClasses() const override;
};
