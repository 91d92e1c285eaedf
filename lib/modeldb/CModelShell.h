// A structural subsystem of the model: a plate or shell panel with its area, perimeter,
// cross-section and mass, and the geometry the face-direction tests need (centre, normal).
#pragma once

#include "modeldb/CModelSubsystem.h"

class CModelShell : public CModelSubsystem {
    DECLARE_SERIAL(CModelShell)
public:
    /// Wave fields a shell carries (bits of GetWaveTypes).
    enum WaveBits { waveFlexural = 1, waveExtensional = 2, waveShear = 4, waveAll = 7 };

    explicit CModelShell(const QString& name = QString(), CMElement* parent = nullptr);

    /// Area in m^2 (above 0 in a valid model).
    double GetArea() const { return m_area; }
    void SetArea(double area) { m_area = area; }
    /// Perimeter in m.
    double GetPerimeter() const { return m_perimeter; }
    void SetPerimeter(double perimeter) { m_perimeter = perimeter; }

    /// Name of the shell's cross-section in the model's cross-section set (may be empty).
    const QString& GetXSection() const { return m_xsection; }
    void SetXSection(const QString& name) { m_xsection = name; }

    /// Mass in kg: the value set, else area x surface density of the cross-section
    /// (0 when the cross-section or its materials cannot be found).
    double GetMass() const;
    /// Fixes the mass (for example the trim mass a caller computed).
    void SetMass(double mass) { m_mass = mass; m_massSet = true; }
    /// Back to the mass computed from the cross-section.
    void ResetMass() { m_mass = 0.0; m_massSet = false; }
    bool IsMassSet() const { return m_massSet; }
    /// Surface density of the cross-section in kg/m^2, 0 when unknown.
    double GetSurfaceDensity() const;

    /// Bits of WaveBits.
    int GetWaveTypes() const { return m_waveTypes; }
    void SetWaveTypes(int bits) { m_waveTypes = bits; }

    /// Unit normal of the panel; its positive side is face side 0.
    void GetNormal(double& x, double& y, double& z) const { x = m_normal[0]; y = m_normal[1]; z = m_normal[2]; }
    /// Stores the normal normalised; a zero vector is stored as zero (no direction known).
    void SetNormal(double x, double y, double z);

    /// The shell's first face, or null.
    CModelFace* GetFirstFace() const;

    void Serialize(CArchive& ar) override;

private:
    double m_area = 0.0;
    double m_perimeter = 0.0;
    QString m_xsection;
    double m_mass = 0.0;
    bool m_massSet = false;
    int m_waveTypes = waveAll;
    double m_normal[3] = {0.0, 0.0, 0.0};
};
