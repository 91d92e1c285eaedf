#include "shell/CHarloCalculation.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"

#include "core/CProgressState.h"
#include "analyses/CMirelCalc.h"
#include "etl/CEtlCalcCommand.h"

QString CHarloCalculation::Result::Text() const
{
    const QStringList lines = failures + leftOut;
    return lines.isEmpty() ? message : message + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

CHarloCalculation::Result CHarloCalculation::Run(CHarloApp& app, int kind, QObject* progressParent, int level,
                                                 IEtlCalcMonitor* monitor)
{
    CEtlCalcRequest request;
    request.kind = kind == 1 ? 1 : 2;
    request.level = level;
    return Run(app, request, progressParent, monitor);
}

CHarloCalculation::Result CHarloCalculation::Run(CHarloApp& app, const CEtlCalcRequest& request,
                                                 QObject* progressParent, IEtlCalcMonitor* monitor)
{
    Result result;
    if (!app.GetHarloDoc()) {
        result.unchanged = true;
        result.message = QStringLiteral("No design project is open.");
        return result;
    }
    {
        CHarloCommandTarget::CBusyScope busy;
        // The analysis after the acoustic run reads its hole areas through the program's post-processor.
        CMirelCalc::QuillOpener() = [&app](const QString& project) -> CQuillWrapper& {
            return app.GetQuillWrapper(project, false);
        };
        // The window opened here (with its parent) is the one the engine shows its progress in.
        CProgressDlgScope progress(progressParent);
        const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request, monitor);
        progress.Close();
        result.ok = outcome.ok;
        result.cancelled = outcome.cancelled;
        result.unchanged = outcome.unchanged;
        result.message = outcome.message;
        result.failures = outcome.failures;
        result.leftOut = outcome.leftOut;
    }
    // Refreshed once the busy state is over, whoever started the run (a menu or a script): a
    // window refreshed while busy keeps its commands disabled.
    app.UpdateAllDocuments();
    return result;
}
