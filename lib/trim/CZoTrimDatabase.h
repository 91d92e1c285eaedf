// The trim database of an SEA data set (element type 45): one trim map set per shell, named
// after it, the calculation options of the trim engine, the sheet-metal parts and the trim
// parts list, and the band table the spectra live on.
#pragma once

#include "element/CChildNameIndex.h"
#include "element/CMElement.h"
#include "gfx/COctaveManager.h"
#include "trim/CZoAcousticConst.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimMapSet.h"
#include "trim/CZoTrimPartsList.h"

#include <memory>
#include <vector>

class CModelData;

class CZoTrimDatabase : public CMElement {
    DECLARE_SERIAL(CZoTrimDatabase)
public:
    /// Default loss factor of a shell's plate.
    static double ETA_P;
    /// Ascending thickness limits (m): with the AFR-limit flag on, an imported porous layer
    /// must lie between the first and the last.
    static const std::vector<double> sm_dAFRLimit_T;

    explicit CZoTrimDatabase(const QString& name = QStringLiteral("Trim Database"), CMElement* parent = nullptr);
    ~CZoTrimDatabase() override;
    /// A full copy: sets, options, sheet metals, parts and bands (not the name or the parent).
    CZoTrimDatabase& operator=(const CZoTrimDatabase& other);
    bool operator==(const CZoTrimDatabase& other) const;

    // Trim map sets, one per shell, in database order.
    int GetTrimSetCount() const { return GetChildCount(); }
    CZoTrimMapSet* GetTrimSet(int i) const;
    /// The first set of that name (through an index of the names: called for every plate).
    CZoTrimMapSet* GetTrimSet(const QString& name) const;
    /// Appends a set (owned); null when a set of that name exists already.
    CZoTrimMapSet* AddTrimSet(CZoTrimMapSet* set);

    /// The band table the spectra are made on.
    const COctaveManager& GetBands() const { return m_bands; }
    void SetBands(const COctaveManager& bands) { m_bands = bands; }

    // Model links.
    /// Rebuilds the database from the model: one set per shell with its area, perimeter,
    /// plate, faces, trims of the treatments and leaks. False (database unchanged) without shells.
    bool Reset(const CModelData& model);
    /// Brings the sets in line with the model's shells: new shells get sets, gone ones lose
    /// theirs, kept ones keep their trims and get the shell's area, perimeter and faces.
    bool Update(const CModelData& model);
    /// Refreshes what the database takes from the model without touching the trims: band
    /// table, areas, perimeters and face cavities.
    bool ResetExtDb(const CModelData& model);
    /// Resets every set's plate loss factor (and its Ep spectrum) to ETA_P and its loss factor
    /// for mass to 0.
    void setDefaultPlateLossFactorMass();
    /// Sets the modified mark of every face of every set to `v`.
    void ResetModifiedFlag(int v);

    // Calculation options.
    double GetMaxFieldAngle() const { return m_dMaxFieldAngle; }
    void SetMaxFieldAngle(double deg) { m_dMaxFieldAngle = deg; }
    int GetFieldAngleRes() const { return m_nFieldAngleRes; }
    void SetFieldAngleRes(int steps) { m_nFieldAngleRes = steps; }
    /// 0: mass law with the trims' mass; 1: transfer matrices of the layers.
    int GetTrimCalcMethod() const { return m_nCalcMethod; }
    void SetTrimCalcMethod(int method) { m_nCalcMethod = method; }
    bool DoILUnpeak() const { return m_bILUnpeak; }
    void DoILUnpeak(bool on) { m_bILUnpeak = on; }
    bool DoTDist() const { return m_bTDist; }
    void DoTDist(bool on) { m_bTDist = on; }
    bool DoAutoUnpeak() const { return m_bAutoUnpeak; }
    void SetAutoUnpeak(bool on) { m_bAutoUnpeak = on; }
    bool IsModifiedStiffnessEnabled() const { return m_bModifiedStiffness; }
    void EnableModifiedStiffness(bool on) { m_bModifiedStiffness = on; }
    double GetInitCavityIDlf() const { return m_dInitCavityIDlf; }
    void SetInitCavityIDlf(double v) { m_dInitCavityIDlf = v; }
    bool GetAFRLimitFlag() const { return m_bAFRLimit; }
    void SetAFRLimitFlag(bool on) { m_bAFRLimit = on; }
    /// Whether missing flow resistivities of fibre layers are estimated from their density.
    bool GetCalcFlowRes() const { return m_bCalcFlowRes; }
    void SetCalcFlowRes(bool on) { m_bCalcFlowRes = on; }
    /// The calculation factor, 0.8 or 1.0.
    double GetCalcFactor() const { return m_dCalcFactor; }
    void SetCalcFactor(double f) { m_dCalcFactor = f; }
    /// Loss factor of the air in the trims' air gaps (on its bulk modulus), 0 to 1; by default
    /// ZoAcoustic::kGapLossFactor (0.01), the damping a built gap has from its edges, frames and
    /// boundary layers. 0 gives the lossless gap of textbook double-wall theory.
    double GetGapLossFactor() const { return m_dGapLossFactor; }
    /// False (and nothing changed) for a value outside 0 to 1 or not a number.
    bool SetGapLossFactor(double eta);

    // Sheet-metal parts.
    int GetSheetMetalCount() const { return int(m_sheetMetals.size()); }
    CZoSheetMetal* GetSheetMetal(int i) const;
    CZoSheetMetal* GetSheetMetal(const QString& partName) const;
    CZoSheetMetal* AddSheetMetal(CZoSheetMetal* part);
    bool DeleteSheetMetal(int i);
    void DeleteAllSheetMetals() { m_sheetMetals.clear(); }

    CZoTrimPartsList& GetTrimPartsList() { return m_parts; }
    const CZoTrimPartsList& GetTrimPartsList() const { return m_parts; }

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    COctaveManager m_bands;
    double m_dMaxFieldAngle = 78.0;
    int m_nFieldAngleRes = 100;
    int m_nCalcMethod = 1;
    bool m_bILUnpeak = false;
    bool m_bTDist = false;
    bool m_bAutoUnpeak = false;
    bool m_bModifiedStiffness = false;
    double m_dInitCavityIDlf = 0.001;
    double m_dGapLossFactor = ZoAcoustic::kGapLossFactor;
    bool m_bAFRLimit = false;
    bool m_bCalcFlowRes = true;
    double m_dCalcFactor = 1.0;
    std::vector<std::unique_ptr<CZoSheetMetal>> m_sheetMetals;
    CZoTrimPartsList m_parts;
    CChildNameIndex m_setsByName;
};
