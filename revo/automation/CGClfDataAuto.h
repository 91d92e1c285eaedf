// The global CLFs of a hybrid data set as an automation object: CLF functions of subsystem
// pairs, for every source or in the group of one source. The table continues the element's.
#pragma once

#include "automation/CRevoElementAuto.h"

#include <QVariant>

class CGClfData;

class CGClfDataAuto : public CRevoElementAuto {
    DECLARE_AUTO_CLASS()
public:
    /// What GetClf gives for a pair without a function.
    static constexpr double kNoFunction = 3.4028234663852886e+38;

    CGClfDataAuto(CRevoDocAuto* owner, CGClfData* data);

    CGClfData* GlobalData() const;

    // --- members, in table order ---------------------------------------------------------------
    CAutoObject* SrcGroup(const QString& source);                                       // 1
    double GetClf(const QString& source, const QString& receiver, int band, const QVariant& group); // 2
    CAutoObject* GetClfData(const QString& source, const QString& receiver, const QVariant& group); // 3
    QVariant GetClfArray(const QString& source, const QString& receiver, const QVariant& group);    // 4
    CAutoObject* AddClfData(const QString& source, const QString& receiver, const QVariant& group); // 5
    bool Disconnect(const QString& source, const QString& receiver, const QVariant& band);         // 6

private:
    CAutoObject* Hand(CMElement* element) const;
};
