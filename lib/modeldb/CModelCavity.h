// An acoustic subsystem of the model: an enclosed (or exterior) air volume.
#pragma once

#include "modeldb/CModelSubsystem.h"

class CModelCavity : public CModelSubsystem {
    DECLARE_SERIAL(CModelCavity)
public:
    explicit CModelCavity(const QString& name = QString(), CMElement* parent = nullptr);

    /// Volume in m^3.
    double GetVolume() const { return m_volume; }
    void SetVolume(double volume) { m_volume = volume; }
    /// Surface area of the boundary in m^2.
    double GetSurfaceArea() const { return m_surfaceArea; }
    void SetSurfaceArea(double area) { m_surfaceArea = area; }
    /// Name of the fluid material (a CModelFluid of the material set), "Air" by default.
    const QString& GetFluid() const { return m_fluid; }
    void SetFluid(const QString& fluid) { m_fluid = fluid; }

    void Serialize(CArchive& ar) override;

private:
    double m_volume = 0.0;
    double m_surfaceArea = 0.0;
    QString m_fluid = QStringLiteral("Air");
};
