#include "ui/CSummaryCommands.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/SummaryCommandIds.h"

#include "presentation/CSummaryDoc.h"
#include "presentation/SummaryOutputHooks.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/HarloAppStringIds.h"

#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"
#include "core/HarloIds.h"
#include "core/IHarloUserInteraction.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/ui/CDlgExchangeEtl.h"
#include "etl/ui/CDlgPostProcessing.h"
#include "etl/ui/CDlgSelOutputLevel.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "etl/CEtlWorkEstimate.h"
#include "ui/CDlgSystemGroupingWnd.h"

#include <QApplication>
#include <QStringList>

#include <exception>
#include <memory>
#include <vector>

namespace {

bool RunLevelDialog(CSummaryDoc& doc, QWidget* parent, CZoArray<int>& targets, CZoArray<int>& sources,
                    std::vector<CEtlModelPlan>& plans, CSummaryCommands::LevelChoice& choice)
{
    std::vector<int> models(doc.GetColumnModels().begin(), doc.GetColumnModels().end());
    CDlgSetLevelToCalcWnd dialog(doc.GetProject(), models, doc.GetKind(), parent);
    dialog.SetApplyOnOk(false);
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    targets = dialog.Rules().m_targets;
    sources = dialog.Rules().m_sources;
    plans = dialog.Rules().Plans();
    auto rules = std::make_shared<CDlgSetLevelToCalc>(std::move(dialog.Rules()));
    choice.apply = [rules] { rules->Ok(); };
    // A run that committed nothing leaves the project as it was before OK; after any other the
    // results OK cleared that the run did not calculate again come back, and the SYSTEMs whose
    // kept results no run replaced count as calculated again.
    choice.afterRun = [rules](bool unchanged) {
        if (unchanged) {
            rules->Revert();
            return;
        }
        rules->RestoreUnreplaced();
        rules->RestoreUntouchedLevels();
    };
    return true;
}

CHarloCalculation::Result RunEngine(const CEtlCalcRequest& request, QWidget* parent)
{
    CHarloApp* app = CHarloApp::Current();
    if (!app) {
        CHarloCalculation::Result none;
        none.unchanged = true;
        none.message = CHarloDoc::kProcessFailed;
        return none;
    }
    return CHarloCalculation::Run(*app, request, parent);
}

CSummaryCommands::LevelDialogRunner& LevelDialog()
{
    static CSummaryCommands::LevelDialogRunner run = RunLevelDialog;
    return run;
}

CSummaryCommands::EngineRunner& Engine()
{
    static CSummaryCommands::EngineRunner run = RunEngine;
    return run;
}

/// The summary whose output flags the open post-processing dialog writes.
const CSummaryDoc*& PostProcessingOwner()
{
    static const CSummaryDoc* owner = nullptr;
    return owner;
}

QString NotAvailable(const char* what)
{
    return QStringLiteral("Not available yet: %1.").arg(QLatin1String(what));
}

class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QList<int> ToList(const CZoArray<int>& a)
{
    return QList<int>(a.begin(), a.end());
}

} // namespace

void CSummaryCommands::SetLevelDialogRunner(LevelDialogRunner run)
{
    LevelDialog() = run ? std::move(run) : LevelDialogRunner(RunLevelDialog);
}

void CSummaryCommands::SetEngineRunner(EngineRunner run)
{
    Engine() = run ? std::move(run) : EngineRunner(RunEngine);
}

QString CSummaryCommands::DisabledReason(int id, const CSummaryDoc& doc, int markedColumns)
{
    using namespace SummaryCmd;
    if (CHarloCommandTarget::IsBusy())
        return QStringLiteral("The program is busy with a long operation.");
    if (!doc.GetProject())
        return QStringLiteral("No project is open.");
    const QString markTwo = QStringLiteral("Mark two model columns (click their model IDs).");
    switch (id) {
    case OutputToExcel:
        return markedColumns >= 2 ? QString() : markTwo;
    case LevelToOutput:
        return SummaryOutputHooks().exportLevelTables ? QString() : NotAvailable("the level tables' workbook output");
    case ShowResults:
        return markedColumns >= 2 ? QString() : markTwo;
    case ModelInvestigation:
        if (doc.GetKind() != kHarloKindAcoustic)
            return QStringLiteral("The model investigation is acoustic only.");
        if (!SummaryOutputHooks().investigateModels)
            return NotAvailable("the model investigation workbook");
        return markedColumns >= 2 ? QString() : markTwo;
    default:
        return {};
    }
}

void CSummaryCommands::OnCalculateEtls(CSummaryDoc& doc, QWidget* parent)
{
    CHarloProject* project = doc.GetProject();
    if (!project)
        return;
    const bool acoustic = doc.GetKind() == kHarloKindAcoustic;
    if (acoustic && project->GetTargetModel() == -1) {
        HarloUser().ShowMessage(HarloAppText(HarloAppStr::MsgNoTarget));
        return;
    }
    CEtlCalcRequest request;
    request.kind = doc.GetKind();
    LevelChoice choice;
    std::vector<CEtlModelPlan> plans;
    if (!LevelDialog()(doc, parent, request.targets, request.sources, plans, choice))
        return;
    if (plans.empty())
        plans = CEtlWorkEstimate::CurrentPlans(*project);
    // The warning of a long run comes only before one; the levels are written (and results to
    // be calculated again cleared) only when the run is confirmed: a Cancel here leaves the
    // project as it was.
    const CEtlWorkEstimate work =
        CEtlWorkEstimate::Count(*project, request.kind, request.targets, plans, request.recalculate, request.threads);
    if (work.IsLong()
        && HarloUser().AskOkCancel(HarloAppText(HarloAppStr::AskLongCalculation)) != IHarloUserInteraction::Answer::Ok)
        return;
    if (choice.apply)
        choice.apply();
    // The models carry the chosen levels: the engine keeps them.
    request.level = 0;
    if (!acoustic)
        request.sources.RemoveAll();
    const CHarloCalculation::Result result = Engine()(request, parent);
    // A run that did what it was asked without committing anything (every result was there)
    // keeps the levels chosen; any other that committed nothing gives back all OK changed.
    const bool givesBack = result.unchanged && !result.ok;
    if (choice.afterRun)
        choice.afterRun(givesBack);
    CHarloApp* app = CHarloApp::Current();
    // The engine saved what it committed; the command saves the project as it stands now, with
    // the levels and results given back, also after a run that committed only part of its work.
    // One that committed nothing leaves the file as it was.
    if (!givesBack && app) {
        if (CHarloDoc* harloDoc = app->GetHarloDoc(); harloDoc && !harloDoc->GetPathName().isEmpty())
            harloDoc->AutoSave();
    }
    // The windows refreshed during the run saw the program busy: every end refreshes them again.
    if (app)
        app->UpdateAllDocuments();
    if (!result.ok) {
        HarloUser().ShowMessage(result.failures.isEmpty() && result.leftOut.isEmpty() && result.message.isEmpty()
                                    ? QString(CHarloDoc::kProcessFailed)
                                    : result.Text());
        return;
    }
    HarloUser().ShowMessage(result.leftOut.isEmpty()
                                ? QString(CHarloDoc::kProcessComplete)
                                : CHarloDoc::kProcessComplete + QStringLiteral("\n\n") + result.leftOut.join(QLatin1Char('\n')));
}

void CSummaryCommands::OnReplaceEtls(const CSummaryDoc& doc)
{
    if (doc.GetKind() == kHarloKindStructural)
        ShowExchangeEtlStDialog(nullptr);
    else
        ShowExchangeEtlAcDialog(nullptr);
}

void CSummaryCommands::OnSummaryClosed(const CSummaryDoc& doc)
{
    if (doc.GetKind() == kHarloKindStructural)
        CloseExchangeEtlStDialog();
    else
        CloseExchangeEtlAcDialog();
    if (PostProcessingOwner() == &doc) {
        ClosePostProcessingDialog();
        PostProcessingOwner() = nullptr;
    }
}

void CSummaryCommands::OnOutputToExcel(CSummaryDoc& doc, int selectedRow, const CZoArray<int>& models,
                                       QWidget* parent)
{
    if (models.GetSize() < 2) {
        HarloUser().ShowMessage(kSelectTwoModels);
        return;
    }
    CDlgPostProcessing* dialog = GetPostProcessingDialog();
    // The dialog writes the output flags of the summary it was opened on: another summary's
    // dialog makes way.
    if (dialog && PostProcessingOwner() != &doc) {
        ClosePostProcessingDialog();
        dialog = nullptr;
    }
    if (!dialog) {
        PostProcessingOwner() = &doc;
        QStringList systems;
        for (int r = 0; r < doc.GetRowCount(); ++r)
            systems << doc.GetRowSubsystem(r);
        dialog = ShowPostProcessingDialog(systems, &doc.GetOutputRows(), parent, doc.GetKind());
    }
    if (!dialog)
        return;
    if (selectedRow >= 0)
        dialog->CheckOnlySystem(selectedRow);
    dialog->SetModels(ToList(models));
}

void CSummaryCommands::OnLevelToOutput(CSummaryDoc& doc, QWidget* parent)
{
    const auto& exportLevelTables = SummaryOutputHooks().exportLevelTables;
    if (!exportLevelTables)
        return;
    if (!RunOutputLevelDialog(parent, ToList(doc.GetColumnModels())))
        return;
    switch (exportLevelTables(doc)) {
    case ESummaryOutputEnd::Written:
        HarloUser().ShowMessage(CHarloDoc::kProcessComplete);
        break;
    case ESummaryOutputEnd::Failed:
        HarloUser().ShowMessage(CHarloDoc::kProcessFailed);
        break;
    case ESummaryOutputEnd::Cancelled:
        HarloUser().ShowMessage(CHarloDoc::kProcessCancelled);
        break;
    case ESummaryOutputEnd::NoFileChosen:
        break; // the user's own choice: nothing happened to tell of
    }
}

void CSummaryCommands::OnShowResults(CSummaryDoc& doc, int selectedRow, const CZoArray<int>& models)
{
    if (models.GetSize() > 2
        && HarloUser().AskOkCancel(kThreeModelsOnlyL3) != IHarloUserInteraction::Answer::Ok)
        return;
    CHarloApp* app = CHarloApp::Current();
    if (!app || selectedRow < 0 || models.GetSize() < 2)
        return;
    app->OpenSheetWindow(doc.GetRowSubsystem(selectedRow), models, doc.GetKind());
}

void CSummaryCommands::OnModelInvestigation(CSummaryDoc& doc, const CZoArray<int>& models, QWidget* parent)
{
    const auto& investigate = SummaryOutputHooks().investigateModels;
    CHarloProject* project = doc.GetProject();
    if (doc.GetKind() != kHarloKindAcoustic || !investigate || !project)
        return;
    CDlgSystemGroupingWnd grouping(project->GetSystemGroup(kHarloKindAcoustic, 1), parent);
    if (CZoModalDialogs::Exec(grouping) != QDialog::Accepted)
        return;
    try {
        CWaitCursor wait;
        investigate(models, doc.GetRowSystemIndices());
    } catch (const std::exception& e) {
        HarloUser().ShowMessage(QString::fromLocal8Bit(e.what()));
        HarloUser().ShowMessage(CHarloDoc::kProcessFailed);
        return;
    }
    HarloUser().ShowMessage(CHarloDoc::kProcessComplete);
}
