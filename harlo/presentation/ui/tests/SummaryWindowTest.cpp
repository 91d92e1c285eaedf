// The summary controller's window on a small project of three models: the table's styles,
// column marks and the design sheet they open, the value-kind radios and the difference check
// box, "Calculate ETLs" through its questions to the engine, the view options sheet, and the
// commands that wait for windows still to come.
#include "SummaryWinTestSupport.h"

#include "presentation/tests/SummaryFixture.h"

#include "ui/CPSheetSummaryViewOptions.h"
#include "ui/CSummaryCommands.h"
#include "ui/SummaryCommandIds.h"

#include "presentation/SummaryOutputHooks.h"

#include "shell/CHarloCommandTarget.h"
#include "shell/HarloAppStringIds.h"

#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlWorkEstimate.h"
#include "etl/ui/CDlgPostProcessing.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using namespace SummaryFixture;

class SummaryWindowTest : public SummaryWinTest {
protected:
    void SetUp() override
    {
        SummaryWinTest::SetUp();
        // Dash: 50 / 47 / 49.5 over the models; Roof: 40 / 41 / 30; Gap: 3 / 4 / no result.
        CHarloProject project(true);
        Build(project, {QStringLiteral("Dash"), QStringLiteral("Roof"), QStringLiteral("Gap")});
        const double dash[3] = {50, 47, 49.5}, roof[3] = {40, 41, 30};
        for (int m = 0; m < 3; ++m) {
            SetComponents(project, m, QStringLiteral("Dash"), dash[m] - 30, 10, 20);
            SetComponents(project, m, QStringLiteral("Roof"), roof[m] - 30, 10, 20);
        }
        SetComponents(project, 0, QStringLiteral("Gap"), 1, 1, 1);
        SetComponents(project, 1, QStringLiteral("Gap"), 1, 1, 2);
        project.SetErrorLimit(2.0);
        SetProgressLevel(&project, 80);
        m_project = Path(QStringLiteral("small.hlo"));
        ASSERT_EQ(CHarloDoc::WriteProjectFile(m_project, project), QString());
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
    }
    void TearDown() override
    {
        CSummaryCommands::SetLevelDialogRunner(nullptr);
        CSummaryCommands::SetEngineRunner(nullptr);
        SummaryOutputHooks() = CSummaryOutputHooks();
        SummaryWinTest::TearDown();
    }
    QStandardItem* Item(CSummaryFrame* f, int row, int column) { return f->GetView()->GridModel()->item(row, column); }
};

TEST_F(SummaryWindowTest, TableShowsValuesMarksColumnsAndFollowsTheBar)
{
    CSummaryFrame* frame = OpenSummary();
    ASSERT_NE(frame, nullptr);
    CSummaryView* view = frame->GetView();
    // Rows by the reference model's SYSTEM ETL, largest first.
    ASSERT_EQ(Item(frame, 3, 1)->text(), QStringLiteral("Dash"));
    ASSERT_EQ(Item(frame, 4, 1)->text(), QStringLiteral("Roof"));
    ASSERT_EQ(Item(frame, 5, 1)->text(), QStringLiteral("Gap"));
    EXPECT_EQ(Item(frame, 1, 2)->text(), QStringLiteral("1 (Ref)"));
    EXPECT_EQ(Item(frame, 2, 4)->text(), QStringLiteral("Mod"));
    EXPECT_EQ(Item(frame, 2, 2)->background().color(), QColor(248, 203, 173));
    EXPECT_EQ(Item(frame, 2, 4)->background().color(), QColor(198, 224, 180));

    // Cells more than the error limit (2 dB) below the reference are red and bold; a model
    // without the SYSTEM shows nothing.
    struct Cell {
        int row, column;
        QString text;
        bool low;
    } cells[] = {
        {3, 2, QStringLiteral("50.0"), false}, {3, 3, QStringLiteral("47.0"), true},
        {3, 4, QStringLiteral("49.5"), false}, {4, 4, QStringLiteral("30.0"), true},
        {5, 3, QStringLiteral("4.0"), false},  {5, 4, QString(), true},
    };
    for (const Cell& c : cells) {
        QStandardItem* item = Item(frame, c.row, c.column);
        EXPECT_EQ(item->text(), c.text) << c.row << "," << c.column;
        EXPECT_EQ(item->foreground().color() == QColor(255, 0, 0), c.low) << c.row << "," << c.column;
        EXPECT_EQ(item->font().bold(), c.low) << c.row << "," << c.column;
    }
    // The selected first row is blue, the others' names yellow.
    EXPECT_EQ(view->GetSelectedRow(), 3);
    EXPECT_EQ(Item(frame, 3, 1)->background().color(), QColor(189, 215, 238));
    EXPECT_EQ(Item(frame, 4, 1)->background().color(), QColor(255, 230, 153));

    // The difference display shows the distance from the limit line; a radio shows a component.
    frame->GetBar()->ShowDiff()->click();
    EXPECT_EQ(Item(frame, 3, 3)->text(), QStringLiteral("-1.0"));
    frame->GetBar()->ShowDiff()->click();
    frame->GetBar()->Radio(3)->click();
    EXPECT_EQ(frame->GetSummaryDoc().GetValueKind(), 3);
    EXPECT_EQ(Item(frame, 3, 2)->text(), QStringLiteral("20.0"));
    frame->GetBar()->Radio(0)->click();

    // Marks: two model columns in the order clicked, then a SYSTEM ID click opens the design
    // sheet for that SYSTEM and those models; clicking a value cell changes nothing.
    QPushButton* excel = frame->GetBar()->Button(SummaryCmd::OutputToExcel);
    EXPECT_FALSE(excel->isEnabled());
    view->OnCellClicked(4, 0);
    EXPECT_TRUE(sheetRequests.empty());
    view->OnCellClicked(1, 4);
    view->OnCellClicked(1, 2);
    EXPECT_EQ(Item(frame, 1, 4)->background().color(), QColor(255, 204, 0));
    EXPECT_TRUE(excel->isEnabled());
    view->OnCellClicked(3, 0);
    ASSERT_EQ(sheetRequests.size(), 1u);
    EXPECT_EQ(sheetRequests[0].system, QStringLiteral("Dash"));
    EXPECT_EQ(sheetRequests[0].models, (std::vector<int>{2, 0}));
    EXPECT_EQ(sheetRequests[0].kind, 2);
    // "Output to Excel" opens the post-processing dialog on the summary's rows.
    excel->click();
    ASSERT_NE(GetPostProcessingDialog(), nullptr);
    EXPECT_EQ(GetPostProcessingDialog()->GetGrid()->rowCount() > 0, true);
    view->OnCellClicked(4, 3);
    EXPECT_EQ(view->GetSelectedRow(), 3);
    view->OnCellClicked(1, 4);
    EXPECT_EQ(Item(frame, 1, 4)->background().color(), QColor(Qt::white));
    EXPECT_FALSE(excel->isEnabled());

    // "Output to Excel" with one model says so and opens nothing.
    m_ui->messages.clear();
    CSummaryCommands::OnOutputToExcel(frame->GetSummaryDoc(), 0, view->GetMarkedModels(), frame);
    EXPECT_EQ(m_ui->messages, QStringList{CSummaryCommands::kSelectTwoModels});

    // The table text on the clipboard, and the message that says so.
    frame->GetBar()->Button(SummaryCmd::CopyTable)->click();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("SYSTEM ETL [dB]\n\t\t1 (Ref)\t2\t3\t\n")));
    EXPECT_EQ(m_ui->messages.back(), QStringLiteral("The table data were copied to clipboard."));
    // The dialog that writes the summary's output flags goes with the summary.
    frame->close();
    EXPECT_EQ(GetPostProcessingDialog(), nullptr);
}

TEST_F(SummaryWindowTest, CommandsWaitingForTheirWindowsSayWhy)
{
    CSummaryFrame* ac = OpenSummary(2);
    CSummaryFrame* st = OpenSummary(1);
    ASSERT_NE(ac, nullptr);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->GetBar()->Button(SummaryCmd::ModelInvestigation), nullptr);
    EXPECT_EQ(st->GetBar()->RadioCount(), 10);
    EXPECT_EQ(ac->GetBar()->RadioCount(), 8);
    const auto reason = [&](int id) { return ac->GetBar()->Button(id)->toolTip(); };
    const auto enabled = [&](int id) { return ac->GetBar()->Button(id)->isEnabled(); };
    ac->UpdateControls();
    EXPECT_FALSE(enabled(SummaryCmd::ShowResults));
    EXPECT_EQ(reason(SummaryCmd::ShowResults), QStringLiteral("Mark two model columns (click their model IDs)."));
    EXPECT_FALSE(enabled(SummaryCmd::LevelToOutput));
    EXPECT_TRUE(reason(SummaryCmd::LevelToOutput).startsWith(QStringLiteral("Not available yet:")));
    EXPECT_FALSE(enabled(SummaryCmd::ModelInvestigation));
    EXPECT_TRUE(enabled(SummaryCmd::CalculateEtls));

    // The workbook side plugs in; the model investigation still wants two marked models.
    std::vector<std::vector<int>> investigated;
    int exported = 0;
    SummaryOutputHooks().exportLevelTables = [&](CSummaryDoc& doc) {
        ++exported;
        return doc.GetKind() == 2 ? ESummaryOutputEnd::Written : ESummaryOutputEnd::Failed;
    };
    SummaryOutputHooks().investigateModels = [&](const CZoArray<int>& models, const CZoArray<int>& systems) {
        investigated.push_back(std::vector<int>(models.begin(), models.end()));
        EXPECT_EQ(systems.GetSize(), 3);
    };
    ac->UpdateControls();
    EXPECT_TRUE(enabled(SummaryCmd::LevelToOutput));
    EXPECT_FALSE(enabled(SummaryCmd::ModelInvestigation));
    ac->GetView()->ToggleColumn(3);
    ac->GetView()->ToggleColumn(2);
    EXPECT_TRUE(enabled(SummaryCmd::ModelInvestigation));

    // While a long operation runs every command waits.
    {
        CHarloCommandTarget::CBusyScope busy;
        ac->UpdateControls();
        EXPECT_FALSE(enabled(SummaryCmd::CalculateEtls));
        EXPECT_EQ(reason(SummaryCmd::CalculateEtls), QStringLiteral("The program is busy with a long operation."));
        // Nor does the table read the project meanwhile: its clicks and the value kinds wait.
        EXPECT_FALSE(ac->GetBar()->Radio(1)->isEnabled());
        ac->GetView()->OnCellClicked(4, 0);
        EXPECT_EQ(ac->GetView()->GetSelectedRow(), 3);
    }
    ac->UpdateControls();
    EXPECT_TRUE(enabled(SummaryCmd::CalculateEtls));

    // Closing the project closes both summaries.
    ASSERT_TRUE(m_app->CloseMainDocument());
    EXPECT_EQ(SummaryFrame(2), nullptr);
    EXPECT_EQ(SummaryFrame(1), nullptr);
}

// While the calculation that "Calculate ETLs" started runs, the bar's commands wait: "Show
// results" (two models marked, a row selected) is disabled as the program idles between steps,
// and enabled again after the run.
/// Pumps the program's events until `done` holds; false when five seconds pass first.
static bool PumpUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

TEST_F(SummaryWindowTest, ShowResultsWaitsWhileACalculationRuns)
{
    Project()->SetTargetModel(0);
    CSummaryFrame* frame = OpenSummary(2);
    ASSERT_NE(frame, nullptr);
    frame->GetView()->ToggleColumn(3);
    frame->GetView()->ToggleColumn(2);
    frame->GetView()->OnCellClicked(4, 0);
    frame->UpdateControls();
    QPushButton* show = frame->GetBar()->Button(SummaryCmd::ShowResults);
    ASSERT_TRUE(show->isEnabled()) << show->toolTip().toStdString();
    CSummaryCommands::SetLevelDialogRunner([](CSummaryDoc&, QWidget*, CZoArray<int>& targets, CZoArray<int>& sources,
                                              std::vector<CEtlModelPlan>&, CSummaryCommands::LevelChoice&) {
        targets.Add(0);
        sources.Add(-1);
        return true;
    });
    bool waited = false;
    CSummaryCommands::SetEngineRunner([&](const CEtlCalcRequest&, QWidget*) {
        // The engine's run, as it pumps the program's events between its steps.
        CHarloCommandTarget::CBusyScope busy;
        // Disabled the moment the run starts, not at the window's next idle look.
        waited = !show->isEnabled();
        CHarloCalculation::Result result;
        result.ok = true;
        return result;
    });
    frame->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(PumpUntil([&] { return show->isEnabled(); }));
}

TEST_F(SummaryWindowTest, CalculateEtlsAsksThenRunsAndTells)
{
    const QString complete = QStringLiteral("Process is complete.");
    const QString failed = QStringLiteral("Process is failed.");
    const QString noTarget = HarloAppText(HarloAppStr::MsgNoTarget);
    const QString ask = HarloAppText(HarloAppStr::AskLongCalculation);
    // The warning of a long run comes before a run whose counted work is long: every SYSTEM of
    // every model calculated anew to level 4 for this many cavity pairs is days of work; one
    // pair of this small project, as the models stand, is seconds.
    const int manyPairs = 200000;
    struct Case {
        const char* what;
        int kind;
        bool target;
        bool levelOk;
        bool confirm;
        bool engineOk;
        QStringList messages;
        bool engineRuns;
        bool saved;
        QStringList leftOut; ///< models the engine reports it could not take
        int pairs = 1;       ///< cavity pairs the level dialog lists
    } cases[] = {
        {"acoustic without a target", 2, false, true, true, true, {noTarget}, false, false, {}},
        {"structural without a target", 1, false, true, true, true, {complete}, true, true, {}},
        {"structural, long", 1, false, true, true, true, {ask, complete}, true, true, {}, manyPairs},
        {"level dialog cancelled", 2, true, false, true, true, {}, false, false, {}},
        {"question cancelled", 2, true, true, false, true, {ask}, false, false, {}, manyPairs},
        {"engine failed", 2, true, true, true, false, {failed}, true, false, {}},
        {"engine succeeded", 2, true, true, true, true, {complete}, true, true, {}},
        {"long, confirmed", 2, true, true, true, true, {ask, complete}, true, true, {}, manyPairs},
        {"a ticked model left out", 2, true, true, true, true,
         {complete + QStringLiteral("\n\nModel \"Mod\" is left out of the calculation: it has no input power.")},
         true, true, {QStringLiteral("Model \"Mod\" is left out of the calculation: it has no input power.")}},
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++caseNumber;
        Project()->SetTargetModel(c.target ? 0 : -1);
        CSummaryFrame* frame = OpenSummary(c.kind);
        ASSERT_NE(frame, nullptr);
        int levelDialogs = 0;
        std::vector<CEtlCalcRequest> runs;
        int levelsApplied = 0;
        CSummaryCommands::SetLevelDialogRunner([&](CSummaryDoc& doc, QWidget*, CZoArray<int>& targets,
                                                   CZoArray<int>& sources, std::vector<CEtlModelPlan>& plans,
                                                   CSummaryCommands::LevelChoice& choice) {
            ++levelDialogs;
            EXPECT_EQ(doc.GetKind(), c.kind);
            for (int p = 0; p < c.pairs; ++p) {
                targets.Add(0);
                sources.Add(-1);
            }
            if (c.pairs > 1) {
                for (int m : doc.GetColumnModels())
                    plans.push_back(CEtlModelPlan{m, 4, 0, true});
            }
            choice.apply = [&] { ++levelsApplied; };
            return c.levelOk;
        });
        CSummaryCommands::SetEngineRunner([&](const CEtlCalcRequest& request, QWidget*) {
            runs.push_back(request);
            // The engine writes its results into the project before it answers: results of
            // this case's own, so that its save changes the file the case before wrote.
            SetComponents(*Project(), 1, QStringLiteral("Dash"), 30 + caseNumber, 10, 20, c.kind);
            CHarloCalculation::Result result;
            result.ok = c.engineOk;
            // A run that fails before it commits anything.
            result.unchanged = !c.engineOk;
            result.message = c.engineOk ? complete : failed;
            result.leftOut = c.leftOut;
            return result;
        });
        const QByteArray before = ProjectFileHash();
        const int fills = frame->GetView()->GetFillCount();
        m_ui->messages.clear();
        m_ui->answer = c.confirm ? IHarloUserInteraction::Answer::Yes : IHarloUserInteraction::Answer::No;
        frame->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
        EXPECT_EQ(m_ui->messages, c.messages);
        EXPECT_EQ(levelDialogs, c.kind == 2 && !c.target ? 0 : 1);
        ASSERT_EQ(runs.size(), c.engineRuns ? 1u : 0u);
        // The chosen levels are written only for a confirmed run.
        EXPECT_EQ(levelsApplied, c.engineRuns ? 1 : 0);
        if (c.engineRuns) {
            EXPECT_EQ(runs[0].kind, c.kind);
            EXPECT_EQ(runs[0].targets.GetSize(), c.pairs);
            EXPECT_EQ(runs[0].level, 0);
        }
        EXPECT_EQ(ProjectFileHash() != before, c.saved);
        // After every run, failed too, every window shows the project as the run left it.
        EXPECT_EQ(frame->GetView()->GetFillCount() > fills, c.engineRuns);
        frame->close();
        // Each case starts from the file as it was written.
        m_app->CloseMainDocument();
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
    }
}

TEST_F(SummaryWindowTest, DifferencesFromAReferenceWithoutValuesSayWhy)
{
    // The reference is the target model, which holds no values in this project.
    const int refModel = Project()->GetReferenceModel();
    const CHarloModelData* ref = Project()->GetModel(refModel);
    CHarloSystemGroup* group = Project()->GetSystemGroup(2, refModel);
    ASSERT_TRUE(group);
    for (int i = 0; i < group->GetSystemCount(); ++i) {
        CHarloSystem* system = group->GetSystem(i);
        for (bool flanking : {false, true}) {
            while (CZoFunc* f = system->GetSystemEtl(flanking))
                system->DeleteChild(f, true);
        }
    }
    CSummaryFrame* frame = OpenSummary();
    ASSERT_NE(frame, nullptr);
    const QString before = Item(frame, 3, 3)->text();
    ASSERT_FALSE(before.isEmpty());
    m_ui->messages.clear();
    frame->GetBar()->ShowDiff()->click();
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_TRUE(m_ui->messages[0].contains(QLatin1Char('"') + ref->GetName() + QLatin1Char('"')))
        << m_ui->messages[0].toStdString();
    EXPECT_FALSE(frame->GetBar()->ShowDiff()->isChecked());
    EXPECT_FALSE(frame->GetSummaryDoc().GetShowDifference());
    EXPECT_EQ(Item(frame, 3, 3)->text(), before) << "the table keeps its values";
    frame->close();
}

TEST_F(SummaryWindowTest, EveryValueKindCaptionShowsWhole)
{
    for (int kind : {2, 1}) {
        SCOPED_TRACE(kind);
        CSummaryFrame* frame = OpenSummary(kind);
        ASSERT_NE(frame, nullptr);
        int radios = 0;
        while (frame->GetBar()->Radio(radios))
            ++radios;
        EXPECT_EQ(radios, kind == 1 ? 10 : 8);
        // The bar needs no more room than the window has: no caption is squeezed.
        EXPECT_LE(frame->GetBar()->minimumSizeHint().width(), frame->width());
        frame->close();
    }
}

TEST_F(SummaryWindowTest, ViewOptionsStoreOnlyWhatOkAccepts)
{
    CSummaryFrame* frame = OpenSummary();
    ASSERT_NE(frame, nullptr);
    CHarloProject* project = Project();
    CSummaryDoc& doc = frame->GetSummaryDoc();

    // Sort mode 1 against itself: nothing to compare with, so the sheet shows sort mode 0 and
    // OK stores it, leaving the compare model alone.
    project->SetSortMode(1);
    project->SetCompareModel(0);
    {
        CPSheetSummaryViewOptions sheet(doc, frame);
        CPPageGeneralView* general = sheet.General();
        EXPECT_EQ(general->CompareCombo()->currentIndex(), -1);
        EXPECT_EQ(general->CompareCombo()->count(), 2);
        EXPECT_TRUE(general->SortRadio(0)->isChecked());
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_EQ(project->GetSortMode(), 0);
    EXPECT_EQ(project->GetCompareModel(), 0);

    // Choosing a compare model switches to the difference sort at once; Cancel stores nothing.
    {
        CPSheetSummaryViewOptions sheet(doc, frame);
        QComboBox* compare = sheet.General()->CompareCombo();
        compare->setCurrentIndex(1);
        emit compare->activated(1);
        EXPECT_TRUE(sheet.General()->SortRadio(1)->isChecked());
        sheet.General()->ErrorLimit()->setText(QStringLiteral("3.5"));
        sheet.reject();
    }
    EXPECT_EQ(project->GetSortMode(), 0);
    EXPECT_DOUBLE_EQ(project->GetErrorLimit(), 2.0);

    // A reference that was the compare model empties the compare choice. The Graph page, never
    // shown, keeps its settings; a limit that is not a number keeps the sheet open.
    project->SetManualScale(0);
    {
        CPSheetSummaryViewOptions sheet(doc, frame);
        QComboBox* compare = sheet.General()->CompareCombo();
        compare->setCurrentIndex(1);
        emit compare->activated(1);
        const int chosen = compare->currentData().toInt();
        QComboBox* reference = sheet.General()->ReferenceCombo();
        reference->setCurrentIndex(reference->findData(chosen));
        emit reference->activated(reference->currentIndex());
        EXPECT_EQ(compare->currentIndex(), -1);
        EXPECT_TRUE(sheet.General()->SortRadio(0)->isChecked());
        sheet.Graph()->Manual()->setChecked(true);
        sheet.General()->ErrorLimit()->setText(QStringLiteral("two"));
        m_ui->messages.clear();
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(m_ui->messages.size(), 1);
        sheet.General()->ErrorLimit()->setText(QStringLiteral("1.5"));
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(project->GetReferenceModel(), chosen);
    }
    EXPECT_DOUBLE_EQ(project->GetErrorLimit(), 1.5);
    EXPECT_EQ(project->GetManualScale(), 0);

    // The Graph page stores when shown; its error-bar box follows the axis.
    {
        CPSheetSummaryViewOptions sheet(doc, frame);
        sheet.Tabs()->setCurrentIndex(1);
        CPPageGraphView* graph = sheet.Graph();
        EXPECT_FALSE(graph->Minimum()->isEnabled());
        graph->Manual()->setChecked(true);
        EXPECT_TRUE(graph->Minimum()->isEnabled());
        EXPECT_FALSE(graph->ErrorBars()->isEnabled());
        graph->AxisRadio(1)->setChecked(true);
        EXPECT_TRUE(graph->ErrorBars()->isEnabled());
        graph->Minimum()->setText(QStringLiteral("120"));
        graph->Maximum()->setText(QStringLiteral("20"));
        sheet.accept();
    }
    double lo = 0, hi = 0;
    project->GetScaleRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, 120.0);
    EXPECT_DOUBLE_EQ(hi, 20.0);
    EXPECT_EQ(project->GetHorizontalAxis(), 1);
    EXPECT_EQ(project->GetManualScale(), 1);
}

} // namespace
