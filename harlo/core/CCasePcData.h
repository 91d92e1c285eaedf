// Power-contribution cases of a model: for one input power and the target cavity, how much
// power each subsystem contributes per band (output and input contribution), transmits (per
// part) or absorbs (per trim). The power-contribution overview reads totals and shares.
#pragma once

#include "core/HarloIds.h"
#include "element/CMElement.h"
#include "element/CZoSubsystemTable.h"

#include <memory>

class COctaveManager;
class CZoVecFunc;

/// Weights of a scaled case: per subsystem position, a factor per point.
class ICaseWeightTable {
public:
    virtual ~ICaseWeightTable() = default;
    virtual double GetWeight(int position, int point) const = 0;
};

class CCasePcData : public CMElement {
    DECLARE_SERIAL(CCasePcData)
public:
    static constexpr uint8_t kSchema = 2;
    /// Kinds: output contribution, input contribution, transmission or absorption power.
    static constexpr int kOutputPc = 0;
    static constexpr int kInputPc = 1;
    static constexpr int kPowerCase = 3;
    static constexpr int kInputPcTypeId = HarloType::InputPcCase;
    static constexpr int kOutputPcTypeId = HarloType::OutputPcCase;

    CCasePcData(); // for the archive: kind -1, no values
    /// A case over `table`'s subsystems (wave signs removed) and `bands`' band centres.
    CCasePcData(int kind, const CZoSubsystemTable& table, const COctaveManager& bands, const QString& name,
                int typeId, CMElement* parent);
    ~CCasePcData() override;

    int GetKind() const { return m_nKind; }
    const QString& GetText1() const { return m_strText1; }
    const QString& GetText2() const { return m_strText2; }
    const QString& GetText3() const { return m_strText3; }
    const CZoSubsystemTable& GetSubsystemTable() const { return m_table; }
    CZoVecFunc* GetValuesFunc() const { return m_pValues.get(); }
    /// Positions covered: the values' columns, the last one left out for kinds 0 and 1.
    int GetSubsystemCount() const;

    /// text 3 = a, text 1 = b, text 2 = c.
    virtual void SetTexts(const QString& a, const QString& b, const QString& c);
    /// Takes the covered columns of `source` (dB for contributions, which become linear powers).
    virtual void SetValues(const CZoVecFunc& source);
    /// Copies the table and gives it to the values function.
    virtual void SetSubsystemTable(const CZoSubsystemTable& table);
    /// 0 for a point or position outside the case.
    virtual double GetValue(int point, int position) const;
    virtual void SetValue(int point, int position, double value);
    virtual double GetScaledValue(int point, int position, double factor) const;
    /// Sum of the covered positions' values, negative ones left out.
    virtual double GetTotal(int point) const;
    virtual double GetWeightedTotal(int point, const ICaseWeightTable& weights) const;
    /// Change of the total in dB that the weights cause; 0 unless both totals are positive.
    virtual double GetChangeDb(int point, const ICaseWeightTable& weights) const;

    void Serialize(CArchive& ar) override;

protected:
    bool InRange(int point, int position) const;
    static CZoVecFunc* MakeFunc(const CZoSubsystemTable& table, const COctaveManager& bands);

    int m_nKind = -1;
    QString m_strText1;
    QString m_strText2;
    QString m_strText3;
    std::unique_ptr<CZoVecFunc> m_pValues;
    CZoSubsystemTable m_table;
};

/// The transmission-power case: values stored as given.
class CCaseTpData : public CCasePcData {
    DECLARE_SERIAL(CCaseTpData)
public:
    static constexpr int kTypeId = HarloType::OutputTpCase;

    CCaseTpData() = default;
    CCaseTpData(const CZoSubsystemTable& table, const COctaveManager& bands, const QString& name, int typeId,
                CMElement* parent);
    void SetValues(const CZoVecFunc& source) override;
};

/// The absorption-power case with the trims' absorption coefficients.
class CCaseApData : public CCasePcData {
    DECLARE_SERIAL(CCaseApData)
public:
    static constexpr uint8_t kApSchema = 1;
    static constexpr int kTypeId = HarloType::OutputApCase;

    CCaseApData() = default;
    CCaseApData(const CZoSubsystemTable& table, const COctaveManager& bands, const QString& name, int typeId,
                CMElement* parent);
    ~CCaseApData() override;

    CZoVecFunc* GetAbsorptionFunc() const { return m_pAbsorption.get(); }
    /// Copies the covered columns of `source` into the absorption coefficients.
    void SetAbsorptionCoefficients(const CZoVecFunc& source);
    double GetAbsorption(int point, int position) const;

    void SetValues(const CZoVecFunc& source) override;
    /// value x min(a x factor, 1) / a, 0 where the coefficient a is not positive.
    double GetScaledValue(int point, int position, double factor) const override;
    double GetWeightedTotal(int point, const ICaseWeightTable& weights) const override;
    /// Absorbed power rises with the weights: 10 log10(total / weighted total).
    double GetChangeDb(int point, const ICaseWeightTable& weights) const override;

    void Serialize(CArchive& ar) override;

private:
    std::unique_ptr<CZoVecFunc> m_pAbsorption;
};
