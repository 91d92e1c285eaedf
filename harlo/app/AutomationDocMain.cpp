// harlo-automation-doc: writes the design program's generated parts of the automation page
// (docs/automation.md): the member table of every automation class the program serves, and the
// errors its members raise. With --check it writes nothing and fails when the page differs from
// what it would write, so a test keeps the page in step with the tables.
//   harlo-automation-doc --write <page>
//   harlo-automation-doc --check <page>

#include "shell/HarloAutoErrors.h"

#include "automation/CAutoClass.h"
#include "automation/CAutoClassDoc.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

const QString kErrorsPart = QStringLiteral("design program errors");
const QString kTablesPart = QStringLiteral("design program member tables");

QString Cell(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('|'), QLatin1String("\\|"));
}

QString ErrorTable()
{
    QString out = QStringLiteral("| D-Bus error | code | text | raised when |\n|---|---|---|---|\n");
    for (const HarloAutoError& e : HarloAutoErrors::All())
        out += QStringLiteral("| Error | %1 | `%2` | %3 |\n").arg(e.code).arg(Cell(e.text), e.when);
    return out;
}

QString MemberTables()
{
    std::vector<const CAutoClass*> classes = CAutoClass::Registered();
    std::sort(classes.begin(), classes.end(), [](const CAutoClass* a, const CAutoClass* b) {
        return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
    });
    return CAutoClassDoc::MemberTables(classes, 4);
}

int Fail(const QString& text)
{
    std::fprintf(stderr, "harlo-automation-doc: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("--write") && args[1] != QLatin1String("--check"))) {
        std::fprintf(stderr, "usage: harlo-automation-doc --write|--check <docs/automation.md>\n");
        return 2;
    }
    const QString path = args[2];
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1 cannot be read").arg(path));
    const QString page = QString::fromUtf8(in.readAll());
    in.close();

    QString written = page;
    for (const auto& [part, content] : {std::pair{kErrorsPart, ErrorTable()}, std::pair{kTablesPart, MemberTables()}}) {
        if (!CAutoClassDoc::ReplacePart(written, part, content))
            return Fail(QStringLiteral("%1 has no part between \"%2\" and \"%3\"")
                            .arg(path, CAutoClassDoc::BeginMarker(part), CAutoClassDoc::EndMarker(part)));
    }

    if (args[1] == QLatin1String("--check")) {
        if (written == page)
            return 0;
        return Fail(QStringLiteral("%1 differs from the member tables of the design program; run "
                                   "harlo-automation-doc --write %1 and commit the page")
                        .arg(path));
    }
    if (written == page)
        return 0;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(written.toUtf8()) < 0 || !out.commit())
        return Fail(QStringLiteral("%1 cannot be written").arg(path));
    return 0;
}
