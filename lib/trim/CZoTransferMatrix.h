// The transfer-matrix method for layered trims: a stack of fluid-like layers (air gaps,
// porous layers as equivalent fluids) and impedance layers (limp or elastic thin plates),
// each relating pressure and normal velocity on its two faces for a wave of given trace
// wave number. Allard & Atalla, "Propagation of Sound in Porous Media", ch. 11.
// Time dependence e^{jwt}. The stack runs from the incidence side to the transmission side.
#pragma once

#include "trim/CZoPorousModel.h"

#include <array>
#include <complex>
#include <functional>
#include <vector>

class CZoTransferMatrix {
public:
    using Matrix = std::array<std::complex<double>, 4>; ///< row-major 2x2

    /// A fluid layer of thickness d; its fluid may depend on frequency (porous layers).
    void AddFluid(std::function<CZoEquivalentFluid(double f)> fluid, double d);
    /// An air layer; `eta` is the loss factor of its bulk modulus (0: lossless air).
    void AddAir(double d, double eta = 0.0);
    /// A limp panel of surface mass m (kg/m^2).
    void AddLimpPanel(double m);
    /// A thin elastic plate of surface mass m, bending stiffness B and loss factor eta.
    void AddPlate(double m, double B, double eta);
    int GetLayerCount() const { return int(m_layers.size()); }
    void Clear() { m_layers.clear(); }

    /// The stack's matrix at frequency f for a wave at angle theta (rad) in the outside air.
    Matrix Build(double f, double theta) const;

    /// Transmission coefficient at one angle, air on both sides.
    double Tau(double f, double theta) const;
    /// Field-incidence transmission (see CZoMassLaw::FieldAverage).
    double FieldTau(double f, double maxAngleDeg, int steps) const;
    /// Energy the stack dissipates at one angle, air behind: 1 - |R|^2 - tau.
    double Dissipation(double f, double theta) const;
    double FieldDissipation(double f, double maxAngleDeg, int steps) const;
    /// Absorption at one angle with a rigid wall behind the stack.
    double HardBackedAbsorption(double f, double theta) const;

private:
    using Fluids = std::vector<CZoEquivalentFluid>;
    /// The fluids of the fluid layers at f: they do not depend on the angle, so a field average
    /// evaluates them once rather than at every angle.
    Fluids FluidsAt(double f) const;
    Matrix Build(double f, double theta, const Fluids& fluids) const;
    static double TauOf(const Matrix& T, double theta);
    static double DissipationOf(const Matrix& T, double theta);
    /// A field average, served from the process's memo when the same stack (as it stands at f)
    /// was averaged before: trims repeat across a car's panels and every model copy asks again.
    double FieldAverageOf(int what, double f, double maxAngleDeg, int steps) const;

    struct Layer {
        int kind = 0; ///< 0 fluid, 1 limp, 2 plate
        double d = 0.0, m = 0.0, B = 0.0, eta = 0.0;
        std::function<CZoEquivalentFluid(double)> fluid;
    };
    std::vector<Layer> m_layers;
};
