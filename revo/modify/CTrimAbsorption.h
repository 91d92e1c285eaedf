// The absorption coefficient a cavity sees of one trimmed shell, or area-weighted of a trim part,
// from the cavity function of a model's analytical data:
//   alpha(f) = min(1, 2 pi f q(f) 4 V / (c S) x multiplier)
// with q the shell's share of the cavity's damping, V the cavity volume, S the shell area and
// c = 343 m/s. The charts of the cavity power-contribution viewers draw these curves.
#pragma once

#include "element/CMElementGuard.h"

#include <QList>
#include <QString>

#include <functional>

class CHSEAProject;

class CTrimAbsorption {
public:
    struct Curve {
        QList<double> freqs;
        QList<double> values;
    };

    /// The project and the cavity (a wave mark is dropped). The project is held by a guard:
    /// once it goes, no curve is found and `gone` is called (from within its deletion).
    CTrimAbsorption(CHSEAProject* project, const QString& cavity, std::function<void()> gone = {});

    /// Whether the project is still there.
    bool HasProject() const { return bool(m_project); }

    const QString& GetCavity() const { return m_cavity; }
    /// The shell's curve; false (curve empty) without the cavity function or when the shell is
    /// not one of its subsystems.
    bool ShellCurve(const QString& shell, double multiplier, Curve& curve) const;
    /// A shell's curve when `row` is one of the cavity function's subsystems, else the
    /// area-weighted curve of the trim part of that name; false when neither gives one (a part
    /// without a subsystem in the cavity function has no area to average over).
    bool PartCurve(const QString& row, double multiplier, Curve& curve) const;

    static QString Title(const QString& row);
    static QString Subtitle(const QString& cavity, double multiplier);

private:
    CMElementPtr<CHSEAProject> m_project;
    QString m_cavity;
};
