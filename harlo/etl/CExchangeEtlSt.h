// The structural ETL replacement, always without flanking: for the selected structural SYSTEMs
// the level-2 items "Radiation", "Dissipation (Panel)", "Transmission Decay" and "Dissipation
// (Source)" of the new model are taken over from the source model by scaling the radiation
// CLFs of the flagged plates (per face, averaged over the SYSTEMs that share it), the loss
// factors of the panels and input plates (each plate once per run) and the global CLFs from
// the input plates to the panels.
#pragma once

#include "etl/CExchangeEtl.h"

#include <memory>
#include <vector>

class CEtlCalcSystemSt;
struct TAG_CAVITYFACE;

class CExchangeEtlSt : public CExchangeEtl {
public:
    /// Option positions.
    static constexpr int kRadiation = 0;
    static constexpr int kDissipationPanel = 1;
    static constexpr int kTransmissionDecay = 2;
    static constexpr int kDissipationSource = 3;

    CExchangeEtlSt();
    ~CExchangeEtlSt() override;

    bool ReplaceSystems(const CZoArray<int>& systems, IExchangeEtlModel& data) override;
    bool ReplaceSystem(const QString& name, IExchangeEtlModel& data) override;
    bool CalcAllEtls() override;
    bool CalcTargetEtls() override;

    /// A (new, source) SYSTEM pair sharing a face.
    struct SystemPair {
        CHarloSystem* target;
        const CHarloSystem* source;
    };
    bool ReplaceRadiation(const TAG_CAVITYFACE& face, const std::vector<SystemPair>& pairs, IExchangeEtlModel& data);
    /// The diagonal of every plate of `plates` by the type's factor; the new values take the source's.
    bool ScaleDamping(const CHarloSystem* source, CHarloSystem* target, int type, const CZoArray<int>& plates,
                      IExchangeEtlModel& data);
    bool ScaleTransmissionDecay(const CHarloSystem* source, CHarloSystem* target, IExchangeEtlModel& data);

protected:
    QList<int> Level2Types() const override;

private:
    std::unique_ptr<CEtlCalcSystemSt> m_pStItem;
    CZoArray<int> m_donePanels;
    CZoArray<int> m_doneSources;
};
