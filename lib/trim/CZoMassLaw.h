// Transmission through a limp panel (the mass law) and the field-incidence average over the
// angles a reverberant field reaches. Fahy, "Sound and Structural Vibration", ch. 6.
#pragma once

#include <functional>

class CZoMassLaw {
public:
    /// Transmission coefficient of a limp panel of surface mass `m` (kg/m^2) at angular
    /// frequency `omega` for a plane wave at `theta` (rad) from the normal.
    static double ObliqueTau(double m, double omega, double theta, double rho0, double c0);
    /// Field incidence: ObliqueTau averaged over 0..maxAngleDeg with `steps` angle steps.
    static double FieldTau(double m, double omega, double maxAngleDeg, int steps, double rho0, double c0);
    /// Transmission loss in dB of a transmission coefficient (0 < tau); 0 dB for tau >= 1.
    static double TL(double tau);

    /// Averages tau(theta) over incidence angles 0..maxAngleDeg, weighted by sin(theta)cos(theta)
    /// (the diffuse-field intensity on a plane): Simpson's rule on `steps` panels (at least 1),
    /// refined adaptively where the integrand has features narrower than a panel, so that the
    /// result does not depend on the step count. A maximum angle of 0 gives normal incidence.
    static double FieldAverage(const std::function<double(double)>& tau, double maxAngleDeg, int steps);
};
