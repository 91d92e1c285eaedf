// Coupling loss factors between the plates that meet at one line junction, by the wave approach
// for a line junction of semi-infinite thin plates (Langley & Heron, "Elastic wave transmission
// through plate/beam junctions", J. Sound Vib. 143 (1990); Craik, "Sound Transmission through
// Buildings using Statistical Energy Analysis", 1996). A bending wave meets the
// junction line at angle theta; longitudinal, shear and bending waves (propagating and near
// field) leave it in every plate, each plate turned about the line by its angle to the incident
// plate. The power the propagating bending wave of a plate carries away, over the incident
// power, is the transmission coefficient; averaged over the angle of incidence it gives
//   eta_ij = L tau_ij c_g / (pi w A_i).
// A plate that continues straight across the line thus transmits as the continuous plate it is.
#pragma once

#include "model/ILineJctClfCalc.h"
#include "trim/CZoDampingLayer.h"

#include <QString>

#include <array>
#include <complex>
#include <vector>

class CASEAModelData;
class CModelLineJunction;
class CZoTrimMapSet;

class CCalcLineJctClf : public ILineJctClfCalc {
public:
    using cd = std::complex<double>;
    using Matrix4 = std::array<cd, 16>; ///< row-major 4 x 4
    using Vector4 = std::array<cd, 4>;

    /// The properties of one plate in one band. A layered section bends about its neutral axis
    /// but stretches as the sum of its layers: it has a stiffness, and a Poisson's ratio, for each.
    struct Plate {
        double m = 0.0;   ///< surface mass (kg/m^2)
        double D = 0.0;   ///< bending stiffness (N m)
        double K = 0.0;   ///< membrane stiffness, E h / (1 - nu^2) of a uniform plate (N/m)
        double kB = 0.0;  ///< bending wave number (rad/m)
        double phi = 0.0; ///< angle to the incident plate about the junction line (rad)
        double nu = 0.3;  ///< Poisson's ratio of the bending stiffness
        double nuK = 0.3; ///< Poisson's ratio of the membrane stiffness
    };

    /// Relative accuracy of the angle average, by default and when the caller asks for a fine
    /// calculation: 3e-3 is 0.013 dB, far inside what the thin-plate model itself is worth.
    static constexpr double kTolerance = 3e-3;
    static constexpr double kFineTolerance = 1e-6;

    /// `fine` asks for the angle average to kFineTolerance instead of kTolerance.
    CCalcLineJctClf(CASEAModelData* data, const CModelLineJunction* junction, int fine);

    /// Computes the CLFs from every plate towards the plates after it; false (nothing to read)
    /// when a plate cannot be computed. Why, in GetLastError.
    bool CalcAll() override;
    int GetPanelCount() const override { return m_count; }
    int GetPanelIndex(int panel) const override;
    const double* GetClf(int j, int k) const override;
    const QString& GetLastError() const { return m_lastError; }

    /// Transmission coefficients from plate `source` into each plate after it for a bending wave
    /// at `theta` (rad, from the junction line) at angular frequency `omega`; tau[p] is 0 for
    /// p <= source.
    static void TauAtAngle(const std::vector<Plate>& plates, int source, double theta, double omega,
                           std::vector<double>& tau);
    /// The same with the trace wave number given as u = cos(theta) = kt / kB(source), 0 <= u < 1.
    static void TauAtTrace(const std::vector<Plate>& plates, int source, double u, double omega,
                           std::vector<double>& tau);
    /// The same averaged over the angle of incidence,
    ///   tau = integral over theta from 0 to pi/2 of sin(theta) tau(theta),
    /// each path to `tolerance` relative to itself (adaptive Gauss-Kronrod quadrature); returns
    /// the number of single-angle evaluations it took.
    static int AveragedTau(const std::vector<Plate>& plates, int source, double omega, double tolerance,
                           std::vector<double>& tau);
    /// Where a plate of a junction lies.
    struct PlateGeometry {
        std::array<double, 3> centre{}; ///< a point inside the plate (the shell's centre)
        std::array<double, 3> normal{}; ///< its normal, either sense
        double reach = 0.0;             ///< how far the plate reaches from the centre; 0 unknown
    };
    /// The angle of every plate to plate `source` about the junction line (source itself 0): the
    /// angle between the directions from the line into the two plates, pi for plates in line,
    /// pi/2 for a right-angled corner, near 0 for a fold back onto the source. Signed by one sense
    /// of the line for all plates, so that the plates of a T or a cross stand apart. The line is
    /// where the plates' planes meet and each direction points to the plate's centre; plates with
    /// parallel normals continue each other (pi); where the centres cannot tell the sides (a
    /// centre on the line, or a line beyond a plate's reach) the plates are taken to open away
    /// from each other (pi minus the angle between their planes).
    static std::vector<double> PanelAngles(const std::vector<PlateGeometry>& plates, int source);
    /// Solves A x = b directly (LU with partial pivoting); false when the system is singular or
    /// the answer is not finite.
    static bool Solve4(const Matrix4& A, const Vector4& b, Vector4& x);

private:
    bool Init();
    bool CalcFromPanel(int i);

    CASEAModelData* m_data;
    const CModelLineJunction* m_junction;
    double m_tolerance;
    int m_count = 0;
    int m_bands = 0;
    std::vector<const CZoTrimMapSet*> m_sets;
    std::vector<QString> m_names;
    std::vector<int> m_columns;
    std::vector<int> m_waveColumns;
    std::vector<std::vector<CZoCompositePlate>> m_sections; ///< per plate, per band
    std::vector<double> m_m;
    std::vector<PlateGeometry> m_geometry;
    /// Per pair j < k (index j * count + k): one value per band.
    std::vector<std::vector<double>> m_clfs;
    QString m_lastError;
};
