/*
 * Writes a schema byte and two ints ahead of the base class data, and reads them back in that
 * order.
 */
#include "core/CHarloFunc.h"

#include "core/HarloSchemaByte.h"

IMPLEMENT_SERIAL(CHarloFunc, CZoVecFunc)

void CHarloFunc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << int32_t(m_nValue1) << int32_t(m_nValue2);
    } else {
        ReadHarloSchemaByte(ar, kSchema, "CHarloFunc");
        // Fixed 32-bit locals match the widths written above.
        int32_t v1 = 0;
        int32_t v2 = 0;
        ar >> v1 >> v2;
        m_nValue1 = v1;
        m_nValue2 = v2;
    }
    CZoVecFunc::Serialize(ar);
}

CArchive& operator>>(CArchive& ar, CHarloFunc*& func)
{
    func = ar.ReadObjectAs<CHarloFunc>(CClassAllowList{RUNTIME_CLASS(CHarloFunc)});
    return ar;
}
