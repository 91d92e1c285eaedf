// Damping layers bonded to a plate: the composite bending stiffness, loss factor and surface
// mass of a stack of free (unconstrained) layers about its neutral axis. Ross, Kerwin and
// Ungar (1959); for one layer this is Oberst's free-layer result.
#pragma once

#include <vector>

/// One layer of a bonded stack (SI units).
struct CZoDampingLayerProps {
    double E = 0.0;      ///< Young's modulus (Pa)
    double eta = 0.0;    ///< loss factor
    double h = 0.0;      ///< thickness (m)
    double rho = 0.0;    ///< density (kg/m^3)
    double nu = 0.3;     ///< Poisson's ratio
};

/// Result of the composite: what a bending-wave model needs, and the in-plane stiffness of the
/// same section for the waves that stretch it (a bonded layer adds its E h to the membrane, but
/// its share of the bending stiffness grows with its distance from the neutral axis).
struct CZoCompositePlate {
    double m = 0.0;   ///< surface mass (kg/m^2)
    double B = 0.0;   ///< real bending stiffness about the neutral axis (N m)
    double eta = 0.0; ///< composite loss factor
    double K = 0.0;   ///< membrane stiffness, sum of E_i h_i / (1 - nu_i^2) (N/m)
    double nuB = 0.3; ///< Poisson's ratio of the bending stiffness (its nu-weighted part over B)
    double nuK = 0.3; ///< Poisson's ratio of the membrane stiffness (the same over K)
};

class CZoDampingLayer {
public:
    /// The stack, base plate first. Layers of zero thickness add nothing; an empty stack or one
    /// without stiffness gives zeros.
    static CZoCompositePlate Composite(const std::vector<CZoDampingLayerProps>& layers);
};
