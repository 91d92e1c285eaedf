// Named functions of the model: a frequency axis (Hz) with one value per point. Spectra are
// functions on the model's bands with a kind saying what they hold (9 moduli, 11 transmission
// factors, 12 absorption coefficients). Treatments refer to them by name.
#pragma once

#include "element/CMElement.h"

#include <vector>

class CModelData;

class CModelFunction : public CMElement {
    DECLARE_SERIAL(CModelFunction)
public:
    explicit CModelFunction(const QString& name = QString(), CMElement* parent = nullptr, int typeId = 0);

    int GetCount() const { return int(m_freq.size()); }
    /// Frequency of point i (Hz); 0 outside.
    double GetFreq(int i) const;
    /// Value of point i; 0 outside.
    double GetValue(int i) const;
    /// Ignored outside the points.
    void SetValue(int i, double v);
    /// Sets the axis; values keep their index and new points start at 0.
    void SetFreqs(const std::vector<double>& freqs);
    const std::vector<double>& GetFreqs() const { return m_freq; }
    const std::vector<double>& GetValues() const { return m_value; }
    /// Sets axis and values together (same length, else false and nothing changes).
    bool SetPoints(const std::vector<double>& freqs, const std::vector<double>& values);

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

protected:
    std::vector<double> m_freq;
    std::vector<double> m_value;
};

class CModelSpectrum : public CModelFunction {
    DECLARE_SERIAL(CModelSpectrum)
public:
    explicit CModelSpectrum(const QString& name = QString(), CMElement* parent = nullptr);
    /// ModelSpectrumKind: 9, 11 or 12.
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    /// Takes the model's bands as its axis (values 0 for new points).
    void SetFreq(const CModelData& model);
    void Serialize(CArchive& ar) override;

private:
    int m_kind = 9;
};

/// The functions of a model; children found by name.
class CModelFunctionSet : public CMElement {
    DECLARE_SERIAL(CModelFunctionSet)
public:
    explicit CModelFunctionSet(CMElement* parent = nullptr);
    CModelFunction* GetFunction(const QString& name) const;
    CModelFunction* AddFunction(CModelFunction* function);
    CClassAllowList AllowedChildClasses() const override;
};
