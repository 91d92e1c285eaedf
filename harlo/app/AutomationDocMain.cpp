// harlo-automation-doc: writes the design program's generated parts of the automation page
// (docs/automation.md): the member table of every automation class the program serves, and the
// errors its members raise. With --check it writes nothing and fails when the page differs from
// what it would write, so a test keeps the page in step with the tables.
//   harlo-automation-doc --write <page>
//   harlo-automation-doc --check <page>

#include "shell/HarloAutoErrors.h"

#include "automation/CAutoClassDoc.h"

#include <QCoreApplication>

namespace {

QString ErrorTable()
{
    QString out = QStringLiteral("| D-Bus error | code | text | raised when |\n|---|---|---|---|\n");
    for (const HarloAutoError& e : HarloAutoErrors::All())
        out += QStringLiteral("| Error | %1 | `%2` | %3 |\n").arg(e.code).arg(CAutoClassDoc::Cell(e.text), e.when);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return CAutoClassDoc::RunPageTool(app.arguments(), "harlo-automation-doc", QStringLiteral("design program"),
                                      {{QStringLiteral("design program errors"), ErrorTable()},
                                       {QStringLiteral("design program member tables"), CAutoClassDoc::RegisteredMemberTables(4, true)}});
}
