// Band functions as automation objects: a spectrum (CZoFunc, one value per band) and a vector
// function (CZoVecFunc, one value per band and subsystem), as the Calc members of a result, its
// input powers and the contribution viewers hand them out. A client reads them value by value,
// or whole: the frequencies, the names and all values each come in one array, so copying a
// function takes three calls whatever its size.
#pragma once

#include "automation/CRevoElementAuto.h"

#include <QList>
#include <QStringList>

class CZoFunc;
class CZoFuncElement;
class CZoVecFunc;

/// The members every band function answers: its points (bands) and all its values.
class CRevoFuncElementAuto : public CRevoElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoFuncElementAuto(CRevoDocAuto* owner, CZoFuncElement* func);
    CRevoFuncElementAuto(CRevoDocAuto* owner, std::unique_ptr<CMElement> owned);

    /// The function when still alive; raises 4/11913 otherwise.
    CZoFuncElement* Func() const;

    // --- members, in table order -----------------------------------------------------------------
    int GetDataCount() const;               // 1: number of points
    double GetDataIndex(int point) const;   // 2: frequency of a point (Hz); 3/11902 (1) outside
    QList<double> GetDataIndexArray() const; // 3: every point's frequency
    int GetValuesPerPoint() const;          // 4: 1 for a spectrum, the column count of a vector
    /// Every value, point after point (GetValuesPerPoint values per point).
    QList<double> GetValueArray() const;    // 5
    /// 6, a fast path of the design program: the answers of 3, 5 and, for a vector function,
    /// its GetSubsystemArray in one array (an empty text array for other functions).
    QVariantList GetFuncData() const;

    /// What 3, 5 and 6 answer of a function.
    static QList<double> IndexArrayOf(const CZoFuncElement& func);
    static QList<double> ValueArrayOf(const CZoFuncElement& func);
    static QVariantList FuncDataOf(const CZoFuncElement& func);
};

class CRevoFuncAuto : public CRevoFuncElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoFuncAuto(CRevoDocAuto* owner, CZoFunc* func);
    explicit CRevoFuncAuto(std::unique_ptr<CZoFunc> owned);

    CZoFunc* Spectrum() const;

    double GetValue(int point) const;       // 1: 3/11902 (1) outside
};

class CRevoVecFuncAuto : public CRevoFuncElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoVecFuncAuto(CRevoDocAuto* owner, CZoVecFunc* func);
    explicit CRevoVecFuncAuto(std::unique_ptr<CZoVecFunc> owned);

    CZoVecFunc* Vector() const;

    int GetSubsystemCount() const;                      // 1
    QString GetSubsystem(int column) const;             // 2: 3/11902 (1) outside
    int GetSubsystemIndex(const QString& name) const;   // 3: -1 when absent
    double GetValue(int point, int column) const;       // 4: 3/11902 with the position
    QStringList GetSubsystemArray() const;              // 5: every column's name
    static QStringList SubsystemArrayOf(const CZoVecFunc& func);
};
