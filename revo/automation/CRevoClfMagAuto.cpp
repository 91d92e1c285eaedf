/*
 * Gives scripts checked access to the band factors of one subsystem pair. Each member that touches
 * the data first goes through Func, which looks the function up again and throws when it is not
 * there, so no pointer is kept between calls. Writes are validated before anything is stored. The
 * two subsystem names are the only state held here.
 */
#include "automation/CRevoClfMagAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoFuncAuto.h"
#include "automation/CSEAModelDataAuto.h"

#include "element/CZoFunc.h"

#include <algorithm>
#include <cmath>
#include <utility>

const CAutoClass& CRevoClfMagAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using M = CRevoClfMagAuto;
        // Naming the parent's table makes its members part of this class too; the entries below
        // add to them.
        CAutoClass c(QStringLiteral("Revo.ClfMagFunction"), &CRevoDetachedElementAuto::AutoClass());
        c.ReadMethod(QStringLiteral("GetDataCount"), &M::GetDataCount)          // 1
            .Get(QStringLiteral("DataIndex"), &M::GetDataIndex)                 // 2
            .ReadMethod(QStringLiteral("GetDataIndexArray"), &M::GetDataIndexArray) // 3
            .ReadMethod(QStringLiteral("GetValuesPerPoint"), &M::GetValuesPerPoint) // 4
            .ReadMethod(QStringLiteral("GetValueArray"), &M::GetValueArray)     // 5
            .ReadMethod(QStringLiteral("GetValue"), &M::GetValue)               // 6
            .WriteMethod(QStringLiteral("SetValue"), &M::SetValue)              // 7
            .WriteMethod(QStringLiteral("SetValueArray"), &M::SetValueArray)    // 8
            .ReadMethod(QStringLiteral("GetSubsystem"), &M::GetSubsystem);      // 9
        return c;
    }();
    return cls;
}

CRevoClfMagAuto::CRevoClfMagAuto(RevoAliveToken alive, std::function<CMElement*()> find, QString name1,
                                 QString name2)
    : CRevoDetachedElementAuto(std::move(alive), std::move(find)), m_name1(std::move(name1)), m_name2(std::move(name2))
{
}

CZoFunc* CRevoClfMagAuto::Func() const
{
    // The cast gives null both when no element is found and when it is of another type, so one
    // test covers the two cases and callers can use the result unchecked.
    auto* func = dynamic_cast<CZoFunc*>(Element());
    if (!func)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return func;
}

int CRevoClfMagAuto::GetDataCount() const
{
    return Func()->GetDataCount();
}

double CRevoClfMagAuto::GetDataIndex(int band) const
{
    const CZoFunc* func = Func();
    // Bands count from 0: with 3 bands, 0 to 2 pass. The last argument is the position reported in
    // the error.
    CRevoAutoArgs::CheckIndex(band, func->GetDataCount(), 1);
    return func->DataIndex(band);
}

QList<double> CRevoClfMagAuto::GetDataIndexArray() const
{
    return CRevoFuncElementAuto::IndexArrayOf(*Func());
}

QList<double> CRevoClfMagAuto::GetValueArray() const
{
    return CRevoFuncElementAuto::ValueArrayOf(*Func());
}

double CRevoClfMagAuto::GetValue(int band) const
{
    const CZoFunc* func = Func();
    CRevoAutoArgs::CheckIndex(band, func->GetDataCount(), 1);
    return func->DataValue(band);
}

void CRevoClfMagAuto::SetValue(int band, double value)
{
    CZoFunc* func = Func();
    CRevoAutoArgs::CheckIndex(band, func->GetDataCount(), 1);
    // The finite test is needed besides the sign test, because NaN compares false with 0 and would
    // slip through.
    if (!std::isfinite(value) || value < 0.0)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
    func->DataValue(band) = value;
}

void CRevoClfMagAuto::SetValueArray(const QVariant& values)
{
    CZoFunc* func = Func();
    const QList<double> v = CSEAModelDataAuto::DoubleArray(values, 1);
    // With 5 elements and 3 bands, the first 3 are stored and the other 2 are neither checked nor
    // used; with 2 elements, the third band keeps its factor.
    const int n = std::min(int(v.size()), func->GetDataCount());
    // Kept apart from the storing loop so that a bad element leaves the function as it was, not
    // half written.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || v[i] < 0.0)
            CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 1);
    for (int i = 0; i < n; ++i)
        func->DataValue(i) = v[i];
}

QString CRevoClfMagAuto::GetSubsystem(int which) const
{
    // Called just for its exception: the names are stored in this object and would otherwise still
    // be returned after the pair is gone.
    Func();
    CRevoAutoArgs::CheckIndex(which, 2, 1);
    return which == 0 ? m_name1 : m_name2;
}
