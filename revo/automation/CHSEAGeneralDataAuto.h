// A user data set (input powers, user CLFs, user total DLFs) as an automation object: of a model
// project of the open document, or made by a client on its own ("Revo.UserData"), then with no
// parent and no bands and living as long as the client holds it. New functions of a data set in
// the document are announced to the project window. The table continues the element's.
#pragma once

#include "automation/CRevoDataSetAuto.h"
#include "automation/CRevoZoDataAuto.h"

#include <QVariant>

#include <memory>

class CHSEAGeneralData;

class CHSEAGeneralDataAuto : public CRevoZoDataAuto {
    DECLARE_AUTO_CLASS()
public:
    /// The class name a client creates.
    static const QString kClassName; ///< "Revo.UserData"

    /// A data set of the document's tree.
    CHSEAGeneralDataAuto(CRevoDocAuto* owner, CHSEAGeneralData* data);
    /// A client's own data set: empty name, no parent, no bands.
    CHSEAGeneralDataAuto();
    ~CHSEAGeneralDataAuto() override;

    CHSEAGeneralData* GeneralData() const;

    // --- members, in table order ---------------------------------------------------------------
    short GetDataType() const;                                               // 1
    void SetDataType(short type);
    CAutoObject* AddInputPowerFunc(const QString& subsystem, const QVariant& type);      // 2
    CAutoObject* AddCLFFunc(const QString& subsystem1, const QString& subsystem2);       // 3
    CAutoObject* AddTDLFFunc(const QString& subsystem);                                  // 4
    CAutoObject* GetInputPowerFunc(const QString& subsystem, const QVariant& type);      // 5
    CAutoObject* GetCLFFunc(const QString& subsystem1, const QString& subsystem2);       // 6
    CAutoObject* GetTDLFFunc(const QString& subsystem);                                  // 7
    bool CalcInputPower(CAutoObject* seaData);                                           // 8

private:
    /// The object of a function of the data set; `projectIndex` >= -1 announces it.
    CAutoObject* Hand(CMElement* element, bool announce, int projectIndex);
    /// The index of the data set's model project in the document, -1 without one.
    int ProjectIndex() const;

    bool m_bOwn = false;
    RevoAliveToken m_alive;
};
