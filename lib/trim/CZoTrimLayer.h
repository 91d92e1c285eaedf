// One layer of a trim or of a shell's base-layer list: an air gap, a plate (the shell's own
// plate, a damping sheet or a heavy layer) or a porous foam or fibre layer, with the material
// values the trim engine computes with. Young's modulus and the loss factor may be given per
// frequency (tables of frequency and value, interpolated on a log-frequency axis).
#pragma once

#include "archive/CObject.h"

#include <QString>
#include <QStringList>

#include <vector>

class CArchive;

class CZoTrimLayer : public CObject {
    DECLARE_SERIAL(CZoTrimLayer)
public:
    enum Type { gap = 0, plate = 1, septum = 2, foam = 3, fibre = 4 };
    /// Lines of the identity text (part number, part name, material number, three material texts).
    static constexpr int kNameLines = 6;

    CZoTrimLayer() = default;
    explicit CZoTrimLayer(int type) : m_type(type) {}
    CZoTrimLayer(const CZoTrimLayer&) = default;
    CZoTrimLayer& operator=(const CZoTrimLayer&) = default;
    bool operator==(const CZoTrimLayer& other) const;
    bool operator!=(const CZoTrimLayer& other) const { return !(*this == other); }

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    bool IsPorous() const { return m_type == foam || m_type == fibre; }

    /// The identity text: lines separated by line feeds.
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    /// Line i of the identity text (empty beyond the last).
    QString GetNameLine(int i) const;
    void SetNameLine(int i, const QString& text);

    // Values in SI units, read and written directly by the callers.
    double m_dThickness = 0.0;   ///< m
    double m_dThickness2 = 0.0;  ///< second thickness (m), e.g. a compressed one
    double m_dDensity = 0.0;     ///< kg/m^3
    double m_dE = 0.0;           ///< Young's modulus (Pa)
    double m_dG = 0.0;           ///< shear modulus (Pa)
    double m_dPoisson = 0.0;     ///< Poisson's ratio
    double m_dEta = 0.0;         ///< loss factor
    double m_dEtaMass = 0.0;     ///< loss factor for mass
    double m_dFlowRes = 0.0;     ///< flow resistivity (N s/m^4)
    double m_dPorosity = 0.0;
    double m_dTortuosity = 0.0;
    double m_dVCL = 0.0;         ///< viscous characteristic length (m)
    double m_dTCL = 0.0;         ///< thermal characteristic length (m)
    double m_dUnpeakOffset = 0.0; ///< dB a resonance dip of this layer's IL is lifted by
    bool m_bDR = false;          ///< DR flag, passed through
    bool m_bSwitch = false;      ///< switch, on when the source value was non-zero
    double m_dA = 0.0, m_dB = 0.0, m_dC = 0.0; ///< auxiliary values, passed through

    // Frequency-dependent Young's modulus.
    bool IsEDependsOnFreq() const { return m_bEFreq; }
    void SetEDependsOnFreq(bool on) { m_bEFreq = on; }
    int GetEFreqCount() const { return int(m_eFreq.size()); }
    /// Resizes both tables; new rows hold 0.
    void SetEFreqCount(int n);
    double& EFreq(int i) { return m_eFreq.at(size_t(i)); }
    double& Ef(int i) { return m_eVal.at(size_t(i)); }
    double EFreq(int i) const { return m_eFreq.at(size_t(i)); }
    double Ef(int i) const { return m_eVal.at(size_t(i)); }
    // Frequency-dependent loss factor.
    bool IsEtaDependsOnFreq() const { return m_bEtaFreq; }
    void SetEtaDependsOnFreq(bool on) { m_bEtaFreq = on; }
    int GetEtaFreqCount() const { return int(m_etaFreq.size()); }
    void SetEtaFreqCount(int n);
    double& EtaFreq(int i) { return m_etaFreq.at(size_t(i)); }
    double& Etaf(int i) { return m_etaVal.at(size_t(i)); }
    double EtaFreq(int i) const { return m_etaFreq.at(size_t(i)); }
    double Etaf(int i) const { return m_etaVal.at(size_t(i)); }

    /// Young's modulus and loss factor at frequency f: the table when the layer depends on
    /// frequency and its table is usable, else the constant value.
    double GetE(double f) const;
    double GetEta(double f) const;
    /// Mass per area the layer adds to its panel (kg/m^2). An air gap adds none: its density is
    /// the air's, for the waves through it, and the air is no part of the trim.
    double GetSurfaceMass() const { return m_type == gap ? 0.0 : m_dDensity * m_dThickness; }

    /// Completes a layer once its values are set: the shear modulus or Poisson's ratio of a
    /// solid from the other, air values for a gap without them, neutral porous parameters.
    static void SetNewLayerProperties(CZoTrimLayer& layer);
    /// Empty when the values are physically possible, else a message naming the value.
    QString Validate() const;

    void Serialize(CArchive& ar) override;

private:
    static double Interpolate(const std::vector<double>& f, const std::vector<double>& v, double at, double fallback);

    int m_type = plate;
    QString m_name;
    bool m_bEFreq = false;
    std::vector<double> m_eFreq, m_eVal;
    bool m_bEtaFreq = false;
    std::vector<double> m_etaFreq, m_etaVal;
};
