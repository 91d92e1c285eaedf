/*
 * Writes automation member tables as Markdown and splices generated text into an existing page.
 * MemberTables walks the classes it is given and makes each row from the same CAutoMember data
 * that dispatch uses, with helpers that word the types, the kind and the chain of base tables.
 * RunPageTool works on finished text: it reads the page, lets ReplacePart swap each part between
 * its markers in memory, then either compares the outcome or saves it. Nothing is kept between
 * calls.
 */
#include "automation/CAutoClassDoc.h"

#include "automation/CAutoClass.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

QString CAutoClassDoc::TypeName(VARTYPE vt)
{
    // The array flags are masked off so that the switch sees the element type alone: VT_ARRAY |
    // VT_R8 is looked up as VT_R8 and gets its brackets at the end, giving "double[]".
    const VARTYPE base = vt & ~VARTYPE(VT_ARRAY | VT_ARRAY2D);
    QString name;
    switch (base) {
    case VT_EMPTY:
        return QStringLiteral("–");
    case VT_I2:
        name = QStringLiteral("short");
        break;
    case VT_I4:
        name = QStringLiteral("long");
        break;
    case VT_UI1:
        name = QStringLiteral("byte");
        break;
    case VT_UI2:
        name = QStringLiteral("unsigned short");
        break;
    case VT_UI4:
        name = QStringLiteral("unsigned long");
        break;
    case VT_I8:
        name = QStringLiteral("64-bit integer");
        break;
    case VT_R4:
        name = QStringLiteral("float");
        break;
    case VT_R8:
        name = QStringLiteral("double");
        break;
    case VT_BOOL:
        name = QStringLiteral("bool");
        break;
    case VT_BSTR:
        name = QStringLiteral("text");
        break;
    case VT_DISPATCH:
        name = QStringLiteral("object");
        break;
    case VT_VARIANT:
        name = QStringLiteral("variant");
        break;
    case VT_ERROR:
        name = QStringLiteral("error");
        break;
    default:
        name = QStringLiteral("type %1").arg(base);
        break;
    }
    if (vt & VT_ARRAY2D)
        return name + QStringLiteral("[][]");
    if (vt & VT_ARRAY)
        return name + QStringLiteral("[]");
    return name;
}

namespace {

QString Arguments(const CAutoMember& m)
{
    QStringList out;
    for (VARTYPE vt : m.params)
        out << CAutoClassDoc::TypeName(vt);
    return out.join(QStringLiteral(", "));
}

// Only methods get the "reads" mark, since a property get reads by definition. Whether a property
// shows as "get/put" depends on its put function being set, the same test the server makes before
// a put.
QString Kind(const CAutoMember& m, bool markReading)
{
    QString kind;
    if (m.kind == CAutoMember::Method)
        kind = markReading && m.reads ? QStringLiteral("method, reads") : QStringLiteral("method");
    else
        kind = m.put ? QStringLiteral("get/put") : QStringLiteral("get");
    // Applies to properties as well as methods, but only to reads, because the server consults
    // writesWhen for reading members alone.
    if (markReading && m.reads && m.writesWhen)
        kind += QStringLiteral(", writes ") + m.writesWhenText;
    return kind;
}

// Lists the whole chain of base tables, nearest first. The level starts at 1 because 0 is the
// class's own table: position 3 of the direct base has the id (1 << 16) | 3 = 65539.
QString Continuation(const CAutoClass& cls)
{
    QStringList bases;
    int level = 1;
    for (const CAutoClass* base = cls.Base(); base; base = base->Base(), ++level)
        bases << QStringLiteral("`%1` (high word %2)").arg(base->Name()).arg(level);
    if (bases.isEmpty())
        return QString();
    return QStringLiteral("Then the members of %1.\n\n").arg(bases.join(QStringLiteral(", then ")));
}

} // namespace

QString CAutoClassDoc::MemberTables(const std::vector<const CAutoClass*>& classes, int headingLevel,
                                   bool markReading)
{
    const QString heading = QString(headingLevel, QLatin1Char('#'));
    QString out;
    for (const CAutoClass* cls : classes) {
        out += QStringLiteral("%1 `%2`\n\n").arg(heading, cls->Name());
        out += Continuation(*cls);
        const auto& members = cls->Members();
        if (members.empty()) {
            out += QStringLiteral("No members of its own.\n\n");
            continue;
        }
        out += QStringLiteral("| id | member | kind | arguments | result |\n|---:|---|---|---|---|\n");
        for (std::size_t i = 0; i < members.size(); ++i) {
            const CAutoMember& m = members[i];
            // The high word is 0 for a class's own members, so the printed position is the whole
            // dispatch id.
            const int position = int(i) + 1;
            QString kind = Kind(m, markReading);
            // An earlier entry of the same name answers to the name.
            if (cls->GetIDOfName(m.name) != CAutoClass::MakeDispID(0, position))
                kind += QStringLiteral(", by id only");
            const QString result = m.vtResult == VT_EMPTY ? QStringLiteral("–") : TypeName(m.vtResult);
            out += QStringLiteral("| %1 | `%2` | %3 | %4 | %5 |\n")
                       .arg(position)
                       .arg(m.name, kind, Arguments(m), result);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QString CAutoClassDoc::BeginMarker(const QString& name)
{
    return QStringLiteral("<!-- begin generated: %1 -->").arg(name);
}

QString CAutoClassDoc::EndMarker(const QString& name)
{
    return QStringLiteral("<!-- end generated: %1 -->").arg(name);
}

bool CAutoClassDoc::ReplacePart(QString& page, const QString& name, const QString& content)
{
    // The line break is part of the search text, so the replaced range starts on the line after
    // the marker and the marker line itself stays.
    const QString begin = BeginMarker(name) + QLatin1Char('\n');
    const QString end = EndMarker(name);
    const qsizetype from = page.indexOf(begin);
    if (from < 0)
        return false;
    const qsizetype start = from + begin.size();
    // The search starts behind the begin marker, so an end marker standing before it does not
    // count and the page is left as it was.
    const qsizetype to = page.indexOf(end, start);
    if (to < 0)
        return false;
    QString body = content;
    // Keeps the end marker at the start of its own line, where the next run expects to find it;
    // empty content leaves the two marker lines next to each other.
    if (!body.isEmpty() && !body.endsWith(QLatin1Char('\n')))
        body += QLatin1Char('\n');
    page.replace(start, to - start, body);
    return true;
}

QString CAutoClassDoc::Cell(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('|'), QLatin1String("\\|"));
}

QString CAutoClassDoc::RegisteredMemberTables(int headingLevel, bool markReading)
{
    std::vector<const CAutoClass*> classes = CAutoClass::Registered();
    // Sorted so that the text does not depend on the order in which classes were registered.
    std::sort(classes.begin(), classes.end(), [](const CAutoClass* a, const CAutoClass* b) {
        return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
    });
    return MemberTables(classes, headingLevel, markReading);
}

// Exit codes: 0 when the page is current or was written, 1 when reading, comparing or writing
// fails, 2 for a wrong command line.
int CAutoClassDoc::RunPageTool(const QStringList& args, const char* tool, const QString& program,
                               const std::vector<std::pair<QString, QString>>& parts)
{
    const auto fail = [tool](const QString& text) {
        std::fprintf(stderr, "%s: %s\n", tool, qPrintable(text));
        return 1;
    };
    // args[0] is the program itself, so mode and page make three; the size is tested first because
    // the other tests index the list.
    if (args.size() != 3 || (args[1] != QLatin1String("--write") && args[1] != QLatin1String("--check"))) {
        std::fprintf(stderr, "usage: %s --write|--check <docs/automation.md>\n", tool);
        return 2;
    }
    const QString path = args[2];
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read").arg(path));
    const QString page = QString::fromUtf8(in.readAll());
    in.close();

    QString written = page;
    for (const auto& [part, content] : parts) {
        if (!ReplacePart(written, part, content))
            return fail(QStringLiteral("%1 has no part between \"%2\" and \"%3\"")
                            .arg(path, BeginMarker(part), EndMarker(part)));
    }
    // Compared before the mode is looked at, so a current page gives 0 either way and --write does
    // not touch the file.
    if (written == page)
        return 0;
    if (args[1] == QLatin1String("--check"))
        return fail(QStringLiteral("%1 differs from the member tables of the %2; run %3 --write %1 and commit the page")
                        .arg(path, program, QString::fromLatin1(tool)));
    // QSaveFile writes to a temporary file and replaces the page only on commit, so a failed write
    // leaves the old page whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(written.toUtf8()) < 0 || !out.commit())
        return fail(QStringLiteral("%1 cannot be written").arg(path));
    return 0;
}
