// Noise control treatments of the model, the trims that faces carry on their sides:
// - layered: a stack of trim layers, each a material (or a fluid gap) with a thickness;
// - user-defined: absorption and insertion-loss spectra given by name;
// - multiple: a mix of other treatments by area share, facing one cavity.
// Every treatment carries the same three settings as cross-sections (defaults 0, 1.0, 0).
#pragma once

#include "element/CMElement.h"

class CNoiseControlTreatment : public CMElement {
    DECLARE_SERIAL(CNoiseControlTreatment)
public:
    explicit CNoiseControlTreatment(const QString& name = QString(), CMElement* parent = nullptr);
    /// ModelTreatmentKind: 0 layered, 1 user-defined, 2 multiple; the base answers -1.
    virtual int GetTreatmentType() const { return -1; }
    void GetSettings(int& s1, float& s2, int& s3) const { s1 = m_setting1; s2 = m_setting2; s3 = m_setting3; }
    void SetSettings(int s1, float s2, int s3) { m_setting1 = s1; m_setting2 = s2; m_setting3 = s3; }
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

protected:
    int m_setting1 = 0;
    float m_setting2 = 1.0f;
    int m_setting3 = 0;
};

/// One layer of a layered treatment.
class CTrimLayer : public CMElement {
    DECLARE_SERIAL(CTrimLayer)
public:
    /// `layerCode` is kept with the layer as the exporting program gives it (4 by custom).
    explicit CTrimLayer(int layerCode = 4, CMElement* parent = nullptr);
    int GetLayerCode() const { return m_code; }
    /// Thickness in m.
    double GetThickness() const { return m_thickness; }
    void SetThickness(double t) { m_thickness = t; }
    /// Material name; empty for a fluid gap.
    const QString& GetMaterial() const { return m_material; }
    void SetMaterial(const QString& name) { m_material = name; }
    /// Fluid name filling the layer ("Air").
    const QString& GetFluid() const { return m_fluid; }
    void SetFluid(const QString& name) { m_fluid = name; }
    double GetLossFactor() const { return m_eta; }
    void SetLossFactor(double eta) { m_eta = eta; }
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    int m_code = 4;
    double m_thickness = 0.0;
    QString m_material;
    QString m_fluid = QStringLiteral("Air");
    double m_eta = 0.0;
};

class CLayeredNoiseControlTreatment : public CNoiseControlTreatment {
    DECLARE_SERIAL(CLayeredNoiseControlTreatment)
public:
    explicit CLayeredNoiseControlTreatment(const QString& name = QString(), CMElement* parent = nullptr)
        : CNoiseControlTreatment(name, parent) {}
    int GetTreatmentType() const override { return 0; }
    int GetLayerCount() const { return GetChildCount(); }
    /// Layer i, 0 being the one next to the panel; null outside.
    CTrimLayer* GetLayer(int i) const;
    CTrimLayer* AddLayer(CTrimLayer* layer);
    /// Sum of the layers' thicknesses (m).
    double GetThickness() const;
    /// Default fluid of gaps, "Air".
    const QString& GetFluid() const { return m_fluid; }
    void SetFluid(const QString& name) { m_fluid = name; }
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    QString m_fluid = QStringLiteral("Air");
};

class CUserDefinedNoiseControlTreatment : public CNoiseControlTreatment {
    DECLARE_SERIAL(CUserDefinedNoiseControlTreatment)
public:
    explicit CUserDefinedNoiseControlTreatment(const QString& name = QString(), CMElement* parent = nullptr)
        : CNoiseControlTreatment(name, parent) {}
    int GetTreatmentType() const override { return 1; }
    /// Names of spectra in the model's function set.
    const QString& GetAbsorptionCoeff() const { return m_absorption; }
    void SetAbsorptionCoeff(const QString& name) { m_absorption = name; }
    const QString& GetILResonant() const { return m_ilResonant; }
    void SetILResonant(const QString& name) { m_ilResonant = name; }
    const QString& GetILNonresonant() const { return m_ilNonresonant; }
    void SetILNonresonant(const QString& name) { m_ilNonresonant = name; }
    /// Mass per area of the treatment (kg/m^2).
    double GetAreaDensity() const { return m_areaDensity; }
    void SetAreaDensity(double v) { m_areaDensity = v; }
    void Serialize(CArchive& ar) override;

private:
    QString m_absorption;
    QString m_ilResonant;
    QString m_ilNonresonant;
    double m_areaDensity = 0.0;
};

/// One part of a multiple treatment: a share of the face covered by another treatment.
class CTreatment : public CMElement {
    DECLARE_SERIAL(CTreatment)
public:
    explicit CTreatment(int partCode = 4, CMElement* parent = nullptr);
    int GetPartCode() const { return m_code; }
    /// Share of the face, 0 to 1.
    double GetRatio() const { return m_ratio; }
    void SetRatio(double r) { m_ratio = r; }
    /// Name of the referred treatment.
    const QString& GetTrimRef() const { return m_ref; }
    void SetTrimRef(const QString& name) { m_ref = name; }
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    int m_code = 4;
    double m_ratio = 0.0;
    QString m_ref;
};

class CMultipleNoiseControlTreatment : public CNoiseControlTreatment {
    DECLARE_SERIAL(CMultipleNoiseControlTreatment)
public:
    explicit CMultipleNoiseControlTreatment(const QString& name = QString(), CMElement* parent = nullptr)
        : CNoiseControlTreatment(name, parent) {}
    int GetTreatmentType() const override { return 2; }
    /// The cavity the treatment faces.
    const QString& GetCavity() const { return m_cavity; }
    void SetCavity(const QString& name) { m_cavity = name; }
    int GetTreatmentCount() const { return GetChildCount(); }
    CTreatment* GetTreatment(int i) const;
    CTreatment* AddTreatment(CTreatment* part);
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    QString m_cavity;
};

/// The treatments of a model; children found by name.
class CNoiseControlTreatmentSet : public CMElement {
    DECLARE_SERIAL(CNoiseControlTreatmentSet)
public:
    explicit CNoiseControlTreatmentSet(CMElement* parent = nullptr);
    CNoiseControlTreatment* GetTreatment(const QString& name) const;
    CNoiseControlTreatment* AddTreatment(CNoiseControlTreatment* treatment);
    CClassAllowList AllowedChildClasses() const override;
};
