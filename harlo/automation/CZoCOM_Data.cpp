/*
 * Forwards the band queries of a data set to the remote object by member name. Only the combined
 * query checks the type of its answer before handing anything out.
 */
#include "automation/CZoCOM_Data.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispParams.h"

#include <QList>

long CZoCOM_Data::GetFreqCount() const
{
    return GetDispatch().CallLong(QStringLiteral("GetFreqCount"));
}

double CZoCOM_Data::GetFreq(long i) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetLong(0, i);
    return self.CallDouble(QStringLiteral("GetFreq"), &params);
}

bool CZoCOM_Data::GetFreqInfo(int* domainType, double* firstFreq, double* lastFreq) const
{
    const QVariant answer = GetDispatch().CallVariant(QStringLiteral("GetFreqInfo"));
    if (CAutoVariant::VarTypeOf(answer) != VARTYPE(VT_ARRAY | VT_R8))
        return false;
    // The count is checked before the first output is written, so a refused answer changes none of
    // them.
    const QList<double> info = answer.value<QList<double>>();
    if (info.size() != 3)
        return false;
    // The type arrives as a double in the same array, so 2.0 becomes 2.
    if (domainType)
        *domainType = int(info[0]);
    if (firstFreq)
        *firstFreq = info[1];
    if (lastFreq)
        *lastFreq = info[2];
    return true;
}
