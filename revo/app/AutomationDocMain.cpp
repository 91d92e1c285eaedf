// revo-automation-doc: writes the generated parts of the automation page (docs/automation.md)
// from what the model program serves: the member table of every automation class its libraries
// declare, and the errors its members raise. With --check it writes nothing and fails when the
// page differs from what it would write, so a test keeps the page in step with the tables.
//   revo-automation-doc --write <page>
//   revo-automation-doc --check <page>

#include "automation/CRevoAutoArgs.h"

#include "automation/CAutoClassDoc.h"

#include <QCoreApplication>

namespace {

QString ErrorTable()
{
    QString out = QStringLiteral("| D-Bus error | code | text | raised when |\n|---|---|---|---|\n");
    for (const RevoAutoError& e : CRevoAutoArgs::Errors()) {
        const QString code = e.failure
                                 ? QStringLiteral("0x") + QString::number(e.code, 16).toUpper().rightJustified(8, QLatin1Char('0'))
                                 : QString::number(e.code);
        const QString text = e.stringId ? CRevoAutoArgs::RawText(e.stringId) : e.text;
        out += QStringLiteral("| %1 | %2 | `%3` | %4 |\n")
                   .arg(e.failure ? QStringLiteral("Failure") : QStringLiteral("Error"), code, CAutoClassDoc::Cell(text), e.when);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return CAutoClassDoc::RunPageTool(app.arguments(), "revo-automation-doc", QStringLiteral("model program"),
                                      {{QStringLiteral("model program errors"), ErrorTable()},
                                       {QStringLiteral("model program member tables"), CAutoClassDoc::RegisteredMemberTables(3, true)}});
}
