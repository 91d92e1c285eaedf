// Air and unit constants the trim physics shares. Ambient air at about 20 degC.
#pragma once

namespace ZoAcoustic {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
/// Density of air (kg/m^3) and speed of sound (m/s); the SEA data set uses the same pair.
inline constexpr double kRho0 = 1.21;
inline constexpr double kC0 = 343.0;
/// Static pressure (Pa), ratio of specific heats, dynamic viscosity (Pa s) and Prandtl number,
/// the ones the porous models need.
inline constexpr double kP0 = 101325.0;
inline constexpr double kGamma = 1.4;
inline constexpr double kViscosity = 1.84e-5;
inline constexpr double kPrandtl = 0.71;
/// Default loss factor of the air in a trim's air gap (on its bulk modulus); the trim database
/// keeps the value in use as a calculation option. An ideal lossless gap between
/// two solid layers transmits fully along the angles of its standing waves (above c/2d), so the
/// field-incidence average of a lossless gap is set by resonances of zero width, which no built
/// double wall shows: edges, frames and boundary layers damp a real gap. A small loss gives the
/// resonances a finite width, as the cavity damping of double-leaf partition theory does (Fahy &
/// Gardonio, "Sound and Structural Vibration", 2nd ed., ch. 6, double-leaf partitions).
inline constexpr double kGapLossFactor = 0.01;

} // namespace ZoAcoustic
