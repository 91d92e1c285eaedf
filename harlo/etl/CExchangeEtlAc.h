// The acoustic ETL replacement: for one acoustic SYSTEM, the level-2 items "Insulation" and
// "Absorption (Source)" of the new model are taken over from the source model by scaling the
// loss factors of the SYSTEM's input cavities, the couplings through its plates and, with
// flanking, the couplings out of its other subsystems and the matching global CLFs. Each loss
// factor and coupling is scaled at most once in a run, by the first SYSTEM that reaches it:
// SYSTEMs replaced together, or panels listing the same cavity, never compound their changes.
#pragma once

#include "etl/CExchangeEtl.h"

#include <set>
#include <utility>
#include <vector>

class CExchangeEtlAc : public CExchangeEtl {
public:
    /// Option positions.
    static constexpr int kInsulation = 0;
    static constexpr int kAbsorptionSource = 1;
    static inline const QString kOutgoing = QStringLiteral("Replacing outgoing D/GCLFs...");

    explicit CExchangeEtlAc(bool withoutFlanking);

    bool ReplaceSystem(const QString& name, IExchangeEtlModel& data) override;
    bool CalcAllEtls() override;
    bool CalcTargetEtls() override;

    // The steps, each false on Cancel.
    /// Loss factors of the SYSTEM's input cavities, band by band.
    bool ScaleSourceDamping(const CHarloSystem* source, CHarloSystem* target, IExchangeEtlModel& data);
    /// Δ per band of the new model (a − b of the insulation; 0 where unmatched); the new
    /// insulation takes the source's values.
    std::vector<double> InsulationDifference(const CHarloSystem* source, CHarloSystem* target);
    bool ScalePanelCouplings(const CHarloSystem* target, const std::vector<double>& delta, IExchangeEtlModel& data);
    bool ScaleOutgoingCouplings(const CHarloSystem* target, const std::vector<double>& delta, IExchangeEtlModel& data);

protected:
    QList<int> Level2Types() const override;

private:
    /// True the first time the run reaches that element of the loss-factor matrix.
    bool Claim(int row, int column);

    std::set<std::pair<int, int>> m_scaledEtas; // (row, column) of the loss-factor matrix
    std::set<std::pair<int, int>> m_scaledClfs; // (global CLF, position)
};
