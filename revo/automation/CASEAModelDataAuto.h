// The analytical SEA data set as an automation object: plate and cavity properties of its
// geometry model, the trims of its trim database and the CLF magnifications of its subsystem
// pairs. The table continues the SEA data set's. Plates of a locked trim set refuse changes.
#pragma once

#include "automation/CRevoDataSetAuto.h"
#include "automation/CSEAModelDataAuto.h"

class CASEAModelData;

class CASEAModelDataAuto : public CSEAModelDataAuto {
    DECLARE_AUTO_CLASS()
public:
    CASEAModelDataAuto(CRevoDocAuto* owner, CASEAModelData* data);
    ~CASEAModelDataAuto() override;

    CASEAModelData* ASEAData() const;

    // --- members, in table order ---------------------------------------------------------------
    bool GetAllowNegativeSEAParams() const;                                  // 1
    void SetAllowNegativeSEAParams(bool allow);
    CAutoObject* CavityIDlfData(const QString& cavity);                      // 2
    double GetPlateDensity(const QString& plate);                            // 3
    bool SetPlateDensity(const QString& plate, double value);                // 4
    double GetPlateMass(const QString& plate);                               // 5
    double GetCavityVolume(const QString& cavity);                           // 6
    bool SetCavityVolume(const QString& cavity, double value);               // 7
    double GetCavityDensity(const QString& cavity);                          // 8
    bool SetCavityDensity(const QString& cavity, double value);              // 9
    CAutoObject* AddClfMagData(const QString& subsystem1, const QString& subsystem2); // 10
    void ClearClfMagData();                                                  // 11
    CAutoObject* GetClfMagData(const QString& subsystem1, const QString& subsystem2); // 12
    CAutoObject* TrimDatabase();                                             // 13
    double GetPlateThickness(const QString& plate);                          // 14
    bool SetPlateThickness(const QString& plate, double value);              // 15
    double GetPlateYoungsModulus1(const QString& plate, const QVariant& band); // 16
    bool SetPlateYoungsModulus1(const QString& plate, double value, const QVariant& band); // 17
    QVariant GetPlateYoungsModulus2(const QString& plate);                   // 18
    void SetPlateYoungsModulus2(const QString& plate, const QVariant& values); // 19
    QString GetPlateXSectionName(const QString& plate);                      // 20
    void UpdateShellMass();                                                  // 21
    double GetPlatePoissonsRatio(const QString& plate);                      // 22
    bool SetPlatePoissonsRatio(const QString& plate, double value);          // 23
    int AddTrim(const QString& trimSet, double area);                        // 24

private:
    /// The pair's names without wave marks, checked against the data set's plain names.
    void MagPair(const QString& subsystem1, const QString& subsystem2, QString& name1, QString& name2) const;
    CAutoObject* MagObject(const QString& name1, const QString& name2);

    RevoAliveToken m_alive;
};
