/*
 * Answers automation calls about a data set's frequency bands and subsystem names. Each member
 * goes through ZoData(), which fetches the element anew and raises an error when it is no CZoData,
 * so no data pointer is kept between calls.
 */
#include "automation/CRevoZoDataAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoSubsystemTableAuto.h"

#include "element/CZoData.h"

const CAutoClass& CRevoZoDataAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using D = CRevoZoDataAuto;
        CAutoClass c(QStringLiteral("CZoData"), &CRevoElementAuto::AutoClass());
        c.ReadMethod(QStringLiteral("GetFreqCount"), &D::GetFreqCount) // 1
            .ReadMethod(QStringLiteral("GetFreq"), &D::GetFreq)    // 2
            .ReadMethod(QStringLiteral("GetFreqInfo"), &D::GetFreqInfo) // 3
            .Get(QStringLiteral("SubsystemTable"), &D::SubsystemTable); // 4
        return c;
    }();
    return cls;
}

CRevoZoDataAuto::CRevoZoDataAuto(CRevoDocAuto* owner, CZoData* data)
    : CRevoElementAuto(owner, data)
{
}

CRevoZoDataAuto::CRevoZoDataAuto(CRevoDocAuto* owner, std::unique_ptr<CMElement> owned)
    : CRevoElementAuto(owner, std::move(owned))
{
}

CZoData* CRevoZoDataAuto::ZoData() const
{
    // The cast gives null for a null element as well as for one of another type, so one test
    // covers both.
    auto* data = dynamic_cast<CZoData*>(Element());
    if (!data)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return data;
}

int CRevoZoDataAuto::GetFreqCount() const
{
    return ZoData()->GetFreqCount();
}

double CRevoZoDataAuto::GetFreq(int i) const
{
    const CZoData* data = ZoData();
    CRevoAutoArgs::CheckIndex(i, data->GetFreqCount(), 1);
    return data->GetFreq(i);
}

QList<double> CRevoZoDataAuto::GetFreqInfo() const
{
    const CZoData* data = ZoData();
    const int n = data->GetFreqCount();
    // Without bands the range comes from the start and end frequencies. Bands at 100, 125 and 160
    // Hz give 100 and 160; a single band gives its centre twice.
    const double first = n > 0 ? data->GetFreq(0) : data->GetStartFreq();
    const double last = n > 0 ? data->GetFreq(n - 1) : data->GetEndFreq();
    return {double(data->GetFreqDomainType()), first, last};
}

CAutoObject* CRevoZoDataAuto::SubsystemTable() const
{
    // The constructor copies the table and marks the new object client-owned, so a client's edits
    // do not reach the data set.
    return new CRevoSubsystemTableAuto(ZoData()->GetSubsystemTable());
}
