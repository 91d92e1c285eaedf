// The built-in line-junction CLF calculator: the plates meeting at a line junction, each a
// semi-infinite thin plate carrying bending waves only, the junction line held in translation
// by the in-plane stiffness of the plates and free to rotate (Cremer, Heckl and Petersson,
// "Structure-Borne Sound"; Craik, "Sound Transmission through Buildings using SEA"). A bending
// wave arriving at angle theta drives the common rotation of the line; the rotation radiates
// bending waves into every plate. The angle-averaged transmission coefficient
//   tau_ij = integral over 0..pi/2 of tau_ij(theta) cos(theta)
// gives the CLF  eta_ij = c_g L tau_ij / (pi w S_i) = 2 L tau_ij / (pi k_i S_i).
#pragma once

#include "model/ILineJctClfCalc.h"

#include <QString>

#include <vector>

class CStdLineJctClf : public ILineJctClfCalc {
public:
    /// Surface mass (kg/m^2), bending stiffness (N m) and bending wave number (rad/m) of a plate.
    struct Plate {
        double m = 0.0;
        double B = 0.0;
        double k = 0.0;
    };

    /// `fine` chooses 270 angle steps instead of 50.
    CStdLineJctClf(CASEAModelData* data, const CModelLineJunction* junction, int fine);

    bool CalcAll() override;
    int GetPanelCount() const override { return int(m_columns.size()); }
    int GetPanelIndex(int panel) const override;
    const double* GetClf(int j, int k) const override;
    /// Why CalcAll failed.
    const QString& GetLastError() const { return m_lastError; }

    /// Transmission coefficients from plate `source` into every plate (tau[source] is the
    /// reflected share left out: 0) for a wave arriving at `theta` (rad from the normal).
    static void Transmission(const std::vector<Plate>& plates, int source, double theta, std::vector<double>& tau);
    /// The same averaged over the angle of incidence with `steps` midpoint steps.
    static void AveragedTransmission(const std::vector<Plate>& plates, int source, int steps, std::vector<double>& tau);

private:
    CASEAModelData* m_data;
    const CModelLineJunction* m_junction;
    int m_steps;
    std::vector<int> m_columns;
    /// Per pair j < k: one value per band.
    std::vector<std::vector<double>> m_clfs;
    QString m_lastError;
};
