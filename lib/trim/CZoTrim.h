// One trim on a face of a shell: either a layered trim (a stack of trim layers on the shell's
// base layers, computed by the trim engine) or a spectra trim given by measured insertion-loss
// and absorption functions. It covers a share of the shell's area (its applied area).
#pragma once

#include "archive/CObject.h"
#include "trim/CZoDampingLayer.h"
#include "trim/CZoTrimLayer.h"

#include <memory>
#include <vector>

class CArchive;
class CZoFunc;
class COctaveManager;
class CModelData;

class CZoTrim : public CObject {
    DECLARE_SERIAL(CZoTrim)
public:
    /// Slots of the trim's four band functions.
    enum FuncSlot { funcILResonant = 0, funcIL = 1, funcUser = 2, funcAbsorption = 3, funcCount = 4 };

    CZoTrim();
    ~CZoTrim() override;
    /// A full copy, applied area included.
    CZoTrim(const CZoTrim& other);
    /// Copies everything but the applied area: a trim that takes another's make-up keeps the
    /// share of the face it was given, so a face never ends up over its area by assignment.
    CZoTrim& operator=(const CZoTrim& other);
    bool operator==(const CZoTrim& other) const;
    bool operator!=(const CZoTrim& other) const { return !(*this == other); }

    /// Applied area: the share of the shell's area the trim covers (0 to 1).
    double GetAppliedArea() const { return m_dAppliedArea; }
    void SetAppliedArea(double share) { m_dAppliedArea = share; }

    /// 1: layered (computed from the layers); 0: given by IL and absorption functions.
    int GetKind() const { return m_nKind; }
    void SetKind(int kind) { m_nKind = kind; }
    bool IsLayered() const { return m_nKind != 0; }

    // Trim layers, the one next to the panel first.
    int GetLayerCount() const { return int(m_layers.size()); }
    CZoTrimLayer* GetLayer(int i) const;
    /// Appends and owns the layer; returns it (null for null).
    CZoTrimLayer* AddLayer(CZoTrimLayer* layer);
    bool DeleteLayer(int i);
    void DeleteAllLayers();
    bool SwapLayer(int i, int j);
    /// Total thickness of the trim layers (m).
    double GetThickness() const;
    /// Mass per area of the trim layers (kg/m^2).
    double GetLayerMass() const;

    // Base layers: the shell's own plate first, then damping or sheet layers bonded to it.
    int GetBaseLayerCount() const { return int(m_baseLayers.size()); }
    CZoTrimLayer* GetBaseLayer(int i = 0) const;
    CZoTrimLayer* AddBaseLayer(CZoTrimLayer* layer);
    bool DeleteBaseLayer(int i);
    void DeleteAllBaseLayers();
    /// Replaces the base layers by copies of `layers`.
    void CopyTrimLayerList(const std::vector<std::unique_ptr<CZoTrimLayer>>& layers);
    const std::vector<std::unique_ptr<CZoTrimLayer>>& GetBaseLayers() const { return m_baseLayers; }
    const std::vector<std::unique_ptr<CZoTrimLayer>>& GetLayers() const { return m_layers; }

    // Values of spectra trims and damping.
    double GetAreaDensity() const { return m_dAreaDensity; }
    void SetAreaDensity(double v) { m_dAreaDensity = v; }
    double GetBaseLoss() const { return m_dBaseLoss; }
    void SetBaseLoss(double v) { m_dBaseLoss = v; }
    bool HasDampingCoat() const { return m_bDampingCoat; }
    void SetDampingCoat(bool on) { m_bDampingCoat = on; }
    double GetDampingPercent() const { return m_dDampingPercent; }
    void SetDampingPercent(double v) { m_dDampingPercent = v; }
    int GetDampingMode() const { return m_nDampingMode; }
    void SetDampingMode(int mode) { m_nDampingMode = mode; }
    /// True when the IL function was computed from the layers (not given).
    bool IsILFromLayers() const { return m_bILFromLayers; }
    void SetILFromLayers(bool on) { m_bILFromLayers = on; }

    /// The plate loss-factor spectrum (Ep) of the trim's plate, null when none.
    CZoFunc* GetEp() const { return m_ep.get(); }
    /// Takes a copy of `ep` as the trim's Ep spectrum (null removes it).
    void CopyFunc(const CZoFunc* ep);
    /// Band function of a slot (null when none); SetFunc owns the function given.
    CZoFunc* GetFunc(int slot) const;
    void SetFunc(int slot, CZoFunc* func);
    CZoFunc* GetIL() const { return GetFunc(funcIL); }
    CZoFunc* GetAbsorption() const { return GetFunc(funcAbsorption); }
    /// Creates the IL and absorption functions on `bands` where missing (values 0).
    void CreateFuncs(const COctaveManager& bands);
    /// The same on the model's bands.
    void CreateFuncs(const CModelData& model);

    /// Frequency of band `band` as the trim's functions know it, 0 when unknown.
    double BandFrequency(int band) const;
    /// Surface mass m (kg/m^2), real bending stiffness B (N m) and loss factor of the trimmed
    /// plate in band `band`: the base layers bonded together (Ross-Kerwin-Ungar), the plate's
    /// loss factor taken from Ep where it has a value. With `withTrimMass` the trim layers' mass
    /// is added to m; without `withDamping` only the first base layer counts.
    /// False (zeros) when there is no usable base plate.
    bool GetBasePlateProps(int band, double& m, double& B, double& eta, bool withTrimMass = false,
                           bool withDamping = true) const;
    /// Loss factor of the damped plate in band `band` (see GetBasePlateProps).
    double GetEd(int band, bool withDamping = true) const;
    /// Reads the base plate of `shell` from the model into the first base layer.
    bool SetBasePlateProps(const CModelData& model, const QString& shell);

    void Serialize(CArchive& ar) override;

protected:
    void CopyFrom(const CZoTrim& other);

    double m_dAppliedArea = 0.0;
    int m_nKind = 1;
    std::vector<std::unique_ptr<CZoTrimLayer>> m_layers;
    std::vector<std::unique_ptr<CZoTrimLayer>> m_baseLayers;
    double m_dAreaDensity = 0.0;
    double m_dBaseLoss = 0.0;
    bool m_bDampingCoat = false;
    double m_dDampingPercent = 0.0;
    int m_nDampingMode = 0;
    bool m_bILFromLayers = false;
    std::unique_ptr<CZoFunc> m_ep;
    std::unique_ptr<CZoFunc> m_funcs[funcCount];
};

/// Reads a list of owned layers (count, then each layer) with checked counts.
void ReadTrimLayerList(CArchive& ar, std::vector<std::unique_ptr<CZoTrimLayer>>& list);
void WriteTrimLayerList(CArchive& ar, const std::vector<std::unique_ptr<CZoTrimLayer>>& list);
/// Deep copy of a layer list.
std::vector<std::unique_ptr<CZoTrimLayer>> CopyTrimLayers(const std::vector<std::unique_ptr<CZoTrimLayer>>& list);
bool EqualTrimLayers(const std::vector<std::unique_ptr<CZoTrimLayer>>& a,
                     const std::vector<std::unique_ptr<CZoTrimLayer>>& b);
/// Composite plate of a base-layer list at frequency f (the first layer's Young's modulus and
/// loss factor replaced by `plateE` and `plateEta` where those are above 0); false when the
/// list has no usable plate.
bool CompositeBasePlate(const std::vector<std::unique_ptr<CZoTrimLayer>>& layers, double f, double plateE,
                        double plateEta, bool withDamping, double& m, double& B, double& eta);
/// The same with the section's membrane stiffness and Poisson's ratios.
bool CompositeBasePlate(const std::vector<std::unique_ptr<CZoTrimLayer>>& layers, double f, double plateE,
                        double plateEta, bool withDamping, CZoCompositePlate& out);
