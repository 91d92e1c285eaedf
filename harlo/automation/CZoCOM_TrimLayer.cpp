/*
 * Reads a layer's type text and thickness, and cuts the text into parts in two ways. The field
 * split goes by position, so an empty line takes up a field; the token split skips empty lines, so
 * later lines move up. The members with separate outputs fetch the text once and copy the parts
 * out.
 */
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
    const std::array<QString*, 6> outs{field1, field2, field3, field4, field5, field6};
    // Done before the text is fetched, so no output keeps an old value if the remote read throws.
    for (QString* out : outs)
        Put(out, QString());
    QString fields[6];
    SplitTypeFields(GetTypeString(), fields);
    for (size_t i = 0; i < outs.size(); ++i)
        Put(outs[i], fields[i]);
}

void CZoCOM_TrimLayer::GetTypeTokens(QString* token1, QString* token2, QString* token3,
                                     QString* token4, QString* token5) const
{
    const std::array<QString*, 5> outs{token1, token2, token3, token4, token5};
    for (QString* out : outs)
        Put(out, QString());
    QString tokens[5];
    SplitTypeTokens(GetTypeString(), tokens);
    for (size_t i = 0; i < outs.size(); ++i)
        Put(outs[i], tokens[i]);
}

void CZoCOM_TrimLayer::SplitTypeFields(const QString& text, QString fields[6])
{
    for (int i = 0; i < 6; ++i)
        fields[i].clear();
    qsizetype pos = 0;
    for (int i = 0; i < 5; ++i) {
        // Also handles a closing newline: for "A\n" the first pass sets pos to 2, the size of the
        // text, and the other fields stay empty.
        if (pos >= text.size())
            return;
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = text.size();
        fields[i] = text.mid(pos, qMin(end - pos, kMaxLine));
        // Moves past the whole line, cut or not: of a 300-character line the last 45 characters
        // are dropped, not carried into the next field.
        pos = end + 1;
    }
    // The rest is taken uncut and may hold newlines: seven lines a to g leave "f\ng" here.
    if (pos < text.size())
        fields[5] = text.mid(pos);
}

void CZoCOM_TrimLayer::SplitTypeTokens(const QString& text, QString tokens[5])
{
    for (int i = 0; i < 5; ++i)
        tokens[i].clear();
    // "A\n\nB" gives A and B here, where the field split gives A, an empty field and B. Lines
    // after the fifth are dropped.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size() && i < 5; ++i)
        tokens[i] = lines[i];
}

double CZoCOM_TrimLayer::GetThickness() const
{
    return GetDispatch().GetDouble(QStringLiteral("Thickness"));
}
