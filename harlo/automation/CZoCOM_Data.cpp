#include "automation/CZoCOM_Data.h"

long CZoCOM_Data::GetFreqCount() const
{
    return GetDispatch().CallLong(QStringLiteral("GetFreqCount"));
}
