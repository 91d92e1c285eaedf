// The presentation windows of the table of what the windows hold (docs/window-holds.md), with the
// base of every result window's document: each row is a case opened on the sample design project
// as a user opens it, and is run through the paths its row names that can run here; the window is
// then closed or shows what the project holds now.
#include "SummaryWinTestSupport.h"
#include "ui/tests/HarloScriptClose.h"
#include "ui/tests/ModalTestSupport.h"

#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgDeleteModelsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CHarloCallGate.h"
#include "ui/CPSheetSummaryViewOptions.h"
#include "ui/CPcOverviewFrame.h"
#include "ui/CHarloSheetFrame.h"
#include "ui/CTdistMapFrame.h"
#include "ui/SheetWindows.h"
#include "ui/SummaryCommandIds.h"

#include "presentation/CEtlGraphResultDoc.h"
#include "presentation/CHarloSheetDoc.h"
#include "presentation/CTdistMapDoc.h"

#include "shell/CAppProxy.h"
#include "shell/HarloAutoErrors.h"
#include "shell/HarloCommandIds.h"

#include "automation/CAutoClass.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"

#include "core/CCasePcData.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"
#include "element/CZoSubsystemTable.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"
#include "etl/CEtlGraphDoc.h"
#include "etl/EtlFuncTypes.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "etl/ui/CEtlGraphWindow.h"

#include "SeaWindowHolds.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>

#include <algorithm>
#include <map>

#include <functional>

namespace {

class WindowHoldsTableTest : public SummaryWinTest {
protected:
    bool RegisterRealSheets() const override { return true; }
    void TearDown() override
    {
        CTdistMapDoc::TdistFileProvider() = nullptr;
        SummaryWinTest::TearDown();
    }
    /// The acoustic ETLs of every SYSTEM of every model: the insulation of the plain ETL rises
    /// from `base` by model and band.
    void FillEtls(double base = 5.0)
    {
        CHarloProject* project = Project();
        for (int m = 0; m < project->GetModelCount(); ++m) {
            CHarloModelData* model = project->GetModel(m);
            CHarloSystemGroup* group = model->GetSystemGroup(2);
            for (int i = 0; group && i < group->GetSystemCount(); ++i) {
                CZoFunc* plain = group->GetSystem(i)->GetOrAddSystemEtl(false, model->GetOctaveManager());
                ASSERT_TRUE(plain);
                CZoFunc* f = GetOrAddEtlFunc(QLatin1String(EtlText::Insulation), EtlType::Insulation, plain,
                                             model->GetOctaveManager());
                for (int b = 0; b < f->GetDataCount(); ++b)
                    f->DataValue(b) = base + 1.0 * m + 0.1 * b;
            }
        }
    }
    CHarloSystem* System(int model) { return Project()->GetModel(model)->GetSystemGroup(2)->GetSystem(0); }
    CZoFunc* Insulation(int model)
    {
        CZoFunc* plain = System(model)->GetSystemEtl(false);
        return plain ? FindFuncByName(QLatin1String(EtlText::Insulation), plain) : nullptr;
    }
    /// The ETL graph as a design sheet's insulation row opens it: the models 1 and 2.
    void OpenSheetEtlGraph()
    {
        CZoArray<int> models;
        models.Add(1);
        models.Add(2);
        ASSERT_NE(m_app->OpenEtlGraph(models, {Insulation(1), Insulation(2)}, {}, QStringLiteral("L1 IL [dB]"),
                                      QString(), System(1)->GetName(), 2),
                  nullptr);
    }
    template <class T>
    T* Window() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<T*>(w))
                return f;
        return nullptr;
    }
    /// The first value of a curve of the open ETL graph's table, as the window shows it.
    double ShownFirstValue(int curve)
    {
        CEtlGraphFrame* graph = Window<CEtlGraphFrame>();
        if (!graph)
            return -1.0;
        const CEtlGraphDoc& shown = graph->GetWindow()->GetDocument();
        return curve < shown.GetCurveCount() && !shown.GetCurveData()[curve].isEmpty()
                   ? shown.GetCurveData()[curve].front()
                   : -1.0;
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    /// A recalculation as it leaves the project: the insulation of the model replaced by a new
    /// function of new values, then every window brought up to date.
    void RecalculateInsulation(int model, double base)
    {
        CZoFunc* old = Insulation(model);
        ASSERT_TRUE(old);
        CMElement* plain = old->GetParent();
        ASSERT_TRUE(plain->DeleteChild(old));
        CZoFunc* f = GetOrAddEtlFunc(QLatin1String(EtlText::Insulation), EtlType::Insulation, plain,
                                     Project()->GetModel(model)->GetOctaveManager());
        for (int b = 0; b < f->GetDataCount(); ++b)
            f->DataValue(b) = base + 0.1 * b;
        m_app->UpdateAllDocuments();
        Settle();
    }
    /// Define SYSTEM of the model: the named SYSTEM deleted in its dialog, the question answered Yes.
    void DeleteSystem(int model, const QString& name)
    {
        OnModal<CDlgDefSystemComponentsWnd>([name](CDlgDefSystemComponentsWnd* def) {
            QTableWidget* list = def->List();
            for (int r = 0; r < list->rowCount(); ++r)
                for (int c = 0; c < list->columnCount(); ++c)
                    if (list->item(r, c) && list->item(r, c)->text() == name)
                        list->selectRow(r);
            ButtonOf(def, 1021)->click();
            def->accept();
        });
        m_app->GetHarloDoc()->DefineSystem(model, 2);
        Settle();
    }
    /// The design sheet of a SYSTEM as the user opens it from the summary: the SYSTEM's row
    /// selected, the columns of models 1 and 2 marked, Show Results.
    void OpenSheetFromSummary(const QString& system)
    {
        CSummaryFrame* summary = OpenSummary();
        ASSERT_NE(summary, nullptr);
        const CSummaryDoc& doc = summary->GetSummaryDoc();
        CSummaryView* table = summary->GetView();
        int row = -1;
        for (int r = 0; r < doc.GetRowCount() && row < 0; ++r)
            if (doc.GetRowSubsystem(r) == system)
                row = r;
        ASSERT_GE(row, 0) << system.toStdString();
        table->SelectRow(CSummaryView::kFirstDataRow + row, false);
        for (int model : {1, 2}) {
            ASSERT_GE(doc.GetColumnOfModel(model), 0);
            table->ToggleColumn(CSummaryView::kFirstModelColumn + doc.GetColumnOfModel(model));
        }
        summary->OnCommand(SummaryCmd::ShowResults);
        Settle();
        ASSERT_NE(Window<CHarloSheetFrame>(), nullptr) << "Show Results opened no sheet";
        ASSERT_EQ(Window<CHarloSheetFrame>()->GetSheetDoc().GetSystemName(), system);
    }
    /// Delete Models: every model it offers ticked and deleted, the question answered Yes.
    void DeleteModels()
    {
        m_app->GetHarloDoc()->ShowDeleteModels();
        CDlgDeleteModelsWnd* dialog = CDlgDeleteModelsWnd::Instance();
        ASSERT_NE(dialog, nullptr);
        dialog->CheckAll(true);
        dialog->accept();
        Settle();
    }
    /// Inputs: the model's first input subsystem removed in its dialog, which clears its results.
    void RemoveFirstInput(int model)
    {
        OnModal<CDlgEditInputSubsystemsWnd>([](CDlgEditInputSubsystemsWnd* inputs) {
            ASSERT_GT(inputs->List()->count(), 0);
            inputs->List()->item(0)->setSelected(true);
            ButtonOf(inputs, 4538)->click();
            ClickOk(inputs);
        });
        m_app->GetHarloDoc()->EditInputSubsystems(model, 2);
        Settle();
    }
};

// A recalculation replaces the ETL functions under an open ETL graph: the graph shows the new
// values, not those copied when it opened.
TEST_F(WindowHoldsTableTest, AnEtlGraphShowsTheValuesOfARecalculation)
{
    OpenSample();
    FillEtls();
    OpenSheetEtlGraph();
    ASSERT_NE(Window<CEtlGraphFrame>(), nullptr);
    ASSERT_DOUBLE_EQ(ShownFirstValue(0), 6.0);
    ASSERT_DOUBLE_EQ(ShownFirstValue(1), 7.0);
    RecalculateInsulation(1, 40.0);
    ASSERT_NE(Window<CEtlGraphFrame>(), nullptr) << "the graph closed though its models have values";
    EXPECT_DOUBLE_EQ(ShownFirstValue(0), 40.0) << "the graph shows the values copied at opening";
    EXPECT_DOUBLE_EQ(ShownFirstValue(1), 7.0);
}

// A change of inputs clears a model's results under an open ETL graph: the graph shows the other
// model's values alone; once neither model has values it closes.
TEST_F(WindowHoldsTableTest, AnEtlGraphFollowsInputsAndClosesWithoutValues)
{
    OpenSample();
    FillEtls();
    OpenSheetEtlGraph();
    ASSERT_DOUBLE_EQ(ShownFirstValue(0), 6.0);
    RemoveFirstInput(2);
    ASSERT_NE(Window<CEtlGraphFrame>(), nullptr) << "the graph closed though the first model has values";
    EXPECT_DOUBLE_EQ(ShownFirstValue(0), 6.0);
    EXPECT_DOUBLE_EQ(ShownFirstValue(1), -1.0) << "the cleared model keeps its old curve";
    RemoveFirstInput(1);
    EXPECT_EQ(Window<CEtlGraphFrame>(), nullptr) << "the graph of no values is still open";
    ASSERT_NE(Project(), nullptr);
}

// The ETL graph of a summary row shows the summary's values of the moment: after a change of
// inputs the curve of the model whose results were cleared is the summary's row now, not the one
// copied when the graph opened; the other model's curve stays.
TEST_F(WindowHoldsTableTest, ASummaryRowsEtlGraphFollowsInputs)
{
    OpenSample();
    FillEtls();
    CSummaryFrame* summary = OpenSummary();
    ASSERT_NE(summary, nullptr);
    const CSummaryDoc& doc = summary->GetSummaryDoc();
    int row = -1;
    for (int r = 0; r < doc.GetRowCount() && row < 0; ++r)
        if (doc.GetRowSubsystem(r) == System(1)->GetName())
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(summary->OpenRowEtlGraph(row));
    // A model's curve, found by its name in the legend; and the summary's own value of the row.
    const auto shown = [this](int model) {
        CEtlGraphFrame* graph = Window<CEtlGraphFrame>();
        const int curve = graph ? int(graph->GetWindow()->GetDocument().GetCurveNames().indexOf(
                                      Project()->GetModel(model)->GetName()))
                                : -1;
        return curve >= 0 ? ShownFirstValue(curve) : -2.0;
    };
    const auto summaryValue = [&](int model) {
        const CZoVecFunc* bands = doc.GetRowBands();
        const int column = doc.GetColumnOfModel(model);
        return bands && column >= 0 ? bands->DataValue(0, column) : -2.0;
    };
    const double kept = shown(1);
    const double before = shown(2);
    ASSERT_GE(kept, 0.0);
    ASSERT_DOUBLE_EQ(before, summaryValue(2));
    RemoveFirstInput(2);
    ASSERT_NE(Window<CEtlGraphFrame>(), nullptr) << "the graph closed though the first model has values";
    ASSERT_EQ(SummaryFrame(), summary);
    ASSERT_NE(summaryValue(2), before) << "the inputs changed nothing the summary shows";
    EXPECT_DOUBLE_EQ(shown(1), kept);
    // The cleared model has no value in the summary's row: the graph draws no curve of it.
    ASSERT_LE(summaryValue(2), -307.0);
    EXPECT_DOUBLE_EQ(shown(2), -2.0) << "the graph shows the values copied at opening";
}

// Set As Default swaps the models under an open thickness map: the positions it holds follow the
// models it shows; after Delete Models it is closed.
TEST_F(WindowHoldsTableTest, TheThicknessMapHoldsItsModelsWhereSetAsDefaultMovesThem)
{
    OpenSample();
    const QString file = SeaSourceDir() + QStringLiteral("/examples/sample-car-dash-tdist.txt");
    CTdistMapDoc::TdistFileProvider() = [file](int, int, int) { return file; };
    ASSERT_NE(m_app->OpenTdistMap({1, 0, 2, 0, 4}), nullptr);
    CTdistMapFrame* frame = Window<CTdistMapFrame>();
    ASSERT_NE(frame, nullptr);
    const CTdistMapDoc& doc = frame->GetMapDoc();
    const QString second = Project()->GetModel(2)->GetName();
    ASSERT_EQ(doc.GetModelName(1), second);
    m_app->GetHarloDoc()->SwitchToDefaultModel(2);
    ASSERT_EQ(Project()->GetModel(1)->GetName(), second) << "the models did not swap";
    ASSERT_EQ(Window<CTdistMapFrame>(), frame);
    EXPECT_EQ(doc.GetModelName(1), second);
    ASSERT_NE(Project()->GetModel(doc.GetModelIndex(1)), nullptr);
    EXPECT_EQ(Project()->GetModel(doc.GetModelIndex(1))->GetName().toStdString(), second.toStdString())
        << "the map would act on another model than the one it shows";
    ASSERT_NE(Project()->GetModel(doc.GetModelIndex(0)), nullptr);
    EXPECT_EQ(Project()->GetModel(doc.GetModelIndex(0))->GetName().toStdString(), doc.GetModelName(0).toStdString());
}

// Every row of the presentation windows and of the result documents' base has its case: the
// window opened on the sample as a user opens it, each path of its row but Recalc (see below) run
// on it, and then the window is closed or shows what the project holds now; the modal view
// options answer a script's close busy while they run.
TEST_F(WindowHoldsTableTest, EveryRowOfTheTableHasItsCase)
{
    struct Case {
        QString key;
        std::function<void()> open;
        /// What the user reads after the path (the window's name and the model names before).
        std::function<void(const QString& path)> check;
        /// A modal row: runs its dialog, calling the argument while it shows.
        std::function<void(std::function<void()>)> modal = {};
        /// A modal child of the window: runs it, calling the argument while it shows.
        std::function<void(std::function<void()>)> child = {};
    };
    QStringList modelNames; // positions 1 and 2 before the path
    QString systemName;     // the first acoustic SYSTEM of model 1
    const auto closed = [this](const QString& path) {
        EXPECT_EQ(Window<CEtlGraphFrame>(), nullptr) << path.toStdString();
        EXPECT_EQ(Window<CHarloSheetFrame>(), nullptr) << path.toStdString();
        EXPECT_EQ(Window<CTdistMapFrame>(), nullptr) << path.toStdString();
        EXPECT_EQ(Window<CPcOverviewFrame>(), nullptr) << path.toStdString();
        EXPECT_EQ(SummaryFrame(), nullptr) << path.toStdString();
    };
    const auto etlCheck = [&, this](const QString& path) {
        if (path == QStringLiteral("Close") || path == QStringLiteral("Delete Models"))
            return closed(path);
        CEtlGraphFrame* graph = Window<CEtlGraphFrame>();
        if (path == QStringLiteral("Delete SYSTEM")) {
            // The second model keeps a SYSTEM of that name: its curve stays, the first has none.
            if (graph)
                EXPECT_DOUBLE_EQ(ShownFirstValue(0), -1.0);
            return;
        }
        ASSERT_NE(graph, nullptr) << path.toStdString();
        if (path == QStringLiteral("Inputs")) {
            EXPECT_DOUBLE_EQ(ShownFirstValue(0), 6.0);
            EXPECT_DOUBLE_EQ(ShownFirstValue(1), -1.0) << "the cleared model keeps its curve";
        }
        if (path == QStringLiteral("Set As Default")) {
            // The legend names the models the curves are of, wherever they are now.
            const auto* doc = dynamic_cast<CHarloResultDoc*>(m_app->GetTemplateDocument(CHarloApp::kEtlGraph));
            ASSERT_NE(doc, nullptr);
            const CZoArray<int>& models = doc->GetRouteData().models;
            ASSERT_EQ(models.GetSize(), 2);
            EXPECT_EQ(Project()->GetModel(models[0])->GetName(), modelNames[0]);
            EXPECT_EQ(Project()->GetModel(models[1])->GetName(), modelNames[1]);
            EXPECT_EQ(graph->GetWindow()->GetDocument().GetCurveNames(), modelNames);
            EXPECT_DOUBLE_EQ(ShownFirstValue(1), 7.0);
        }
    };
    // As a user opens it: the summary's row of the SYSTEM selected, the columns of models 1 and 2
    // marked, Show Results. The summary stays open under it.
    const auto openSheet = [this] { OpenSheetFromSummary(System(1)->GetName()); };
    // The summary's view options, modal over it.
    const auto viewOptions = [this](std::function<void()> during) {
        CSummaryFrame* summary = SummaryFrame();
        ASSERT_NE(summary, nullptr);
        OnModal<CPSheetSummaryViewOptions>([this, during, summary](CPSheetSummaryViewOptions* options) {
            during();
            EXPECT_TRUE(options->isVisible());
            EXPECT_EQ(SummaryFrame(), summary) << "the summary went under its dialog";
            options->reject();
        });
        summary->OnViewOptions();
    };
    const std::vector<Case> cases = {
        {QStringLiteral("CHarloResultDoc"), [this] { OpenSheetEtlGraph(); }, etlCheck, {}},
        {QStringLiteral("CEtlGraphFrame"), [this] { OpenSheetEtlGraph(); }, etlCheck, {}},
        {QStringLiteral("CTdistMapFrame"),
         [this] {
             const QString file = SeaSourceDir() + QStringLiteral("/examples/sample-car-dash-tdist.txt");
             CTdistMapDoc::TdistFileProvider() = [file](int, int, int) { return file; };
             m_app->OpenTdistMap({1, 0, 2, 0, 4});
         },
         [&, this](const QString& path) {
             if (path != QStringLiteral("Set As Default"))
                 return closed(path);
             CTdistMapFrame* map = Window<CTdistMapFrame>();
             ASSERT_NE(map, nullptr);
             for (int slot = 0; slot < 2; ++slot) {
                 EXPECT_EQ(map->GetMapDoc().GetModelName(slot), modelNames[slot]);
                 ASSERT_NE(Project()->GetModel(map->GetMapDoc().GetModelIndex(slot)), nullptr);
                 EXPECT_EQ(Project()->GetModel(map->GetMapDoc().GetModelIndex(slot))->GetName(), modelNames[slot]);
             }
         },
         {}},
        {QStringLiteral("CHarloSheetFrame"), openSheet,
         [&, this](const QString& path) {
             if (path == QStringLiteral("Close") || path == QStringLiteral("Delete Models"))
                 return closed(path);
             CHarloSheetFrame* sheet = Window<CHarloSheetFrame>();
             if (path == QStringLiteral("Delete SYSTEM")) {
                 // Gone from the default model, whose names the others are mapped by: no model
                 // of the sheet has it, and the sheet closes rather than show the SYSTEM that
                 // took its row in the summary.
                 EXPECT_EQ(sheet, nullptr) << "the sheet shows " << (sheet ? sheet->GetSystemLabel().toStdString() : "");
                 EXPECT_NE(SummaryFrame(), nullptr);
                 return;
             }
             ASSERT_NE(sheet, nullptr) << path.toStdString();
             const CHarloSheetDoc& doc = sheet->GetSheetDoc();
             // The sheet stays on its SYSTEM and its models, wherever the summary's refill
             // leaves its selection (the columns at its marks are other models after Set As
             // Default).
             EXPECT_EQ(doc.GetSystemName().toStdString(), systemName.toStdString());
             EXPECT_EQ(sheet->GetSystemLabel().toStdString(), systemName.toStdString());
             ASSERT_TRUE(doc.GetModel(0) && doc.GetModel(1));
             EXPECT_EQ(doc.GetModel(0)->GetName(), modelNames[0]);
             EXPECT_EQ(doc.GetModel(1)->GetName(), modelNames[1]);
             EXPECT_TRUE(sheet->Button(CHarloSheetFrame::CopyTable)->isEnabled());
             if (path == QStringLiteral("Set As Default")) {
                 // The summary's marks stay on the models marked, in the columns they moved to.
                 ASSERT_NE(SummaryFrame(), nullptr);
                 QStringList marked;
                 for (int model : SummaryFrame()->GetView()->GetMarkedModels())
                     marked << Project()->GetModel(model)->GetName();
                 EXPECT_EQ(marked.join(QLatin1Char('|')).toStdString(), modelNames.join(QLatin1Char('|')).toStdString());
             }
         },
         {}},
        {QStringLiteral("CSummaryFrame"), [this] { OpenSummary(); },
         [&, this](const QString& path) {
             if (path == QStringLiteral("Close") || path == QStringLiteral("Delete Models"))
                 return closed(path);
             CSummaryFrame* frame = SummaryFrame();
             ASSERT_NE(frame, nullptr) << path.toStdString();
             const CSummaryDoc& doc = frame->GetSummaryDoc();
             QStringList rows;
             for (int r = 0; r < doc.GetRowCount(); ++r)
                 rows << doc.GetRowSubsystem(r);
             if (path == QStringLiteral("Delete SYSTEM"))
                 EXPECT_FALSE(rows.contains(systemName)) << rows.join(QLatin1Char('|')).toStdString();
             QStringList columns;
             for (int model : doc.GetColumnModels())
                 columns << (Project()->GetModel(model) ? Project()->GetModel(model)->GetName() : QString());
             for (const QString& name : modelNames)
                 EXPECT_TRUE(columns.contains(name)) << name.toStdString();
             if (path == QStringLiteral("Inputs")) {
                 // The model whose inputs changed shows no values.
                 const int c = doc.GetColumnOfModel(2);
                 QStandardItemModel* grid = frame->GetView()->GridModel();
                 QString cells;
                 for (int r = 3; c >= 0 && r < grid->rowCount(); ++r)
                     cells += grid->item(r, c + 2)->text();
                 EXPECT_EQ(cells, QString());
             }
         },
         {}, viewOptions},
        {QStringLiteral("CPSheetSummaryViewOptions"), [this] { OpenSummary(); }, closed, viewOptions, {}},
        {QStringLiteral("CPcOverviewFrame"),
         [this] {
             CHarloModelData* model = Project()->GetModel(1);
             CZoSubsystemTable table;
             table.Add(QStringLiteral("<Leak 0>"));
             table.Add(QStringLiteral("Total"));
             auto* c = new CCasePcData(CCasePcData::kInputPc, table, *model->GetOctaveManager(),
                                       QStringLiteral("Input PC[x]"), CCasePcData::kInputPcTypeId, model);
             for (int b = 0; b < model->GetOctaveManager()->GetFreqCount(); ++b)
                 c->SetValue(b, 0, 1.0);
             CZoArray<int> models;
             models.Add(1);
             m_app->OpenPowerContributions(models, {c}, QStringLiteral("Input Contribution"), QStringLiteral("Engine"));
         },
         [&, this](const QString& path) {
             if (path == QStringLiteral("Close"))
                 return closed(path);
             // Open only while its case data are there.
             const auto* doc = dynamic_cast<CHarloResultDoc*>(m_app->GetTemplateDocument(CHarloApp::kPowerContributions));
             EXPECT_EQ(doc != nullptr, Window<CPcOverviewFrame>() != nullptr);
             if (doc)
                 EXPECT_FALSE(doc->HasLostElement()) << path.toStdString();
         },
         {}},
    };
    std::vector<sea_window_holds::Row> rows =
        sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/presentation/ui/")});
    for (const sea_window_holds::Row& row : sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/shell/")}))
        if (row.folder == QStringLiteral("harlo/shell/"))
            rows.push_back(row);
    ASSERT_FALSE(rows.empty()) << "the table was not read";
    EXPECT_EQ(sea_window_holds::CasesMismatch(rows, cases), QString());

    const std::map<QString, std::function<void()>> paths = {
        {QStringLiteral("Delete SYSTEM"), [&, this] { DeleteSystem(1, systemName); }},
        {QStringLiteral("Delete Models"), [this] { DeleteModels(); }},
        {QStringLiteral("Set As Default"), [this] { m_app->GetHarloDoc()->SwitchToDefaultModel(2); }},
        {QStringLiteral("Inputs"), [this] { RemoveFirstInput(2); }},
        {QStringLiteral("Close"), [this] { EXPECT_EQ(ScriptCloseProjectFile(*m_app), QStringLiteral("ran")); }},
    };
    for (const sea_window_holds::Row& row : rows) {
        const Case* c = sea_window_holds::CaseOf(cases, row);
        if (!c)
            continue;
        for (const QString& path : row.paths) {
            // Recalc runs the model program: one calculation for every row below.
            if (path == QStringLiteral("Recalc"))
                continue;
            SCOPED_TRACE((c->key + QStringLiteral(", ") + path).toStdString());
            OpenSample();
            FillEtls();
            modelNames = QStringList{Project()->GetModel(1)->GetName(), Project()->GetModel(2)->GetName()};
            systemName = System(1)->GetName();
            c->open();
            Settle();
            if (c->child && path == QStringLiteral("Close")) {
                c->child([this] { ExpectCloseAnsweredBusy(*m_app); });
                Settle();
            }
            if (c->modal) {
                ASSERT_TRUE(row.answeredBusy);
                ASSERT_EQ(path, QStringLiteral("Close")) << "a menu path under a modal dialog";
                c->modal([this] {
                    ExpectCloseAnsweredBusy(*m_app);
                    EXPECT_NE(SummaryFrame(), nullptr);
                });
                Settle();
            }
            ASSERT_NE(paths.count(path), 0u) << "no way to run the path";
            paths.at(path)();
            Settle();
            // The program answers: a read over automation, and the project as the path left it.
            EXPECT_EQ(m_app->GetHarloDoc() != nullptr, path != QStringLiteral("Close"));
            c->check(path);
            if (m_app->GetHarloDoc())
                EXPECT_EQ(ScriptCloseProjectFile(*m_app), QStringLiteral("ran"));
            Settle();
            for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
                QFile::remove(Path(QLatin1String(name)));
        }
    }
}

// Recalc: "Calculate ETLs" of the summary at its cheapest level (L0/L1/L2 of the base model, run
// by the model program) under a window of each row naming Recalc: afterwards the ETL graph shows
// the values the project holds now (or, with none left, is closed), the summary and the sheet are
// still there and work, and the power contributions are open only with their case data.
TEST_F(WindowHoldsTableTest, ARecalculationLeavesEachWindowShowingTheProjectOrClosed)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "the model program is not part of this build";
#else
    QSet<QString> recalcRows;
    std::vector<sea_window_holds::Row> rows =
        sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/presentation/ui/")});
    for (const sea_window_holds::Row& row : sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/shell/")}))
        if (row.folder == QStringLiteral("harlo/shell/"))
            rows.push_back(row);
    for (const sea_window_holds::Row& row : rows)
        if (row.paths.contains(QStringLiteral("Recalc")))
            recalcRows.insert(sea_window_holds::KeyOf(row));
    EXPECT_EQ(recalcRows, (QSet<QString>{QStringLiteral("CHarloResultDoc"), QStringLiteral("CEtlGraphFrame"),
                                         QStringLiteral("CHarloSheetFrame"), QStringLiteral("CSummaryFrame"),
                                         QStringLiteral("CPcOverviewFrame")}))
        << "a row naming Recalc has no window below";

    ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey)
                    .WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM)));
    CDispatch::SetStartTimeout(60000);
    OpenSample();
    FillEtls();
    for (int m = 0; m < Project()->GetModelCount(); ++m)
        Project()->GetModel(m)->SetCalcCheck(m == 1);
    CSummaryFrame* summary = OpenSummary();
    ASSERT_NE(summary, nullptr);
    CZoArray<int> models;
    models.Add(1);
    models.Add(2);
    m_app->OpenSheetWindow(System(1)->GetName(), models, 2);
    OpenSheetEtlGraph();
    CHarloModelData* model = Project()->GetModel(1);
    CZoSubsystemTable table;
    table.Add(QStringLiteral("Total"));
    auto* pc = new CCasePcData(CCasePcData::kInputPc, table, *model->GetOctaveManager(), QStringLiteral("Input PC[x]"),
                               CCasePcData::kInputPcTypeId, model);
    ASSERT_NE(m_app->OpenPowerContributions(models, {pc}, QStringLiteral("Input Contribution"), QStringLiteral("Engine")),
              nullptr);
    Settle();
    ASSERT_NE(Window<CEtlGraphFrame>(), nullptr);
    ASSERT_NE(Window<CHarloSheetFrame>(), nullptr);
    ASSERT_DOUBLE_EQ(ShownFirstValue(0), 6.0);

    OnModal<CDlgSetLevelToCalcWnd>([](CDlgSetLevelToCalcWnd* dialog) { ClickOk(dialog); });
    m_ui->messages.clear();
    summary->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
    Settle();
    ASSERT_EQ(m_ui->messages.value(m_ui->messages.size() - 1), QStringLiteral("Process is complete."))
        << m_ui->messages.join(QLatin1Char('\n')).toStdString();

    // The ETL graph: the values the project holds now, from the functions the calculation made.
    const CZoFunc* now[2] = {Insulation(1), Insulation(2)};
    if (CEtlGraphFrame* graph = Window<CEtlGraphFrame>()) {
        CEtlGraphDoc expected;
        expected.SetCurves(*Project(), models, {now[0], now[1]}, {});
        EXPECT_EQ(graph->GetWindow()->GetDocument().GetCurveData(), expected.GetCurveData());
        EXPECT_NE(ShownFirstValue(0), 6.0) << "the graph shows the values copied before the calculation";
    } else {
        EXPECT_TRUE(!now[0] && !now[1]) << "the graph closed though its models have values";
    }
    // The summary and the sheet stay and work; the power contributions only with their data.
    ASSERT_EQ(SummaryFrame(), summary);
    EXPECT_TRUE(summary->GetBar()->Button(SummaryCmd::CalculateEtls)->isEnabled());
    CHarloSheetFrame* sheet = Window<CHarloSheetFrame>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->Button(CHarloSheetFrame::CopyTable)->isEnabled());
    EXPECT_EQ(sheet->GetSheetDoc().GetModel(0), model);
    const auto* doc = dynamic_cast<CHarloResultDoc*>(m_app->GetTemplateDocument(CHarloApp::kPowerContributions));
    EXPECT_EQ(doc != nullptr, Window<CPcOverviewFrame>() != nullptr);
    if (doc)
        EXPECT_FALSE(doc->HasLostElement());
    EXPECT_EQ(ScriptCloseProjectFile(*m_app), QStringLiteral("ran"));
#endif
}

} // namespace
