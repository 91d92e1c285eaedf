// The result of a solve as an automation object: its input powers and modal energies, the
// levels, energies and contribution tables derived from them, the per-band update flags and the
// re-solve. The member table is a wire format and continues the element's table. Tables and
// functions the Calc members make belong to the client alone.
#pragma once

#include "automation/CRevoZoDataAuto.h"

#include <QVariant>

#include <memory>

class CHSEAResultData;
class CSEAModelData;

class CRevoResultAuto : public CRevoZoDataAuto {
    DECLARE_AUTO_CLASS()
public:
    /// A result of the document's tree.
    CRevoResultAuto(CRevoDocAuto* owner, CHSEAResultData* result);
    /// A result outside the tree that belongs to the object (a one-watt solution). Its data set
    /// stays in `document`'s tree: it is found again by serial number on every call, so a data
    /// set deleted meanwhile (or a closed document) gives no values instead of freed memory.
    CRevoResultAuto(CRevoDocAuto* document, std::unique_ptr<CHSEAResultData> result);

    /// The result when still alive; raises 4/11913 otherwise.
    CHSEAResultData* Result() const;

    // --- members, in table order ---------------------------------------------------------------
    bool GetUpdate1WModalEnergyFlag() const;                                 // 1
    void SetUpdate1WModalEnergyFlag(bool flag);
    CRevoElementAuto* BaseModelData();                                       // 2
    CRevoElementAuto* InputPower();                                          // 3
    CRevoElementAuto* ModalEnergy();                                         // 4
    CAutoObject* SourceSubsystems();                                         // 5
    bool GetGcNetPowerUpdateFlag() const;                                    // 6
    void SetGcNetPowerUpdateFlag(bool flag);
    CRevoElementAuto* CalcSPLsFromPlates(const QString& cavity);            // 7
    CRevoElementAuto* CalcSPLsFromSources(const QString& cavity);           // 8
    CRevoElementAuto* CalcSPL(const QString& cavity);                       // 9
    CRevoElementAuto* CalcPowerContribution(const QString& subsystem);      // 10
    /// Whether CalcPowerContribution would build the result's net-power matrix.
    bool BuildsNetPowerMatrix() const;
    int FindNegativeModalEnergy(int band, CAutoObject* table);               // 11
    bool IsSourceSubsystem(const QString& name);                             // 12
    double CalcEnergy(const QString& subsystem, int band);                   // 13
    double CalcEnergyDB(const QString& subsystem, int band);                 // 14
    double CalcEnergyRatio(const QString& first, const QString& second, int band); // 15
    double GetModalEnergy(const QString& subsystem, int band);               // 16
    CRevoElementAuto* CalcCavityPowerContribution(const QString& cavity);   // 17
    bool Update(const QVariant& modelData);                                  // 18
    CRevoElementAuto* CalcPowerContOneFreq(const QString& subsystem, int band); // 19
    CRevoElementAuto* CalcInputContribution(const QString& cavity);         // 20
    double CalcSPLAt(const QString& cavity, int band);                       // 21
    void SetAllUpdateFreqFlag(bool flag);                                    // 22
    bool GetUpdateFreqFlag(int band) const;                                  // 23
    void SetUpdateFreqFlag(int band, bool flag);
    CAutoObject* ShowOutputContributionWindow(const QString& subsystem, short view); // 24
    CAutoObject* ShowInputContributionWindow(const QString& cavity, short view);     // 25
    /// 26, a fast path of the design program: what GetFuncData of ModalEnergy answers, in one
    /// call; empty when ModalEnergy gives no object.
    QVariant GetModalEnergyData();

private:
    CRevoElementAuto* Wrap(CMElement* element) const;
    /// The result's own vector: the element of the tree, or a copy for the caller when the
    /// result stands outside the tree.
    CRevoElementAuto* WrapVector(CMElement* vector) const;
    int BandCount() const;
    /// The detached result's data set in the open document, null when gone.
    CSEAModelData* DetachedBase(const CHSEAResultData& result) const;

    CRevoDocAuto* m_pBaseDocument = nullptr;
    std::shared_ptr<const bool> m_documentAlive;
};
