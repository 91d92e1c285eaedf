// Decibel conversions of energies, powers and sound pressures, and the A-weighting.
// -307 dB stands for "no data" everywhere: it comes out of every conversion whose input
// is zero, negative or not finite, and it is passed through (never added to) unchanged.
#pragma once

#include <span>

class CGfxCalc {
public:
    /// The level that marks "no data".
    static constexpr double kNoData = -307.0;
    /// Reference energy of energy levels (J), power levels (W) and the squared reference
    /// pressure of sound pressure levels (Pa^2).
    static constexpr double kReferenceEnergy = 1e-12;
    static constexpr double kReferencePower = 1e-12;
    static constexpr double kReferencePressureSquared = 4e-10;
    /// rho * c^2 of air as the SEA formulas use it (1.21 kg/m^3, 343 m/s).
    static constexpr double kAirDensity = 1.21;
    static constexpr double kSoundSpeed = 343.0;

    static bool IsNoData(double level) { return level == kNoData; }

    /// 10 log10(value / reference); kNoData when value or reference is not positive/finite.
    static double ToDecibel(double value, double reference);
    /// reference x 10^(level / 10); 0 for kNoData or a non-finite level.
    static double FromDecibel(double level, double reference);

    /// Energy level in dB re kReferenceEnergy.
    static double GetEnergyDecibel(double energy) { return ToDecibel(energy, kReferenceEnergy); }
    /// Power level in dB re kReferencePower.
    static double GetPowerDecibel(double power) { return ToDecibel(power, kReferencePower); }
    /// Sound pressure level of a mean squared pressure (Pa^2).
    static double GetSPLFromPressureSquared(double p2) { return ToDecibel(p2, kReferencePressureSquared); }
    /// Sound pressure level of the acoustic energy in a cavity of `volume` m^3:
    /// p^2 = E rho c^2 / V. kNoData when the energy or the volume is not positive.
    static double GetSPLFromEnergy(double energy, double volume);
    /// Energy in a cavity from its sound pressure level (inverse of GetSPLFromEnergy);
    /// 0 for kNoData or a volume that is not positive.
    static double GetEnergyFromSPL(double level, double volume);

    /// Energetic sum of levels; kNoData entries are skipped, all kNoData gives kNoData.
    static double AddDecibels(std::span<const double> levels);
};

/// The A-weighting response at f (Hz) as a squared magnitude (0 at 0 Hz).
double GetAWeightingResponse(double f);
/// level + 10 log10(GetAWeightingResponse(f)): the A-weighted level of a band at centre f.
/// A level of kNoData stays kNoData; a frequency whose response is 0 (f <= 0) gives kNoData.
double GetAWeightingDecibel(double f, double level);
