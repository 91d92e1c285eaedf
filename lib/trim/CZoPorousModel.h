// Porous layers as equivalent fluids: the empirical Delany-Bazley model in Miki's form
// (Miki 1990) and the Johnson-Champoux-Allard model when the layer has its parameters
// (Allard & Atalla, "Propagation of Sound in Porous Media", ch. 5). Time dependence e^{jwt}.
#pragma once

#include <complex>

/// Effective density and bulk modulus of a fluid (air or a porous layer seen as a fluid).
struct CZoEquivalentFluid {
    std::complex<double> rho;
    std::complex<double> K;

    /// Wave number and characteristic impedance at angular frequency omega.
    std::complex<double> WaveNumber(double omega) const;
    std::complex<double> Impedance() const;
    /// Plain air.
    static CZoEquivalentFluid Air();
};

class CZoPorousModel {
public:
    /// Miki's characteristic impedance and wave number for flow resistivity sigma (N s/m^4).
    static void Miki(double f, double sigma, std::complex<double>& Zc, std::complex<double>& k);
    static CZoEquivalentFluid MikiFluid(double f, double sigma);

    /// Johnson-Champoux-Allard with flow resistivity, porosity, tortuosity and the viscous and
    /// thermal characteristic lengths (m).
    static CZoEquivalentFluid JCA(double f, double sigma, double porosity, double tortuosity,
                                  double viscousLength, double thermalLength);

    /// Limp frame (Panneton 2007): the frame of bulk density `frameDensity` moves with the air.
    static CZoEquivalentFluid Limp(const CZoEquivalentFluid& rigid, double frameDensity, double porosity);

    /// Absorption at normal incidence of a layer of thickness d on a rigid wall.
    static double HardBackedAbsorption(const CZoEquivalentFluid& fluid, double f, double d);
};
