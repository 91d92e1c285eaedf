// The program's settings that steer the SEA calculations: the coupling limit of hybrid updates,
// the reduction factor and count of the input-power corrector and the scaling's grid report flag.
// Every value is checked on read, and an unusable one gives the default, so a bad setting can
// neither stall a calculation nor turn its results into NaN.
#pragma once

#include <QString>

class CRevoCalcSettings {
public:
    static constexpr double kDefaultCouplingLimit = 0.05;
    static constexpr double kDefaultIpcFactor = 0.75;
    static constexpr int kDefaultIpcCount = 30;
    /// Counts above this would only spin on ever smaller powers.
    static constexpr int kMaxIpcCount = 1000;

    /// The settings key of the program ("Software\<maker>\<program>\Settings").
    static QString KeyPath();
    /// The stored text of a value name (empty when absent).
    static QString ReadText(const QString& valueName);

    /// Coupling limit of plate pairs: a positive finite number, else 0.05.
    static double CouplingLimit();
    /// Reduction per step: a number strictly between 0 and 1, else 0.75.
    static double IpcFactor();
    /// Reductions allowed per band: 0 .. kMaxIpcCount, else 30.
    static int IpcCount();
    /// True when the grid report flag is 1.
    static bool GridReportFlag();
};
