#include "framework/CQuillWorksheet.h"

#include "automation/CDispParams.h"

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
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double v = 0.0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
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
