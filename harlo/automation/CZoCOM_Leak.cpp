/*
 * Reads a leak's name and area as properties of the remote object.
 */
#include "automation/CZoCOM_Leak.h"

QString CZoCOM_Leak::GetName() const
{
    return GetDispatch().GetString(QStringLiteral("Name"));
}

double CZoCOM_Leak::GetArea() const
{
    return GetDispatch().GetDouble(QStringLiteral("Area"));
}
