// The ".ntf" text form of the model file: one record per line,
//   KEYWORD "name" key=value key="text" key=(1,2,3) key=("a","b")
// with '#' starting a comment line. Lines end in CR LF when written; LF and CR LF are read.

#include "modeldb/CModelFile.h"

namespace {

using Record = CModelFile::Record;
using Field = CModelFile::Field;

// Escapes quote, backslash, LF, CR and tab with the same five escapes that ParseQuoted undoes, so
// a text with line breaks still fits the one-line record. The text a"b comes out as "a\"b".
QString Quote(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads one line from left to right through the cursor m_pos, which the helpers leave just behind
// what they consumed. An object serves for one Parse() call, since the cursor is not reset.
class LineParser {
public:
    LineParser(const QString& text, const QString& path, int line)
        : m_s(text), m_path(path), m_line(line)
    {
    }

    // Takes the keyword, then an optional name, then key=value fields up to the end of the line.
    // The first error throws, so the caller gets a whole record or none.
    Record Parse()
    {
        Record r;
        r.line = m_line;
        SkipSpace();
        const int start = m_pos;
        // The scan stops at the first character that is neither upper-case nor a digit, and the
        // test below wants a blank or the line end there. "Shell" stops behind the S and fails at
        // the h.
        while (m_pos < m_s.size() && (m_s[m_pos].isUpper() || m_s[m_pos].isDigit()))
            ++m_pos;
        r.keyword = m_s.mid(start, m_pos - start);
        if (r.keyword.isEmpty() || (m_pos < m_s.size() && !IsSpace(m_s[m_pos])))
            Fail(QStringLiteral("a record starts with an upper-case keyword"));
        SkipSpace();
        // A leading name: a quoted text, or a bare word without '='.
        if (m_pos < m_s.size()) {
            if (m_s[m_pos] == QLatin1Char('"')) {
                r.name = ParseQuoted();
                r.hasName = true;
                ExpectSeparator();
            } else {
                // Looks ahead with its own index, because a word with '=' is the first field and
                // must stay unread. "FACE 12 a=1" gets the name 12, while "BANDS freqs=(1,2)" has
                // no name and the cursor stays on freqs.
                int end = m_pos;
                while (end < m_s.size() && !IsSpace(m_s[end]))
                    ++end;
                const QString word = m_s.mid(m_pos, end - m_pos);
                if (!word.contains(QLatin1Char('='))) {
                    r.name = word;
                    r.hasName = true;
                    m_pos = end;
                }
            }
        }
        SkipSpace();
        while (m_pos < m_s.size()) {
            const int keyStart = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == QLatin1Char('_')))
                ++m_pos;
            const QString key = m_s.mid(keyStart, m_pos - keyStart);
            // The column in the message counts from 1 and points at the start of the key, not at
            // the place where the scan stopped.
            if (key.isEmpty() || m_pos >= m_s.size() || m_s[m_pos] != QLatin1Char('='))
                Fail(QStringLiteral("expected key=value at column %1").arg(keyStart + 1));
            ++m_pos;
            Field f;
            if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char('(')) {
                ++m_pos;
                f.isList = true;
                bool anyQuoted = false, anyBare = false;
                // "()" is a valid empty list. It has to be caught here, since the loop below reads
                // an item before it looks for the closing bracket.
                if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char(')')) {
                    ++m_pos;
                } else {
                    for (;;) {
                        bool quoted = false;
                        // Blanks are not skipped inside a list: in "(1, 2)" the second item ends
                        // at once on the blank, and the record fails for want of a ')'.
                        f.items << ParseValue(quoted, true);
                        (quoted ? anyQuoted : anyBare) = true;
                        if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char(',')) {
                            ++m_pos;
                            continue;
                        }
                        if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char(')')) {
                            ++m_pos;
                            break;
                        }
                        Fail(QStringLiteral("field \"%1\": a list ends with ')'").arg(key));
                    }
                }
                // A Field has one quoted flag for the whole list, and WriteNtf quotes all items or
                // none by it, so a mixed list could not be kept.
                if (anyQuoted && anyBare)
                    Fail(QStringLiteral("field \"%1\": a list mixes texts and numbers").arg(key));
                f.quoted = anyQuoted;
            } else {
                f.text = ParseValue(f.quoted, false);
                // A quoted empty text, key="", is a value; a bare key= is not.
                if (!f.quoted && f.text.isEmpty())
                    Fail(QStringLiteral("field \"%1\" has no value").arg(key));
            }
            r.fields.emplace_back(key, std::move(f));
            // Without this check a="x"b=1 would pass as two fields with nothing between them.
            ExpectSeparator();
            SkipSpace();
        }
        return r;
    }

private:
    static bool IsSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
    void SkipSpace()
    {
        while (m_pos < m_s.size() && IsSpace(m_s[m_pos]))
            ++m_pos;
    }
    void ExpectSeparator()
    {
        if (m_pos < m_s.size() && !IsSpace(m_s[m_pos]))
            Fail(QStringLiteral("unexpected '%1' at column %2").arg(m_s[m_pos]).arg(m_pos + 1));
    }
    // Returns the characters as written; numbers are not converted here. Comma and ')' end a bare
    // value only inside a list, so key=1,2 outside one gives the single text "1,2". A quote also
    // ends a bare value, and the caller's next check then rejects it.
    QString ParseValue(bool& quoted, bool inList)
    {
        if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char('"')) {
            quoted = true;
            return ParseQuoted();
        }
        quoted = false;
        const int start = m_pos;
        while (m_pos < m_s.size() && !IsSpace(m_s[m_pos]) && m_s[m_pos] != QLatin1Char('"')
               && !(inList && (m_s[m_pos] == QLatin1Char(',') || m_s[m_pos] == QLatin1Char(')'))))
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }
    // The cursor must stand on the opening quote; on return it is just behind the closing one.
    QString ParseQuoted()
    {
        ++m_pos; // opening quote
        QString out;
        while (m_pos < m_s.size()) {
            const QChar c = m_s[m_pos++];
            if (c == QLatin1Char('"'))
                return out;
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, so it is reported as an
            // unclosed text.
            if (m_pos >= m_s.size())
                break;
            const QChar e = m_s[m_pos++];
            switch (e.unicode()) {
            case '"': out += QLatin1Char('"'); break;
            case '\\': out += QLatin1Char('\\'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            default: Fail(QStringLiteral("unknown escape \\%1 in a quoted text").arg(e));
            }
        }
        Fail(QStringLiteral("a quoted text is not closed"));
    }
    [[noreturn]] void Fail(const QString& what) const
    {
        throw CModelFile::Error(QStringLiteral("%1:%2: %3").arg(m_path).arg(m_line).arg(what));
    }

    // Held by reference, not copied: the line must outlive the parser. ParseNtf keeps it in a
    // local for the whole call.
    const QString& m_s;
    QString m_path;
    int m_line;
    int m_pos = 0;
};

} // namespace

// Splits the bytes at LF and parses line by line. Blank and comment lines yield no record but are
// counted, so line numbers in records and errors match the file.
std::vector<Record> CModelFile::ParseNtf(const QByteArray& data, const QString& path)
{
    std::vector<Record> out;
    int line = 0;
    qsizetype pos = 0;
    while (pos < data.size()) {
        // The last line may lack its LF; it then runs to the end of the data, and pos moves past
        // the size and ends the loop.
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        ++line;
        QByteArray raw = data.mid(pos, end - pos);
        pos = end + 1;
        // Takes off one CR, the one belonging to CR LF. A CR left after that is an error, also
        // when the line ends in CR CR LF.
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.contains('\r') || raw.contains('\0'))
            throw Error(QStringLiteral("%1:%2: a stray control character").arg(path).arg(line));
        const QString text = QString::fromUtf8(raw);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Parses the untrimmed text, so that the columns in error messages count leading blanks
        // too.
        out.push_back(LineParser(text, path, line).Parse());
    }
    return out;
}

QByteArray CModelFile::WriteNtf(const std::vector<Record>& records)
{
    QString out = QStringLiteral("# SEA model file. Records: KEYWORD \"name\" key=value; see docs/model-files.md\r\n");
    for (const Record& r : records) {
        out += r.keyword;
        // A FACE name goes out bare and other names quoted. The parser accepts both forms and
        // stores the same name.
        if (r.hasName)
            out += QLatin1Char(' ') + (r.keyword == QLatin1String("FACE") ? r.name : Quote(r.name));
        for (const auto& [key, f] : r.fields) {
            out += QLatin1Char(' ') + key + QLatin1Char('=');
            if (f.isList) {
                out += QLatin1Char('(');
                for (qsizetype i = 0; i < f.items.size(); ++i) {
                    if (i)
                        out += QLatin1Char(',');
                    out += f.quoted ? Quote(f.items[i]) : f.items[i];
                }
                out += QLatin1Char(')');
            } else {
                // An unquoted text is written as it is, so it must hold no blank or quote: "a b"
                // would read back as the value a followed by a broken field.
                out += f.quoted ? Quote(f.text) : f.text;
            }
        }
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}
