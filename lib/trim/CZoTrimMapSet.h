// The trims of one shell (named after it): two trim maps, one per face, the shell's base
// layers (its plate first, then bonded damping layers), its area and perimeter, the plate's
// loss-factor (Ep) and modulus spectra, its leaks and its scan grid.
#pragma once

#include "element/CMElement.h"
#include "trim/CZoDampingLayer.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrimGrid.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"

#include <memory>
#include <vector>

class CZoFunc;
class CModelData;

class CZoTrimMapSet : public CMElement {
    DECLARE_SERIAL(CZoTrimMapSet)
public:
    /// Element type of a trim map set (below the trim database).
    static constexpr int kTypeId = 4500;

    /// A set with its two faces "Face 1" and "Face 2" (cavities unknown).
    explicit CZoTrimMapSet(const QString& name = QString(), CMElement* parent = nullptr);
    ~CZoTrimMapSet() override;
    /// Copies everything but the name, the parent and the faces' cavities, which stay.
    CZoTrimMapSet& operator=(const CZoTrimMapSet& other);
    bool operator==(const CZoTrimMapSet& other) const;

    // Faces.
    /// Trim map 0 or 1, null otherwise.
    CZoTrimMap* GetTrimMap(int face) const;
    /// The face looking into `cavity`: 0, 1, or -1 when neither does.
    int GetFace(const QString& cavity) const;
    QString GetCavity(int face) const;
    int IsModified(int face) const;
    void SetModifiedFlag(int face, int v);
    /// Gives every layered trim of the face without layers (or a bare face a whole-face
    /// trim) an empty air-gap layer, so that the engine computes the bare plate.
    void SetDummyTrimLayer(int face);

    // Base layers.
    int GetBaseLayerCount() const { return int(m_baseLayers.size()); }
    CZoTrimLayer* GetBaseLayer(int i = 0) const;
    CZoTrimLayer* AddBaseLayer(CZoTrimLayer* layer);
    bool DeleteBaseLayer(int i);
    const std::vector<std::unique_ptr<CZoTrimLayer>>& GetBaseLayers() const { return m_baseLayers; }
    /// Reads the shell's plate from the model into the first base layer (or copies `layer`
    /// when given) and marks both faces modified.
    bool SetBasePlateProps(const CModelData& model, const CZoTrimLayer* layer = nullptr);

    // Geometry and mass.
    double GetArea() const { return m_dArea; }
    void SetArea(double a) { m_dArea = a; }
    double GetPerimeter() const { return m_dPerimeter; }
    void SetPerimeter(double p) { m_dPerimeter = p; }
    /// Mass of the shell (kg): the plate with its base layers, plus the trims of both faces
    /// by their applied areas.
    double GetMass() const;
    /// mass[0] = plate with base layers, mass[1] = with the trims.
    void GetMass(double mass[2]) const;
    /// Share of the shell that trims leave out (0 to 1).
    double GetExcludeTrimArea() const { return m_dExclude; }
    bool SetExcludeTrimArea(double share);

    /// Frequency of band `band` (from the set's spectra or the database's band table).
    double BandFrequency(int band) const;
    /// Surface mass and loss factor of the bare shell in band `band`.
    bool GetBasePlateProps(int band, double& m, double& eta) const;
    /// Surface mass, bending stiffness and loss factor of the bare shell (base layers bonded).
    bool GetBasePlateProps(int band, double& m, double& B, double& eta) const;
    /// Bending wave number (rad/m) and modal density (per rad/s) per band for `count` bands.
    bool GetBendingWaveProps(double* k, double* n, int count) const;
    /// Total thickness and mean density of the bonded base layers, and per band the Young's
    /// modulus of a uniform plate of that thickness with the same bending stiffness.
    bool GetCombinedProps(double& density, double& thickness, double* E, int count) const;
    /// The bare shell's section in band `band` (base layers bonded): surface mass, bending
    /// stiffness about its neutral axis and membrane stiffness, each with its Poisson's ratio.
    /// A layered section is far stiffer in-plane than the uniform plate of GetCombinedProps.
    bool GetSectionProps(int band, CZoCompositePlate& section) const;
    /// Poisson's ratio of the base plate (its first base layer); 0.3 when the layer has none.
    double GetPoissonRatio() const;
    /// The damping layers (the base layers after the plate).
    int GetSmearedDampingLayers(std::vector<const CZoTrimLayer*>& layers) const;
    /// Bending stiffness of the plate with `layers` bonded to it in band `band`.
    double CalcSmearedBendingStiffness(int band, const std::vector<const CZoTrimLayer*>& layers) const;

    // Spectra.
    /// Plate loss factor per band (Ep), null when none.
    CZoFunc* GetEp() const { return m_ep.get(); }
    void CopyEp(const CZoFunc* ep);
    /// Young's modulus of the base plate per band ("Plate Tensile Modulus"), null when none.
    CZoFunc* GetEFunc() const { return m_eFunc.get(); }
    void CopyEFunc(const CZoFunc* f);
    /// Loss factor of the damped shell per band ("Plate Loss Factor"), null when none.
    CZoFunc* GetLossFactorFunc() const { return m_lossFunc.get(); }
    void CopyLossFactorFunc(const CZoFunc* f);
    /// Result functions kept below the set (transmission losses).
    CMElement* GetTL() const;
    CMElement* AddTL(CMElement* tl);

    // Leaks.
    int GetLeakCount() const { return int(m_leaks.size()); }
    CZoLeak* GetLeak(int i) const;
    CZoLeak* GetLeak(const QString& name) const;
    /// Appends and owns the leak.
    CZoLeak* AddLeak(CZoLeak* leak);
    /// Removes leak i and deletes it, or hands it to the caller when `del` is false.
    CZoLeak* RemoveLeak(int i, bool del = true);
    void DeleteAllLeaks() { m_leaks.clear(); }

    CZoTrimGrid& GetGrid() { return m_grid; }
    const CZoTrimGrid& GetGrid() const { return m_grid; }

    // User lock.
    bool IsLocked() const { return m_nLock != 0; }
    int GetLockNum() const { return m_nLock; }
    void SetLockNum(int lock) { m_nLock = lock; }
    void Unlock() { m_nLock = 0; }

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    std::vector<std::unique_ptr<CZoTrimLayer>> m_baseLayers;
    double m_dArea = 0.0;
    double m_dPerimeter = 0.0;
    double m_dExclude = 0.0;
    int m_nLock = 0;
    std::unique_ptr<CZoFunc> m_ep;
    std::unique_ptr<CZoFunc> m_eFunc;
    std::unique_ptr<CZoFunc> m_lossFunc;
    std::vector<std::unique_ptr<CZoLeak>> m_leaks;
    CZoTrimGrid m_grid;
};
