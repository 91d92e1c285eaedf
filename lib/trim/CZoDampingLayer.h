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

/// Result of the composite: what a bending-wave model needs.
struct CZoCompositePlate {
    double m = 0.0;   ///< surface mass (kg/m^2)
    double B = 0.0;   ///< real bending stiffness (N m)
    double eta = 0.0; ///< composite loss factor
};

class CZoDampingLayer {
public:
    /// The stack, base plate first. Layers of zero thickness add nothing; an empty stack or one
    /// without stiffness gives zeros.
    static CZoCompositePlate Composite(const std::vector<CZoDampingLayerProps>& layers);
};
