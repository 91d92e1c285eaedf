// Leaks of a trim map set: small air paths through a panel (slits along seals, round and
// rectangular holes). Each kind knows its open area and its sound transmission, modelled as a
// short duct of the panel's depth with viscous losses inside (Maa 1975 for round ducts, the
// parallel-plate analogue for slits) and radiation impedances at both ends (baffled piston:
// Rayleigh, Struve function after Aarts & Janssen 2003; narrow baffled strip for slits after
// Gomperts 1964 and Morse & Ingard). Measured TL and IL spectra may replace the model.
#pragma once

#include "archive/CObject.h"

#include <QString>

#include <complex>
#include <initializer_list>
#include <memory>

class CArchive;
class CZoFunc;
class CZoVecFunc;
class COctaveManager;

class CZoLeak : public CObject {
    DECLARE_DYNAMIC(CZoLeak)
public:
    enum Kind { slit = 0, circular = 1, rectangular = 2 };

    CZoLeak();
    ~CZoLeak() override;
    CZoLeak(const CZoLeak& other);
    CZoLeak& operator=(const CZoLeak& other);

    virtual int GetKind() const = 0;
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // Dimensions in m and the flow resistance of a seal in the path (Pa s/m, 0 for none).
    double GetDepth() const { return m_depth; }
    double GetWidth() const { return m_width; }
    double GetLength() const { return m_length; }
    double GetRadius() const { return m_radius; }
    double GetResistance() const { return m_resistance; }

    /// Open area (m^2) in band `band` of the leak's functions (a slit's width may vary by band).
    virtual double Area(int band) const = 0;
    /// Modelled transmission coefficient referred to the open area at frequency f, in air with
    /// sound speed c. It can exceed 1 near the duct's resonances.
    double Tau(double f, double c) const;
    /// The band's transmission coefficient: from the TL function when there is one, else Tau.
    double BandTau(int band, double f, double c) const;
    /// CLF from a cavity of volume V through the leak at band `band`: eta = c A tau / (4 w V).
    /// 0 for a band or volume that gives no data.
    double CalcLeakClf(int band, double omega, double c, double volume) const;

    /// TL function on the bands of `bands` (replacing any former one), filled from the model.
    CZoFunc* CreateTL(const COctaveManager& bands);
    CZoFunc* GetTL() const { return m_tl.get(); }
    /// Two-column IL spectrum (dB) on the bands, zero-filled; replaces any former one.
    CZoVecFunc* CreateIL(const COctaveManager& bands);
    CZoVecFunc* GetIL() const { return m_il.get(); }
    void DeleteIL();

    /// Same kind, name, dimensions and functions.
    bool operator==(const CZoLeak& other) const;
    bool operator!=(const CZoLeak& other) const { return !(*this == other); }
    /// A new copy of the same class.
    CZoLeak* Clone() const;

    void Serialize(CArchive& ar) override;

protected:
    /// Specific impedance of the duct (viscous part and the mass of its air) at omega.
    virtual std::complex<double> DuctImpedance(double omega) const = 0;
    /// Specific radiation impedance of one end.
    virtual std::complex<double> EndImpedance(double omega, double c) const = 0;
    /// Frequency of band `band` from the leak's functions, 0 when unknown.
    double BandFrequency(int band) const;
    /// Refuses dimensions that are not finite and above 0 (and a negative resistance).
    static bool CheckDims(std::initializer_list<double> dims, double resistance);

    QString m_name;
    double m_depth = 0.0;
    double m_width = 0.0;
    double m_length = 0.0;
    double m_radius = 0.0;
    double m_resistance = 0.0;
    std::unique_ptr<CZoFunc> m_tl;
    std::unique_ptr<CZoVecFunc> m_il;
};

/// A slit of width W and length L through a depth D.
class CZoSlitLeak : public CZoLeak {
    DECLARE_SERIAL(CZoSlitLeak)
public:
    CZoSlitLeak();
    CZoSlitLeak(const CZoSlitLeak& other);
    CZoSlitLeak& operator=(const CZoSlitLeak& other);
    ~CZoSlitLeak() override;
    int GetKind() const override { return slit; }
    /// False (values unchanged) for a dimension that is not above 0.
    bool SetParams(double depth, double width, double length, double resistance);
    double Area(int band) const override;
    /// Width per band (m), filled with the slit's width; replaces any former one.
    CZoFunc* CreateWidthFunc(const COctaveManager& bands);
    CZoFunc* GetWidthFunc() const { return m_widthFunc.get(); }
    void Serialize(CArchive& ar) override;

protected:
    std::complex<double> DuctImpedance(double omega) const override;
    std::complex<double> EndImpedance(double omega, double c) const override;

private:
    std::unique_ptr<CZoFunc> m_widthFunc;
};

/// A round hole of radius R through a depth D.
class CZoCircLeak : public CZoLeak {
    DECLARE_SERIAL(CZoCircLeak)
public:
    int GetKind() const override { return circular; }
    bool SetParams(double depth, double radius, double resistance);
    double Area(int band) const override;
    void Serialize(CArchive& ar) override;

protected:
    std::complex<double> DuctImpedance(double omega) const override;
    std::complex<double> EndImpedance(double omega, double c) const override;
};

/// A rectangular hole W x L through a depth D.
class CZoRectLeak : public CZoLeak {
    DECLARE_SERIAL(CZoRectLeak)
public:
    int GetKind() const override { return rectangular; }
    bool SetParams(double depth, double width, double length, double resistance);
    double Area(int band) const override;
    void Serialize(CArchive& ar) override;

protected:
    std::complex<double> DuctImpedance(double omega) const override;
    std::complex<double> EndImpedance(double omega, double c) const override;
};
