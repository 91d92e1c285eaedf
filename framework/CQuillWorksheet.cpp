/*
 * Wraps the automation calls on a worksheet and on a configuration entry. The getters ask the
 * attached object by member name and store nothing, so asking twice means two calls to the server.
 * Indexes go out as given, with no range check here. GetLeak works differently: it gathers a whole
 * leak into one record and turns a dispatch exception into a message and false, where the other
 * methods let it pass to the caller. LeadingNumber serves the layer thickness here and the
 * trim-gap length in CQuillWrapper.
 */
#include "framework/CQuillWorksheet.h"

#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "framework/CQuillScanData.h"
#include "framework/CZoMessageSink.h"

#include <algorithm>
#include <charconv>
#include <cmath>

long CQuillWorksheet::GetLayerCount()
{
    return GetDispatch().GetLong(QStringLiteral("LayerCount"));
}

QString CQuillWorksheet::GetLayerPartNo(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetString(QStringLiteral("LayerPartNo"), &params);
}

QString CQuillWorksheet::GetLayerMaterialNo(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetString(QStringLiteral("LayerMaterialNo"), &params);
}

bool CQuillWorksheet::IsLayerBackSide(long i)
{
    CDispParams params = CDispParams::Longs({i});
    // The comparison is case-sensitive, so "front" or an empty text also counts as the back side.
    return GetDispatch().GetString(QStringLiteral("LayerEditSide"), &params) != QLatin1String("FRONT");
}

double CQuillWorksheet::GetLayerThickness(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return LeadingNumber(GetDispatch().GetString(QStringLiteral("LayerThickness"), &params));
}

float CQuillWorksheet::GetLayerArea(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetFloat(QStringLiteral("LayerArea"), &params);
}

QString CQuillWorksheet::GetLayerGroupNo(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetString(QStringLiteral("LayerGroupNo"), &params);
}

bool CQuillWorksheet::AddSubsystemLayer(const QString& subsystem, long number, const QString& text1,
                                        const QString& text2, float value, bool flag)
{
    // The arguments differ in type, so the Longs helper does not fit and each slot is filled by
    // number. The size given here must cover the highest slot, 5.
    CDispParams params(6);
    params.SetString(0, subsystem);
    params.SetLong(1, number);
    params.SetString(2, text1);
    params.SetString(3, text2);
    params.SetFloat(4, value);
    params.SetBool(5, flag);
    return GetDispatch().CallBool(QStringLiteral("AddSubsystemLayer"), &params);
}

float CQuillWorksheet::GetPartNoHoleArea(const QString& text1, const QString& text2, long number)
{
    CDispParams params(3);
    params.SetString(0, text1);
    params.SetString(1, text2);
    params.SetLong(2, number);
    return GetDispatch().GetFloat(QStringLiteral("GetPartNoHoleArea"), &params);
}

double CQuillWorksheet::LeadingNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    // std::from_chars neither skips leading blanks nor accepts a plus sign, so both are dealt with
    // by hand before it runs. The range from tab to carriage return covers the other white-space
    // characters that atof skips.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double v = 0.0;
    // Parsing stops at the first character that does not fit. " -1.5 mm" has lost its blank and
    // sign by now, yields 1.5 here and returns -1.5; "1,5" gives 1, since only a point separates
    // decimals.
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    // Text without a number, a value outside the range of double, and the words inf and nan, which
    // from_chars accepts, all end as 0.
    if (r.ec != std::errc() || !std::isfinite(v))
        return 0.0;
    return negative ? -v : v;
}

QString CQuillConfig::GetKeyword()
{
    return GetDispatch().GetString(QStringLiteral("Keyword"));
}

QString CQuillConfig::GetValue()
{
    return GetDispatch().GetString(QStringLiteral("Value"));
}

long CQuillWorksheet::GetSubsystemCount()
{
    return GetDispatch().GetLong(QStringLiteral("SubsystemCount"));
}

QString CQuillWorksheet::GetSubsystemName(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetString(QStringLiteral("SubsystemName"), &params);
}

long CQuillWorksheet::GetSubsystemCavityCount(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetLong(QStringLiteral("SubsystemCavityCount"), &params);
}

QString CQuillWorksheet::GetSubsystemCavity(long i, long cavity)
{
    CDispParams params = CDispParams::Longs({i, cavity});
    return GetDispatch().GetString(QStringLiteral("SubsystemCavity"), &params);
}

QString CQuillWorksheet::GetSubsystemSurfaceCavity(long i)
{
    CDispParams params = CDispParams::Longs({i});
    // The server's member name is spelt this way.
    return GetDispatch().GetString(QStringLiteral("SubsystemSufaceCavity"), &params);
}

QString CQuillWorksheet::GetSubsystemPartNo(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetString(QStringLiteral("SubsystemPartNo"), &params);
}

QString CQuillWorksheet::GetSubsystemMaterialNo(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetString(QStringLiteral("SubsystemMaterialNo"), &params);
}

QString CQuillWorksheet::GetSubsystemThickness(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetDispatch().GetString(QStringLiteral("SubsystemThickness"), &params);
}

long CQuillWorksheet::GetLeakCount()
{
    return GetDispatch().GetLong(QStringLiteral("LeakCount"));
}

bool CQuillWorksheet::GetLeak(long i, CQuillLeak& leak)
{
    // Indexed by CQuillLeak::Text, so the names must stay in the order of that enum: LeakDepth
    // stands third because Depth is 2.
    static const char* const kTextMembers[CQuillLeak::TextCount] = {
        "LeakName", "LeakShell", "LeakDepth", "LeakWidth", "LeakLength", "LeakArea", "LeakResist", "LeakType"};
    try {
        CDispatch sheet = GetDispatch();
        CDispParams one = CDispParams::Longs({i});
        for (int t = 0; t < CQuillLeak::TextCount; ++t)
            leak.texts[std::size_t(t)] = sheet.GetString(QLatin1String(kTextMembers[t]), &one);
        leak.widthFreq = sheet.GetBool(QStringLiteral("IsLeakWidthFreq"), &one);
        const long n = sheet.GetLong(QStringLiteral("LeakFreqCount"), &one);
        // Fresh rows replace those of an earlier leak when the caller reuses the record. A
        // negative count gives no rows, and the loop below does not run then either.
        leak.rows.assign(std::size_t(std::max(0L, n)), CQuillLeak::LeakFunc());
        for (long j = 0; j < n; ++j) {
            CDispParams two = CDispParams::Longs({i, j});
            CQuillLeak::LeakFunc& row = leak.rows[std::size_t(j)];
            row.freq = sheet.GetString(QStringLiteral("LeakFreq"), &two);
            row.tl = sheet.GetString(QStringLiteral("LeakTL"), &two);
            row.il1 = sheet.GetString(QStringLiteral("LeakIL1"), &two);
            row.il2 = sheet.GetString(QStringLiteral("LeakIL2"), &two);
            // Without a frequency-dependent width the row's width stays empty, and the LeakWidth
            // text read above is the only one.
            if (leak.widthFreq)
                row.width = sheet.GetString(QStringLiteral("LeakWidthFreqValue"), &two);
        }
        return true;
    } catch (const COleDispatchException& e) {
        CZoMessageSink::Show(e.m_strDescription);
        return false;
    }
}
