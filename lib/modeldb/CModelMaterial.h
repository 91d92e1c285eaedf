// Materials of the model: fluids (kind 0), isotropic solids (1), foams (3) and fibres (4).
// Cross-sections, cavities and treatment layers refer to them by name. SI units throughout:
// kg/m^3, Pa, N s/m^4 (flow resistivity), m (characteristic lengths), m/s.
#pragma once

#include "element/CMElement.h"

class CModelMaterial : public CMElement {
    DECLARE_SERIAL(CModelMaterial)
public:
    explicit CModelMaterial(const QString& name = QString(), CMElement* parent = nullptr);
    /// ModelMaterialKind; the base class answers -1 (unknown).
    virtual int GetKind() const { return -1; }
    /// Density in kg/m^3.
    double GetDensity() const { return m_density; }
    void SetDensity(double density) { m_density = density; }

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

protected:
    double m_density = 0.0;
};

class CModelFluid : public CModelMaterial {
    DECLARE_SERIAL(CModelFluid)
public:
    explicit CModelFluid(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelMaterial(name, parent) {}
    int GetKind() const override { return 0; }
    /// Speed of sound in m/s.
    double GetSpeedOfSound() const { return m_speed; }
    void SetSpeedOfSound(double c) { m_speed = c; }
    void Serialize(CArchive& ar) override;

private:
    double m_speed = 343.0;
};

class CModelIsotropicSolid : public CModelMaterial {
    DECLARE_SERIAL(CModelIsotropicSolid)
public:
    explicit CModelIsotropicSolid(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelMaterial(name, parent) {}
    int GetKind() const override { return 1; }
    /// Young's modulus (Pa).
    double GetYoungsModulus() const { return m_E; }
    void SetYoungsModulus(double E) { m_E = E; }
    /// Shear modulus (Pa).
    double GetShearModulus() const { return m_G; }
    void SetShearModulus(double G) { m_G = G; }
    /// Poisson's ratio E / (2 G) - 1; 0 when G is 0.
    double GetPoissonRatio() const;
    /// Structural loss factor.
    double GetLossFactor() const { return m_eta; }
    void SetLossFactor(double eta) { m_eta = eta; }
    /// Loss factor for mass (the auxiliary real of the material set's AddIsotropicSolid).
    double GetLossFactorMass() const { return m_etaMass; }
    void SetLossFactorMass(double v) { m_etaMass = v; }
    void Serialize(CArchive& ar) override;

private:
    double m_E = 0.0;
    double m_G = 0.0;
    double m_eta = 0.0;
    double m_etaMass = 0.0;
};

/// Parameters the porous kinds share (Johnson-Champoux-Allard).
class CModelPorousMaterial : public CModelMaterial {
    DECLARE_SERIAL(CModelPorousMaterial)
public:
    explicit CModelPorousMaterial(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelMaterial(name, parent) {}
    double GetFlowResistivity() const { return m_sigma; }
    void SetFlowResistivity(double v) { m_sigma = v; }
    double GetPorosity() const { return m_porosity; }
    void SetPorosity(double v) { m_porosity = v; }
    double GetTortuosity() const { return m_tortuosity; }
    void SetTortuosity(double v) { m_tortuosity = v; }
    /// Thermal characteristic length (m).
    double GetThermalLength() const { return m_tcl; }
    void SetThermalLength(double v) { m_tcl = v; }
    /// Viscous characteristic length (m).
    double GetViscousLength() const { return m_vcl; }
    void SetViscousLength(double v) { m_vcl = v; }
    double GetLossFactor() const { return m_eta; }
    void SetLossFactor(double v) { m_eta = v; }
    void Serialize(CArchive& ar) override;

protected:
    double m_sigma = 0.0;
    double m_porosity = 0.0;
    double m_tortuosity = 0.0;
    double m_tcl = 0.0;
    double m_vcl = 0.0;
    double m_eta = 0.0;
};

/// An elastic porous material: the porous parameters and a frame with E, G and Poisson's ratio.
class CModelFoam : public CModelPorousMaterial {
    DECLARE_SERIAL(CModelFoam)
public:
    explicit CModelFoam(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelPorousMaterial(name, parent) {}
    int GetKind() const override { return 3; }
    double GetYoungsModulus() const { return m_E; }
    void SetYoungsModulus(double E) { m_E = E; }
    double GetShearModulus() const { return m_G; }
    void SetShearModulus(double G) { m_G = G; }
    double GetPoissonRatio() const { return m_nu; }
    void SetPoissonRatio(double nu) { m_nu = nu; }
    void Serialize(CArchive& ar) override;

private:
    double m_E = 0.0;
    double m_G = 0.0;
    double m_nu = 0.0;
};

/// A limp fibrous material: the porous parameters only.
class CModelFiber : public CModelPorousMaterial {
    DECLARE_SERIAL(CModelFiber)
public:
    explicit CModelFiber(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelPorousMaterial(name, parent) {}
    int GetKind() const override { return 4; }
};

/// The materials of a model; children found by name.
class CModelMaterialSet : public CMElement {
    DECLARE_SERIAL(CModelMaterialSet)
public:
    explicit CModelMaterialSet(CMElement* parent = nullptr);
    CModelMaterial* GetMaterial(const QString& name) const;
    /// Adds a material (the set owns it); replaces nothing, so callers delete a namesake first.
    CModelMaterial* AddMaterial(CModelMaterial* material);
    /// Adds a new isotropic solid with these values and returns it.
    CModelIsotropicSolid* AddIsotropicSolid(const QString& name, double density, double E, double G,
                                            double lossFactor, double lossFactorMass);
    CClassAllowList AllowedChildClasses() const override;
};
