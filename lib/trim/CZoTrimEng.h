// The trim engine: computes what the SEA model needs of one shell's trims. Per trim the
// insertion loss and absorption of its layers (transfer matrices over the field-incidence
// angles, or the mass law with the trim's mass), and from them the shell's mass-law CLF
// between two cavities, its share of a cavity's intrinsic DLF and its radiation CLF.
//   mass-law CLF        eta12 = c S tau / (4 w V1)      (Fahy; Craik, "Sound Transmission
//                                                        through Buildings using SEA")
//   cavity DLF share    eta   = c S alpha / (4 w V)
//   radiation CLF       eta   = rho c sigma / (w m)
#pragma once

#include <QString>

#include <vector>

class CModelData;
class CZoTrimMapSet;
class CZoTrim;
class CZoTrimLayer;
class CZoTransferMatrix;

class CZoTrimEng {
public:
    CZoTrimEng(const CModelData* model, CZoTrimMapSet* set);

    // Settings (the trim database's options; see CZoTrimDatabase).
    /// Whether band `band` is computed; unflagged bands get 0. All bands are flagged at first.
    void SetCalcFreq(int band, bool flag);
    void SetMaxFieldAngle(double deg) { m_dMaxFieldAngle = deg; }
    void SetFieldAngleResolution(int steps) { m_nFieldAngleRes = steps; }
    void SetTrimCalcMethod(int method) { m_nCalcMethod = method; }
    void SetAutoUnpeak(bool on) { m_bAutoUnpeak = on; }
    void DoILUnpeak(bool on) { m_bILUnpeak = on; }
    void DoTDist(bool on) { m_bTDist = on; }
    /// No messages when set (the caller recomputes internally).
    bool m_bQuiet = false;

    /// The text of the last refusal (empty when the last call succeeded).
    const QString& GetLastError() const { return m_lastError; }

    /// Recomputes the IL and absorption functions of every layered trim of both faces and the
    /// shell's loss-factor function. False, with a message, when the set or a layer is not
    /// physically possible.
    bool UpdateFuncs();
    /// Mass-law CLF from cavity 1 to cavity 2 through the shell, one value per band.
    bool CalcML(const QString& cavity1, const QString& cavity2, double* out, int count, bool quiet = false);
    /// The shell face's share of the intrinsic DLF of `cavity`.
    bool CalcIDlf(const QString& cavity, double* out, int count);
    /// Radiation CLF from the shell into `cavity` (through the trims on that face).
    bool CalcRClf(const QString& cavity, double* out, int count, bool quiet = false);
    /// Wave numbers and modal densities of the shell (see CZoTrimMapSet).
    bool GetBendingWaveProps(double* k, double* n, int count) const;

    /// Percentage of the face effectively covered by trims, per band.
    bool calcModifiedTrimAreaPercent(double* buf, int n, int face);
    /// Absorption coefficient of the face per band, the trims covering buf[i] percent.
    bool calcAbsorptionCoefficient(double* out, const double* buf, int n, int face);
    /// Insertion loss (dB) of the face's trims averaged over the shell by energy.
    bool calcShellAveragedIL(double* out, int n, int face);

    /// Band-averaged radiation efficiency of a plate (area A, surface mass m, stiffness B,
    /// perimeter P) for fl..fu in a fluid of sound speed c.
    static double CalcAveSrad(double fl, double fu, double A, double m, double B, double P, double c);
    /// Index of the heavy layer of a mass-spring (double-layer) trim: a solid layer with a gap
    /// or porous layer between it and the panel; -1 when the trim has none.
    static int FindDoubleLayer(const CZoTrim& trim);
    /// Whether the trim's IL is averaged over a thickness distribution (a double layer).
    static bool TDistCheck(const CZoTrim& trim, bool autoUnpeak);

    /// Insertion loss (dB) and absorption coefficient of a trim at frequency f.
    double TrimIL(const CZoTrim& trim, double f) const;
    double TrimAbsorption(const CZoTrim& trim, double f) const;
    /// Absorption of the bare shell (its own damping) at frequency f.
    double PlateAbsorption(double f) const;

    /// c S tau / (4 w V); 0 when w or V is not above 0.
    static double MassLawClf(double c, double S, double tau, double omega, double V);
    /// c S alpha / (4 w V); 0 when w or V is not above 0.
    static double AbsorptionDlf(double c, double S, double alpha, double omega, double V);

private:
    int BandCount() const;
    double BandFreq(int band) const;
    void BandEdges(int band, double& fl, double& fu) const;
    bool Flagged(int band) const;
    bool Fail(const QString& message);
    bool CheckSet();
    bool CavityProps(const QString& cavity, double& V, double& rho, double& c);
    /// The trim's layers from the face towards the plate, `scale` applied to gap and porous thicknesses.
    void AddTrimLayers(CZoTransferMatrix& tm, const CZoTrim& trim, double scale, double f) const;
    void AddLayer(CZoTransferMatrix& tm, const CZoTrimLayer& layer, double scale, double f) const;
    /// The air-gap loss factor of the set's trim database (the default without one).
    double GapLossFactor() const;
    double BareMass(double f) const;
    /// (1 - S) + sum a_t 10^(-IL_t/10) of a face, 1 for a missing face.
    double FaceTransmissionFactor(int face, int band, double f) const;

    const CModelData* m_model;
    CZoTrimMapSet* m_set;
    std::vector<char> m_flags;
    double m_dMaxFieldAngle = 78.0;
    int m_nFieldAngleRes = 100;
    int m_nCalcMethod = 1;
    bool m_bAutoUnpeak = false;
    bool m_bILUnpeak = false;
    bool m_bTDist = false;
    QString m_lastError;
};
