/*
 * Stores a name and its point texts in an archive, and on loading replaces both only after the
 * whole record was read.
 */
#include "CCVPoint.h"

#include "archive/CArchive.h"

IMPLEMENT_SERIAL(CCVPoint, CObject)

void CCVPoint::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_name;
        m_points.Serialize(ar);
        return;
    }
    ar.ReadSchema(kSchema, "CCVPoint");
    QString name;
    CZoStringList points;
    ar >> name;
    points.Serialize(ar);
    m_name = name;
    m_points = std::move(points);
}
