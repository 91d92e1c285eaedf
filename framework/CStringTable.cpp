/*
 * Looks up texts by id, with an optional fallback function, and moves the table to and from a
 * line-based text file. SaveFile passes each text through EscapeText so that it fits on one line,
 * and LoadFile undoes this with UnescapeText. Loading is strict: the first bad line ends it, and a
 * successful load replaces the table's texts instead of merging with them. The fallback is neither
 * saved nor changed by a load.
 */
#include "framework/CStringTable.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>

const QString CStringTable::kFileHeader = QStringLiteral("SEA-STRING-TABLE 1");

CStringTable::CStringTable(const QString& name)
    : m_name(name)
{
}

QString CStringTable::Text(int id) const
{
    // Presence decides, not content: an id stored with an empty text returns that empty text and
    // does not reach the fallback.
    const auto it = m_texts.constFind(id);
    if (it != m_texts.constEnd())
        return it.value();
    return m_fallback ? m_fallback(id) : QString();
}

QString CStringTable::EscapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

bool CStringTable::UnescapeText(const QString& text, QString& out)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has none and
        // fails. On failure `out` keeps the part decoded so far, so callers must not use it.
        if (++i >= text.size())
            return false;
        switch (text[i].unicode()) {
        case '\\': out += u'\\'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        default: return false;
        }
    }
    return true;
}

bool CStringTable::LoadFile(const QString& path, QString* error)
{
    auto fail = [&](int line, const QString& why) {
        if (error)
            *error = line > 0 ? QStringLiteral("%1: line %2: %3").arg(path).arg(line).arg(why)
                              : QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(0, file.errorString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(0, file.errorString());

    // Entries are collected here and moved into m_texts only after the last line has passed, which
    // is what keeps the old texts intact on an error.
    QHash<int, QString> texts;
    const QList<QByteArray> lines = data.split('\n');
    int lineNo = 0;
    bool headerSeen = false;
    for (QByteArray raw : lines) {
        ++lineNo;
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        if (!headerSeen) {
            if (line.startsWith(QChar(0xFEFF)) ? line.mid(1) != kFileHeader : line != kFileHeader)
                return fail(lineNo, QStringLiteral("not a string table (expected \"%1\")").arg(kFileHeader));
            headerSeen = true;
            continue;
        }
        // The line end after the last entry makes the split yield one more, empty piece, which is
        // skipped here too.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Position 0 would mean an empty id, so it is refused like a missing tab. Only the first
        // tab separates; later ones stay in the text.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            return fail(lineNo, QStringLiteral("expected \"<id><TAB><text>\""));
        const QByteArray idText = line.left(tab).toLatin1();
        int id = 0;
        const auto [end, ec] = std::from_chars(idText.constData(), idText.constData() + idText.size(), id);
        // The whole field must be a number: "12x" stops before the x and is refused, as are "-1",
        // a leading space and a value too large for int.
        if (ec != std::errc() || end != idText.constData() + idText.size() || id < 0)
            return fail(lineNo, QStringLiteral("bad string id \"%1\"").arg(line.left(tab)));
        QString text;
        if (!UnescapeText(line.mid(tab + 1), text))
            return fail(lineNo, QStringLiteral("bad escape in the text of id %1").arg(id));
        if (texts.contains(id))
            return fail(lineNo, QStringLiteral("id %1 appears twice").arg(id));
        texts.insert(id, text);
    }
    m_texts = std::move(texts);
    return true;
}

bool CStringTable::SaveFile(const QString& path, QString* error) const
{
    QList<int> ids = m_texts.keys();
    // The hash has no fixed order; sorting makes equal tables give identical files.
    std::sort(ids.begin(), ids.end());
    QByteArray out = kFileHeader.toUtf8() + '\n';
    for (const int id : ids)
        out += QByteArray::number(id) + '\t' + EscapeText(m_texts.value(id)).toUtf8() + '\n';
    QSaveFile file(path);
    // The target file is replaced only by the commit, so a failed open or write leaves an earlier
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
