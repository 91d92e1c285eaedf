/*
 * Serves a band function to automation clients from a private copy. The constructor reads name,
 * frequencies and values out of the CZoFunc and keeps no reference to it. Both lists are filled in
 * the same loop, so they have equal length and one index and one range check serve both.
 */
#include "shell/CHarloFuncAuto.h"

#include "shell/HarloAutoErrors.h"

#include "element/CZoFunc.h"

const CAutoClass& CHarloFuncAuto::AutoClass()
{
    // Built on the first call and shared from then on; the entries follow the numbering in the
    // header, so keep the two in step.
    static const CAutoClass cls = [] {
        using F = CHarloFuncAuto;
        CAutoClass c(kClassName);
        c.Get(QStringLiteral("Name"), &F::GetName)                              // 1
            .ReadMethod(QStringLiteral("GetDataCount"), &F::GetDataCount)       // 2
            .Get(QStringLiteral("DataIndex"), &F::GetDataIndex)                 // 3
            .ReadMethod(QStringLiteral("GetDataIndexArray"), &F::GetDataIndexArray) // 4
            .ReadMethod(QStringLiteral("GetValue"), &F::GetValue)               // 5
            .ReadMethod(QStringLiteral("GetValueArray"), &F::GetValueArray);    // 6
        return c;
    }();
    return cls;
}

CHarloFuncAuto::CHarloFuncAuto(const CZoFunc& func)
    : m_name(func.GetName())
{
    SetClientOwned(true);
    const int n = func.GetDataCount();
    m_freqs.reserve(n);
    m_values.reserve(n);
    for (int i = 0; i < n; ++i) {
        m_freqs << func.DataIndex(i);
        m_values << func.DataValue(i);
    }
}

QString CHarloFuncAuto::GetName() const
{
    return m_name;
}

int CHarloFuncAuto::GetDataCount() const
{
    return int(m_values.size());
}

void CHarloFuncAuto::CheckPoint(int point) const
{
    // With 3 bands, points 0 to 2 pass while -1 and 3 raise the error; an empty function refuses
    // every point.
    if (point < 0 || point >= m_values.size())
        HarloAutoErrors::ThrowBadArgument(1);
}

double CHarloFuncAuto::GetDataIndex(int point) const
{
    CheckPoint(point);
    return m_freqs[point];
}

QList<double> CHarloFuncAuto::GetDataIndexArray() const
{
    return m_freqs;
}

double CHarloFuncAuto::GetValue(int point) const
{
    CheckPoint(point);
    return m_values[point];
}

QList<double> CHarloFuncAuto::GetValueArray() const
{
    return m_values;
}
