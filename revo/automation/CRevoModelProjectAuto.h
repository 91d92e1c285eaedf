// A model project of the open document as an automation object: its data sets, the solve of an
// input power into a result data set, the plate and cavity values of the geometry model, the
// cavity functions and the user data sets. The member table is a wire format (its order gives
// the dispatch ids) and continues the element's table. Every member hands its work to the model
// project and its data sets; the object only checks and converts the arguments.
#pragma once

#include "automation/CRevoElementAuto.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class CHSEAProject;
class CHSEAResultData;
class CSEAModelData;
class CZoData;
class CZoTrimDatabase;

class CRevoModelProjectAuto : public CRevoElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoModelProjectAuto(CRevoDocAuto* owner, CHSEAProject* project);

    /// The project when still in the document; raises 4/11913 otherwise.
    CHSEAProject* Project() const;
    /// The project's index in the document, -1 when it has none.
    int ProjectIndex() const;

    /// The name of the result of an input solved with hybrid (kind 0) or analytical data (1).
    static QString ResultName(const QString& input, int kind);
    /// The result data set of that name anywhere under `project`; null when absent.
    static CHSEAResultData* FindResult(const CHSEAProject* project, const QString& name);
    /// The hybrid data (kind 0) or the analytical data (kind 1, looked up silently).
    static CSEAModelData* ModelDataOfKind(const CHSEAProject* project, int kind);

    // --- members, in table order ---------------------------------------------------------------
    CRevoElementAuto* ASEAData();                                            // 1
    CRevoElementAuto* HSEAData();                                            // 2
    CRevoElementAuto* ModelData();                                           // 3
    CRevoElementAuto* TrimDatabase();                                        // 4
    CAutoObject* Subsystems();                                               // 5
    CAutoObject* ProjectHistory();                                           // 6
    QString CalculationVersion() const;                                      // 7
    int GetSubsystemType(const QString& name);                               // 8
    CRevoElementAuto* Solve(const QString& input, const QVariant& kind, const QVariant& netPower,
                            const QVariant& correct, const QVariant& clearWork); // 9
    CRevoElementAuto* GetResultData(const QString& input, const QVariant& kind); // 10
    double GetPlateMass(const QString& plate);                               // 11
    double GetPlateArea(const QString& plate);                               // 12
    double GetCavityVolume(const QString& cavity);                           // 13
    double GetCavitySurfaceArea(const QString& cavity);                      // 14
    void UpdateASEAData();                                                   // 15
    void UpdateHSEAData(bool flag);                                          // 16
    CRevoElementAuto* GetMassLawCLFData(const QString& a, const QString& b, short kind); // 17
    CRevoElementAuto* GetLeakCLFData(const QString& a, const QString& b, short kind);    // 18
    CRevoElementAuto* GetCavityACData(const QString& cavity, short kind);   // 19
    CRevoElementAuto* GetCavityILData(const QString& cavity, short kind);   // 20
    CRevoElementAuto* GetCavityTLData(const QString& cavity, short kind, short tlKind); // 21
    bool DeleteItems(const QVariant& what);                                  // 22
    CRevoElementAuto* AddUserDefinedCLFData(const QString& name);            // 23
    CRevoElementAuto* AddUserDefinedTDLFData(const QString& name);           // 24
    bool ApplyUserDefinedData(const QString& name, const QVariant& kind);    // 25
    CAutoObject* GetPlatesConnectingWithCavity2(const QString& cavity1, const QString& cavity2); // 26
    CAutoObject* GetPlatesConnectingWithCavity1(const QString& cavity);     // 27
    CRevoElementAuto* SolveBy1W(const QString& source, const QVariant& kind); // 28
    CRevoElementAuto* GetPlateTLData(const QString& plate, const QString& cavity, short kind,
                                     short tlKind);                          // 29
    CRevoElementAuto* GetLeakTLData(const QString& plate, const QString& cavity, const QString& leak,
                                    short kind);                             // 30
    bool Update3ElementsClfs(const QString& plate, const QVariant& flag);    // 31
    bool ExportSubsystemTrimData(const QString& file, const QVariant& names); // 32
    bool ImportSubsystemTrimData(const QString& file);                       // 33
    void RecalcASEAData();                                                   // 34
    void ReplaceHSEASrcGClfs(int kind);                                      // 35
    CRevoElementAuto* GetPlateACData(const QString& plate, const QString& cavity, short kind); // 36
    CAutoObject* ShowOutputContributionWindow(const QString& input, const QString& subsystem, short view,
                                              const QVariant& kind);         // 37
    CAutoObject* ShowInputContributionWindow(const QString& input, const QString& cavity, short view,
                                             const QVariant& kind);          // 38
    CRevoElementAuto* ImportData(const QString& file, const QVariant& archive); // 39
    bool ExportData(const QString& file, const QString& child, const QVariant& flag); // 40
    float UpdateHSEADataRng(bool flag);                                      // 41
    float UpdateASEADataRng();                                               // 42
    float SolveRng(const QString& input, const QVariant& kind, const QVariant& correct); // 43
    /// 44, a fast path of the design program: after trim edits, the analytical data's
    /// UpdateShellMass (when the model project has analytical data), UpdateASEAData and
    /// UpdateHSEAData(false), as three calls would make them; then what HSEAData gives.
    CRevoElementAuto* UpdateModelData();
    /// 45, a fast path of the design program: SolveBy1W and, of the solution it gives, what
    /// GetModalEnergyData answers (empty where it raises), as an array of the two; with
    /// `withDensities` true a third: the hybrid data's GetModalDensityData (empty where it raises).
    QVariantList SolveBy1WData(const QString& source, const QVariant& kind, const QVariant& withDensities);
    // Internal fast path of the design program, not a documented member: the isolation of an ETL
    // item in one message, made of the calls a client would send (children removed, CLFs cut
    // keeping their sources' total DLFs, global CLFs disconnected), in their order. False, with
    // nothing changed, when the project has no hybrid data or it has no global CLF data.
    bool IsolatePairs(const QList<int>& keptIds, const QStringList& sources, const QStringList& receivers,
                      double cut, const QStringList& firsts, const QStringList& seconds); // 46
    // Internal fast path of the design program: the trim database's outline and edits without
    // its object, and the edits with UpdateModelData in one call. Edits are all checked first:
    // a refused call changes nothing. No trim database: an empty outline, code 4 for edits.
    QVariant GetTrimOutline();                                               // 47
    void EditTrims(const QStringList& shells, const QList<int>& edits);      // 48
    CRevoElementAuto* EditTrimsAndUpdate(const QStringList& shells, const QList<int>& edits); // 49

private:
    CRevoElementAuto* Wrap(CMElement* element) const;
    /// The trim database TrimDatabase gives; null when none.
    CZoTrimDatabase* TrimDatabaseOf() const;
    void Announce(CMElement* element) const;
    /// Tells the project window and deletes the element.
    void Remove(CMElement* element) const;
    /// The input-power data set of that name in this model project, else in the base model.
    CZoData* FindInputSet(const QString& name) const;
    CRevoElementAuto* CavityFunction(const QString& cavity, short kind, bool absorption);
    CRevoElementAuto* AddUserData(const QString& name, int typeId);
    CRevoElementAuto* ClfFunction(const QString& a, const QString& b, short kind, bool leak);
};
