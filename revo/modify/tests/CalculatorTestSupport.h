// Shared pieces of the calculator tests: small model files written for a test, imported into
// model projects of their own, and closed forms of plate physics the tests compare against.
#pragma once

#include "ModelCoreTestSupport.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace ModifyTest {

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kTwoPi = 6.28318530717959;

/// Steel as the sample model has it.
inline constexpr double kSteelE = 2.1e11;
inline constexpr double kSteelRho = 7850.0;

/// Bending stiffness of a plate with the calculators' Poisson's ratio 0.3.
inline double BendingStiffness(double E, double h)
{
    return E * h * h * h / (12.0 * (1.0 - 0.09));
}

/// Bending wave number of a thin plate.
inline double BendingWaveNumber(double omega, double m, double D)
{
    return std::pow(omega * omega * m / D, 0.25);
}

/// Coincidence frequency of a thin plate in air (c = 343 m/s).
inline double CoincidenceFrequency(double m, double D)
{
    return 343.0 * 343.0 / kTwoPi * std::sqrt(m / D);
}

/// Writes `text` as `name` in `dir`; the full path.
inline QString WriteModel(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text);
    return path;
}

/// A model project that owns the analytical data imported from `path` on the file's own bands;
/// the data recalculated once. Null on failure.
inline std::unique_ptr<CHSEAProject> ImportProject(const QString& path, const QString& name = QStringLiteral("P"))
{
    auto project = std::make_unique<CHSEAProject>(name);
    CASEAModelData* data = project->ImportASEAData(path, nullptr, false, 0, 0, 1);
    if (!data)
        return nullptr;
    data->m_bQuiet = 1;
    if (!data->Recalculate(false))
        return nullptr;
    return project;
}

/// A 1 mm steel wall "W" (the template panel's size) between rooms "R1" and "R2", third
/// octaves 100 Hz to 16 kHz; `extra` records are added before the end.
inline QByteArray WallModel(const QByteArray& extra = {}, const QByteArray& face = "FACE 1 shell=\"W\" pos=\"R1\" neg=\"R2\"\n")
{
    return "SEAMODEL format=1\n"
           "BANDS domain=0 first=100 last=16000\n"
           "FLUID \"Air\" density=1.21 c=343\n"
           "SOLID \"Steel\" density=7850 E=2.1e+11 G=80769230769.23077 eta=0.01\n"
           "FIBER \"Felt\" density=60 sigma=25000 porosity=0.95 tortuosity=1.1 tcl=0.00015 vcl=6e-05 eta=0.05\n"
           "UNIFORM \"S1\" material=\"Steel\" thickness=0.001\n"
           "CAVITY \"R1\" volume=200\n"
           "CAVITY \"R2\" volume=250\n"
           "SHELL \"W\" area=10.24 perimeter=12.8 xsection=\"S1\" normal=(1,0,0)\n"
           + face + extra + "END\n";
}

} // namespace ModifyTest
