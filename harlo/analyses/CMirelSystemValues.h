// The SYSTEM values of the TL/IL/absorption analysis: the panels' results combined by area into
// the SYSTEM element and its children. Runs on the user-interface thread after every panel
// worker has ended, on panel elements that no worker touches any more.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CMirelData;

/// What the combination needs besides the panel elements.
struct MirelSystemInput {
    int bandCount = 0;
    QList<double> freqs;         ///< the model's band centres
    int mode = 1;                ///< 1 adds the absorption elements
    QStringList panelNames;      ///< the items' names in item order
    QStringList partNumbers;
    QStringList partNames;
    /// Whether part k applies to the panel at item position p (null: every part to every panel).
    std::function<bool(int part, int panel)> partApplies;
    /// Entry 0 hole area of all parts, entry k+1 of part k (missing entries count 0).
    std::vector<double> listHoleAreas;
    double totalArea = 0.0;
};

class CMirelSystemValues {
public:
    /// Fills the type-1 element under `root` from its type-2 siblings named in the input; false
    /// when the type-1 element is missing.
    static bool Build(CMirelData* root, const MirelSystemInput& in);

    /// -10 log10(sum / denominator), -307 when either is not positive.
    static double LevelOf(double sum, double denominator);
    /// a - b in dB, -307 when either is no data (a difference of a missing band means nothing).
    static double Difference(double a, double b);
    /// The leak form of a transmission level: -10 log10(area x 10^(-b/10)), -307 stays.
    static double LeakLevel(double b, double area);
};
