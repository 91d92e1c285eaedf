#include "automation/CZoCOM_TrimLayer.h"

#include <array>

namespace {

// The type text was read line by line into a 256-character buffer: a longer line is cut.
constexpr qsizetype kMaxLine = 255;

void Put(QString* out, const QString& value)
{
    if (out)
        *out = value;
}

} // namespace

QString CZoCOM_TrimLayer::GetTypeString() const
{
    return GetDispatch().GetString(QStringLiteral("TypeString"));
}

void CZoCOM_TrimLayer::GetTypeFields(QString* field1, QString* field2, QString* field3,
                                     QString* field4, QString* field5, QString* field6) const
{
    const std::array<QString*, 5> lines{field1, field2, field3, field4, field5};
    for (QString* out : lines)
        Put(out, QString());
    Put(field6, QString());
    const QString text = GetTypeString();
    qsizetype pos = 0;
    for (QString* out : lines) {
        if (pos >= text.size())
            return;
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = text.size();
        Put(out, text.mid(pos, qMin(end - pos, kMaxLine)));
        pos = end + 1;
    }
    if (pos < text.size())
        Put(field6, text.mid(pos));
}

void CZoCOM_TrimLayer::GetTypeTokens(QString* token1, QString* token2, QString* token3,
                                     QString* token4, QString* token5) const
{
    const std::array<QString*, 5> outs{token1, token2, token3, token4, token5};
    for (QString* out : outs)
        Put(out, QString());
    const QStringList tokens = GetTypeString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size() && i < qsizetype(outs.size()); ++i)
        Put(outs[size_t(i)], tokens[i]);
}

double CZoCOM_TrimLayer::GetThickness() const
{
    return GetDispatch().GetDouble(QStringLiteral("Thickness"));
}
