#include "element/CZoDlfFunc.h"

// The run-time base is the plain spectrum: the common base has no class of its own.
IMPLEMENT_SERIAL(CZoDlfFunc, CZoFunc)

CZoDlfFunc::CZoDlfFunc(const QString& name, const QString& subsystem, int pointCount, CMElement* parent, int typeId)
    : CZoSubsystemFunc(name, subsystem, pointCount, parent, typeId)
{
}
