// The TL/IL/absorption results of a SYSTEM: a tree of these elements under the SYSTEM's child
// "Mirel Data - %s". Each element holds one band function (dB, or absorption coefficients for
// the absorption types) with the mass, area, coverage and hole figures it was computed with,
// and for a trim part the thickness distribution of its layers.
#pragma once

#include "element/CMElement.h"

#include <memory>
#include <vector>

class CFlatSampleData;
class CZoFunc;

/// One pair of a part's thickness distribution: a layer stack's thickness (mm) and the area it
/// covers (m^2).
struct TAG_TDISTVALUE {
    double thickness = 0.0;
    double area = 0.0;
};

class CMirelData : public CMElement {
    DECLARE_SERIAL(CMirelData)
public:
    /// 1: the element alone (older files); 2: figures, thickness table; 3: the text.
    static constexpr uint8_t kSchema = 3;

    CMirelData();
    CMirelData(const QString& name, int type, CMElement* parent);
    ~CMirelData() override;

    /// A new function of `bands` points, every value `value`; the figures return to 0.
    void Init(int bands, double value);

    CZoFunc* GetFunc() const { return m_func.get(); }
    /// Takes ownership of `func` (null removes the function).
    void SetFunc(CZoFunc* func);
    int GetBandCount() const;
    /// The value of band i; -307 (no data) without a function or outside it.
    double GetValue(int i) const;
    void SetValue(int i, double value);
    double GetFreq(int i) const;

    double m_ratio = 0.0;     ///< covered (or applied) area over the reference area
    double m_area = 0.0;      ///< m^2
    double m_mass = 0.0;      ///< kg
    double m_holeRatio = 0.0; ///< hole area over the reference area
    double m_holeArea = 0.0;  ///< m^2
    std::vector<TAG_TDISTVALUE> m_thickness;
    QString m_text;

    /// The part's flat sample (what the user typed stays with the element); null when none.
    CFlatSampleData* GetFlatSample() const { return m_flatSample.get(); }
    void SetFlatSample(std::unique_ptr<CFlatSampleData> flat);
    std::unique_ptr<CFlatSampleData> TakeFlatSample();

    /// Absorption coefficients (0..1) rather than decibels.
    static bool IsAbsorptionType(int type);
    bool IsAbsorption() const { return IsAbsorptionType(GetID()); }
    /// Insertion losses of trims (dB).
    static bool IsInsertionLossType(int type);
    /// What the values are: "IL", "Alpha" (absorption coefficients) or "TL".
    static QString QuantityOfType(int type);
    /// The name with its quantity, "All Trims [Cab] (IL)": the IL and the absorption of the
    /// same trims share their name.
    QString GetDisplayName() const;

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    std::unique_ptr<CZoFunc> m_func;
    std::unique_ptr<CFlatSampleData> m_flatSample;
};

/// The first child whose name, with a leading "[tag]" removed, equals `name`; null when none.
CMElement* FindChildByUntaggedName(const CMElement* element, const QString& name);
