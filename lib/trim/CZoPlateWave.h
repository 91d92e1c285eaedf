// Bending waves of a thin plate and their sound radiation: stiffness, wave number, modal
// density, critical frequency and radiation efficiency. Cremer & Heckl, "Structure-Borne
// Sound"; Fahy, "Sound and Structural Vibration"; radiation below coincidence after
// Maidanik (1962) with the edge-mode term as corrected by Crocker & Price (1969).
#pragma once

class CZoPlateWave {
public:
    /// Bending stiffness D = E h^3 / (12 (1 - nu^2)) in N m.
    static double BendingStiffness(double E, double h, double nu);
    /// Free bending wave number (rad/m) of a plate of surface mass m (kg/m^2) and stiffness B.
    static double WaveNumber(double omega, double m, double B);
    /// Asymptotic modal density per rad/s: n = A sqrt(m / B) / (4 pi).
    static double ModalDensity(double area, double m, double B);
    /// Critical (coincidence) frequency in Hz: c^2 / (2 pi) sqrt(m / B).
    static double CriticalFrequency(double m, double B, double c);

    /// Radiation efficiency (one side, baffled) of a plate of area A and perimeter P at
    /// frequency f for critical frequency fc. Bounded by the value at coincidence.
    static double RadiationEfficiency(double f, double fc, double area, double perimeter, double c);
    /// RadiationEfficiency averaged over the band fl..fu (log-spaced samples); 0 for bad input.
    static double BandRadiationEfficiency(double fl, double fu, double area, double m, double B,
                                          double perimeter, double c);
};
