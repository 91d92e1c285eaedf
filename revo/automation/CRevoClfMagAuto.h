// The CLF magnification of one subsystem pair as an automation object: a band function like the
// others (its bands, one factor each) that a script also sets, band by band or whole, and that
// names its pair. It lives in the analytical data set's magnifications, not in the tree, so it
// is found anew on every call and fails cleanly once its pair or its data set is gone.
#pragma once

#include "automation/CRevoDataSetAuto.h"

#include <QList>
#include <QVariant>

class CZoFunc;

class CRevoClfMagAuto : public CRevoDetachedElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoClfMagAuto(RevoAliveToken alive, std::function<CMElement*()> find, QString name1, QString name2);

    // --- members, in table order -----------------------------------------------------------------
    int GetDataCount() const;                    // 1: number of bands
    double GetDataIndex(int band) const;         // 2: centre of a band (Hz); 3/11902 (1) outside
    QList<double> GetDataIndexArray() const;     // 3: every band's centre
    int GetValuesPerPoint() const { return 1; }  // 4
    QList<double> GetValueArray() const;         // 5: every band's factor
    double GetValue(int band) const;             // 6: 3/11902 (1) outside
    /// 7: a factor is a finite number of 0 or more (else 2/11901 (2)), as the exchange file has it.
    void SetValue(int band, double value);
    /// 8: element i goes to band i, for the bands the array and the function share; every
    /// element is checked before the first is stored.
    void SetValueArray(const QVariant& values);
    /// 9: the first (0) or second (1) subsystem of the pair; 3/11902 (1) otherwise.
    QString GetSubsystem(int which) const;

private:
    CZoFunc* Func() const;

    QString m_name1;
    QString m_name2;
};
