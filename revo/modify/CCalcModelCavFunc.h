// Band functions of the trimmed shells that face one cavity of a model project: absorption
// coefficient, insertion loss and transmission loss, per shell or grouped by sheet-metal part,
// and the absorption of one plate towards the cavity. On analytical data the trim engine
// computes them; on hybrid data they follow from the hybrid model's loss factors:
//   absorption  alpha = eta share w 4 V / (c A)           (the face's share of the cavity DLF)
//   IL          IL = -10 log10(w eta_pc / (rho c R))      (R: radiation per mass of the face)
// Every result is a function found or created below the data set it was computed for, so it is
// saved with the model and reused on the next request.
#pragma once

#include <QString>

class CASEAModelData;
class CModelData;
class CSEAModelData;
class CZoFunc;
class CZoMatFunc;
class CZoTrimMap;
class CZoTrimMapSet;
class CZoUnfixVecFunc;
class CZoVecFunc;

class CCalcModelCavFunc {
public:
    /// Binds the model's analytical data and the cavity (a wave mark is allowed).
    CCalcModelCavFunc(CASEAModelData* model, const QString& cavity);

    /// False when the cavity is not in the geometry model: every operation then gives null.
    bool IsValid() const { return m_model && m_geometry && m_volume > 0.0; }

    CZoVecFunc* CalcAbsorptionData(CSEAModelData* data, CZoVecFunc* leftover);
    CZoVecFunc* CalcILData(CSEAModelData* data);
    CZoVecFunc* CalcPartAbsorptionData(CSEAModelData* data, CZoVecFunc* leftover);
    CZoVecFunc* CalcPartILData(CSEAModelData* data);
    /// TL per trim part; kind 0 whole panel, 1 except leaks, 2 leaks only.
    CZoVecFunc* CalcTLData(CSEAModelData* data, int kind);
    /// Absorption of one plate towards the cavity (analytical data only).
    CZoFunc* CalcPlateAbsorption(const QString& shell, CSEAModelData* data, int reserved = 0);

    /// Whether sheet-metal part `index` lists the subsystem (exact, case-sensitive); the index
    /// must be valid.
    bool PartAtContainsSubsystem(const QString& subsystem, int index) const;
    /// Whether the sheet-metal part of that name exists and lists the subsystem.
    bool PartContainsSubsystem(const QString& subsystem, const QString& partName) const;

    /// Radiation per mass of a face (sum over its trims of sigma a_t / m, with the uncovered
    /// rest at the bare plate) in band `band` of the data set.
    double CalcRadiationPerMass(int band, const CZoTrimMapSet& set, const CZoTrimMap& map) const;
    /// A map whose trims are all layered without layers (or that has none).
    static bool IsBareMap(const CZoTrimMap& map);

private:
    CZoVecFunc* GetCavityVecFunc(const QString& name, int typeId, bool attach);
    CZoVecFunc* GetPartVecFunc(const QString& name, int typeId);
    void CalcShellAbsorption(CZoVecFunc* result, int progressMode);
    void CalcHybridAbsorption(CZoVecFunc* result, CZoVecFunc* leftover);
    void CalcShellIL(CZoVecFunc* result, int progressMode);
    void CalcHybridShellIL(CZoVecFunc* result, int column);
    void AreaAverage(const CZoVecFunc& shells, CZoVecFunc& parts, int part) const;
    void EnergyAverage(const CZoVecFunc& shells, CZoVecFunc& parts, int part) const;
    /// Runs the dummy-layer duplicate of a bare face: IL (`absorption` false) or absorption.
    bool DummyLayerValues(CZoTrimMapSet* set, int face, bool absorption, double* out, int n);
    bool IsAnalytical(const CSEAModelData* data) const;

    CASEAModelData* m_model;
    CSEAModelData* m_data = nullptr;
    CModelData* m_geometry = nullptr;
    QString m_cavity;
    QString m_plainCavity;
    double m_volume = 0.0;
};
