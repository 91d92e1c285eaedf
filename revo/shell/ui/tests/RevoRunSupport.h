// What the tests of the model program's runs share: the program started as a user starts it, and
// the trim optimisation's window opened from the Results menu, ready for its OK.
#pragma once

#include "RevoWinTestSupport.h"

#include "ui/CColorComboBox.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "shell/CRevoStartupPlan.h"
#include "shell/RevoCommandIds.h"

#include <QCoreApplication>
#include <QListWidget>

#include <memory>

namespace revo_win_test {

/// The program as a user starts it, without a document; null when it does not start.
inline std::unique_ptr<CRevoWinApp> StartProgram()
{
    auto app = std::make_unique<CRevoWinApp>();
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo")}, 0, false);
    plan.registerActive = false;
    plan.runVersionCheck = false;
    if (!app->Start(plan))
        return nullptr;
    return app;
}

/// Results > Trim Optimization on the result named `result`, the cavity `target` its target, the
/// "Inputs" load case and three bands (500, 1000, 2000 Hz) checked: its window, waiting for its OK,
/// or null.
inline CDlgTrimOptWnd* OpenTrimOptimisation(CMainFrame* frame, const QString& result, const QString& target)
{
    frame->UpdateCommandUi();
    QAction* entry = ResultMenuEntry(frame, RevoCmd::ResultTrimOptimisation, result);
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    CDlgSelectSubsystem* chooser = frame->GetProjectWindow()->GetSubsystemDialog();
    if (!chooser)
        return nullptr;
    chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(target));
    chooser->accept();
    QCoreApplication::processEvents();
    CDlgTrimOptWnd* window = GetTrimOptDialog();
    if (!window)
        return nullptr;
    const auto check = [](QListWidget* list, const QString& text, Qt::MatchFlags match) {
        const auto found = list->findItems(text, match);
        if (found.size() != 1)
            return false;
        found.front()->setCheckState(Qt::Checked);
        return true;
    };
    bool checked = check(window->GetLoadCaseList(), QStringLiteral("Inputs"), Qt::MatchStartsWith);
    for (const char* band : {"500", "1000", "2000"})
        checked = check(window->GetBandList(), QString::fromLatin1(band), Qt::MatchExactly) && checked;
    return checked ? window : nullptr;
}

} // namespace revo_win_test
