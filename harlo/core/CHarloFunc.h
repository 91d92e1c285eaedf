// A vector function of the old project format with two extra ints. Only the archive creates
// it; the conversion of old project files copies its values into current functions.
#pragma once

#include "element/CZoVecFunc.h"

class CHarloFunc : public CZoVecFunc {
    DECLARE_SERIAL(CHarloFunc)
public:
    static constexpr uint8_t kSchema = 1;

    CHarloFunc() = default;
    int GetValue1() const { return m_nValue1; }
    int GetValue2() const { return m_nValue2; }
    void SetValues(int v1, int v2)
    {
        m_nValue1 = v1;
        m_nValue2 = v2;
    }

    void Serialize(CArchive& ar) override;

    friend CArchive& operator>>(CArchive& ar, CHarloFunc*& func);

private:
    int m_nValue1 = 0;
    int m_nValue2 = 0;
};
