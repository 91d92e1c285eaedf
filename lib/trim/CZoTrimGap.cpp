/*
 * Turns a strip's length and its width per band into the share of a base area that it covers, kept
 * in the inherited m_dAppliedArea. Length, width and base area may be set in any order, since each
 * setter ends by recomputing the share. Copies clone the width function, so no two gaps own the
 * same one.
 */
#include "trim/CZoTrimGap.h"

#include "trim/TrimFuncUtil.h"

#include <algorithm>

IMPLEMENT_SERIAL(CZoTrimGap, CZoTrim)

namespace {
constexpr uint16_t kGapSchema = 1;
}

CZoTrimGap::CZoTrimGap() = default;
CZoTrimGap::~CZoTrimGap() = default;

CZoTrimGap::CZoTrimGap(const CZoTrimGap& o)
    : CZoTrim(o), m_name(o.m_name), m_dLength(o.m_dLength), m_dBaseArea(o.m_dBaseArea),
      m_width(TrimFunc::Clone(o.m_width.get()))
{
}

CZoTrimGap& CZoTrimGap::operator=(const CZoTrimGap& o)
{
    if (this != &o) {
        CZoTrim::operator=(o);
        m_name = o.m_name;
        m_dLength = o.m_dLength;
        m_dBaseArea = o.m_dBaseArea;
        m_width = TrimFunc::Clone(o.m_width.get());
        UpdateShare();
    }
    return *this;
}

bool CZoTrimGap::operator==(const CZoTrimGap& o) const
{
    return CZoTrim::operator==(o) && m_name == o.m_name && m_dLength == o.m_dLength &&
           m_dBaseArea == o.m_dBaseArea && TrimFunc::Equal(m_width.get(), o.m_width.get());
}

void CZoTrimGap::SetLength(double length)
{
    m_dLength = std::isfinite(length) && length > 0.0 ? length : 0.0;
    UpdateShare();
}

// The gap keeps ownership of the returned function. A later call, or an assignment to the gap,
// destroys it.
CZoFunc* CZoTrimGap::CreateWidthFunc(const COctaveManager& bands, double width)
{
    m_width = TrimFunc::MakeSpectrum(QStringLiteral("Gap Width"), bands, std::max(0.0, width));
    UpdateShare();
    return m_width.get();
}

// Negative widths count as 0 but stay in the divisor: 0.03, -0.01 and 0.03 m average to 0.02 m.
double CZoTrimGap::GetMeanWidth() const
{
    if (!m_width || m_width->GetDataCount() == 0)
        return 0.0;
    double s = 0.0;
    for (int i = 0; i < m_width->GetDataCount(); ++i)
        s += std::max(0.0, TrimFunc::Value(m_width.get(), i, 0.0));
    return s / m_width->GetDataCount();
}

void CZoTrimGap::SetBaseArea(double area)
{
    m_dBaseArea = std::isfinite(area) && area > 0.0 ? area : 0.0;
    UpdateShare();
}

// Capped at 1, the whole base area. A length of 2 m with a mean width of 0.05 m on 4 m^2 gives
// 0.025.
void CZoTrimGap::UpdateShare()
{
    m_dAppliedArea = m_dBaseArea > 0.0 ? std::min(1.0, m_dLength * GetMeanWidth() / m_dBaseArea) : 0.0;
}

void CZoTrimGap::Serialize(CArchive& ar)
{
    CZoTrim::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kGapSchema);
        ar << m_name << m_dLength << m_dBaseArea;
        TrimFunc::Write(ar, m_width);
    } else {
        ar.ReadSchema(kGapSchema, "CZoTrimGap");
        ar >> m_name >> m_dLength >> m_dBaseArea;
        // Refused here, whereas the setters turn such values into 0.
        if (!std::isfinite(m_dLength) || m_dLength < 0.0 || !std::isfinite(m_dBaseArea) || m_dBaseArea < 0.0)
            ar.Fail(QStringLiteral("trim gap \"%1\": length or base area out of range").arg(m_name));
        TrimFunc::Read(ar, m_width);
    }
}
