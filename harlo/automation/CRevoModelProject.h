// Proxy of a model project inside a model-program process: data sets, subsystems, geometry
// values, solves and the user-defined data of the model project.
#pragma once

#include "automation/CZoCOM_MElement.h"

#include <QStringList>

#include <stdexcept>

/// A request the model program does not serve in that form.
class CNotSupportedException : public std::logic_error {
public:
    CNotSupportedException() : std::logic_error("not supported") {}
};

class CRevoASEAData;
class CRevoHSEAData;
class CRevoResultData;
class CZoSubsystemTable;

class CRevoModelProject : public CZoCOM_MElement {
public:
    /// Fill the given proxy; with no object back the proxy is emptied and the result is false.
    bool GetASEAData(CRevoASEAData* proxy) const;
    bool GetHSEAData(CRevoHSEAData* proxy) const;
    /// With no object back the proxy keeps what it held.
    bool GetTrimDatabase(CZoCOMObject* proxy) const;

    /// Subsystem names of `type` (0: all) in the model program's order; the count listed.
    /// Code 2 "Revo_COM:GetSubsystemList" when the model project has no subsystem collection.
    long GetSubsystemList(long type, QStringList* names) const;
    /// As above into a table; 0 without a table.
    long GetSubsystemTable(long type, CZoSubsystemTable* table) const;
    long GetSubsystemType(const QString& name) const;

    double GetPlateMass(const QString& plate) const;
    double GetPlateArea(const QString& plate) const;
    double GetCavityVolume(const QString& cavity) const;
    double GetCavitySurfaceArea(const QString& cavity) const;

    /// Solves for the input power `name` into `result`.
    bool Solve(const QString& name, long number, bool flag1, bool flag2, bool flag3,
               CRevoResultData* result) const;
    bool SolveBy1W(const QString& name, long number, CRevoResultData* result) const;
    /// The same in one call with the solution's modal energies as its GetModalEnergyData
    /// answers them (empty where the model program could not tell them with the solve); with
    /// `densities`, also what the hybrid data's GetModalDensityData answers (empty where none).
    bool SolveBy1WData(const QString& name, long number, CRevoResultData* result, QVariant* energies,
                       QVariant* densities = nullptr) const;
    /// Kind 0 applies the named user-defined data to the hybrid data, 1 to the analytical data.
    bool ApplyUserDefinedData(const QString& name, long kind) const;
    /// Applies every user-defined CLF/TDLF child again, in order; the first failure ends it.
    bool ReapplyUserDefinedData(long kind) const;

    bool GetCavityACData(const QString& cavity, short kind, CZoCOMObject* proxy) const;
    bool GetCavityILData(const QString& cavity, short kind, CZoCOMObject* proxy) const;
    CDispatch GetCavityACDataDispatch(const QString& cavity, short kind) const;
    CDispatch GetCavityILDataDispatch(const QString& cavity, short kind) const;
    CDispatch GetPlateTLData(const QString& plate, const QString& cavity, short kind1, short kind2) const;
    CDispatch GetLeakTLData(const QString& leak, const QString& text2, const QString& text3,
                            short kind) const;
    /// Only kind 1 is served: any other throws CNotSupportedException before anything is sent.
    CDispatch GetPlateACData(const QString& plate, const QString& cavity, short kind) const;
    bool Update3ElementsClfs(const QString& name, short kind) const;
    /// The model program's internal one-message isolation: the children whose type id is not in
    /// `keptIds` removed, every CLF sources[i] -> receivers[i] set to `cut` in every band keeping
    /// the source's total DLF, in order, then both directions of every pair (firsts[i],
    /// seconds[i]) disconnected in the global CLF data where it holds a function of that pair.
    /// False, with nothing changed, when there is no hybrid data or no global CLF data.
    bool IsolatePairs(const QList<int>& keptIds, const QStringList& sources, const QStringList& receivers,
                      double cut, const QStringList& firsts, const QStringList& seconds) const;
    void UpdateASEAData(bool reapply) const;
    void UpdateHSEAData(bool flag, bool reapply) const;

    // The model program's internal trim members of a model project: its trim database's outline
    // and edits without the database's object, and the edits with the update after them.
    /// False when the model project has no trim database (no outline came back).
    bool GetTrimOutline(QStringList* tokens) const;
    void EditTrims(const QStringList& shells, const QList<int>& edits) const;
    /// The edits, then what UpdateModelData gives (the rebuilt hybrid data).
    CDispatch EditTrimsAndUpdate(const QStringList& shells, const QList<int>& edits) const;
};
