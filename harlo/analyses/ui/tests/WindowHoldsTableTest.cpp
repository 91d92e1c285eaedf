// The analyses windows of the table of what the windows hold (docs/window-holds.md) on the sample
// design project with the L6 part results: each row of harlo/analyses/ui is a case, opened as a
// user opens it and run through the paths its row names (Recalc in one calculation by the model
// program for every row naming it, below), after which the window is closed or shows the models
// it was opened on; a modal row answers a script's close busy while it runs.
#include "L6WinTestSupport.h"

#include "analyses/ui/CDlgPartsDispOrder.h"
#include "analyses/ui/CDlgPlateDensity.h"
#include "analyses/ui/CDlgWizL6FlatSample.h"
#include "analyses/ui/CDlgWizTransferToFem.h"
#include "analyses/ui/CFemDpRatioWindow.h"
#include "analyses/ui/CFlatSampleWindow.h"
#include "analyses/ui/CL6IlAcGraphFrame.h"
#include "analyses/ui/CMirelWindow.h"

#include "analyses/CFemCalc.h"
#include "analyses/CL6GraphDoc.h"
#include "analyses/FemTransferHooks.h"
#include "automation/CDispatch.h"
#include "element/CZoSubsystemTable.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/ElementTypes.h"
#include "etl/CDlgSetLevelToCalc.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "gfx/CNumberText.h"
#include "graph/CGraphChart.h"
#include "shell/CHarloResultDoc.h"
#include "presentation/CHarloSheetDoc.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgDeleteModelsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CSummaryFrame.h"
#include "ui/SummaryCommandIds.h"
#include "ui/tests/HarloScriptClose.h"
#include "ui/tests/ModalTestSupport.h"

#include "SeaWindowHolds.h"

#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <map>

namespace {

using namespace l6_win_test;

class WindowHoldsTableTest : public L6WinTest {
protected:
    bool RegisterSummary() const override { return true; }
    void TearDown() override
    {
        CDlgWizTransferToFem::SetCalcMaker(nullptr);
        L6WinTest::TearDown();
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    /// The sample opened again from its files, with the part results.
    void OpenAgain()
    {
        CloseL6ResultsDialog();
        if (m_app->GetHarloDoc())
            ASSERT_EQ(ScriptCloseProjectFile(*m_app), QStringLiteral("ran"));
        Settle();
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"}) {
            QFile::remove(m_dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))));
        }
        ASSERT_NE(m_app->OpenDocumentFile(m_dir.filePath(QStringLiteral("sample-car.hlo"))), nullptr);
        BuildResults();
        // The paths' questions (delete, set as default) answered Yes.
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
    }
    void DeleteSystem()
    {
        const QString name = m_system[0]->GetName();
        OnModal<CDlgDefSystemComponentsWnd>([name](CDlgDefSystemComponentsWnd* def) {
            QTableWidget* list = def->List();
            for (int r = 0; r < list->rowCount(); ++r)
                for (int c = 0; c < list->columnCount(); ++c)
                    if (list->item(r, c) && list->item(r, c)->text() == name)
                        list->selectRow(r);
            ButtonOf(def, 1021)->click();
            def->accept();
        });
        m_app->GetHarloDoc()->DefineSystem(m_models[0], kHarloKindAcoustic);
    }
    void DeleteModels()
    {
        m_app->GetHarloDoc()->ShowDeleteModels();
        CDlgDeleteModelsWnd* dialog = CDlgDeleteModelsWnd::Instance();
        ASSERT_NE(dialog, nullptr);
        dialog->CheckAll(true);
        dialog->accept();
    }
    void RemoveFirstInput(int model)
    {
        OnModal<CDlgEditInputSubsystemsWnd>([](CDlgEditInputSubsystemsWnd* inputs) {
            ASSERT_GT(inputs->List()->count(), 0);
            inputs->List()->item(0)->setSelected(true);
            ButtonOf(inputs, 4538)->click();
            ClickOk(inputs);
        });
        m_app->GetHarloDoc()->EditInputSubsystems(model, kHarloKindAcoustic);
    }
    CMirelData* Felt() { return static_cast<CMirelData*>(m_system[0]->GetMirelPartFunc(QStringLiteral("Felt"), 6)); }
};

// Each row of the analyses windows has its case, run through the paths of its row.
TEST_F(WindowHoldsTableTest, EveryRowOfTheTableHasItsCase)
{
    struct Case {
        QString key;
        std::function<void()> open;
        /// What the user reads after the path.
        std::function<void(const QString& path)> check;
        /// A modal row: runs its dialog, calling the argument while it shows.
        std::function<void(std::function<void()>)> modal = {};
        /// A modal child of the window: runs it, calling the argument while it shows.
        std::function<void(std::function<void()>)> child = {};
    };
    QStringList names; // the names of the two models before the path
    const auto openGraph = [this] {
        CHarloSheetFrame* sheet = OpenSheetOfBothModels();
        ASSERT_TRUE(sheet);
        sheet->OnCommand(CHarloSheetFrame::ShowL6Results);
        ASSERT_TRUE(GetL6ResultsDialog());
        GetL6ResultsDialog()->OnCommand(CDlgShowL6Results::IlAlphaGraph);
    };
    const auto gone = [](const QString& path) {
        return path == QStringLiteral("Close") || path == QStringLiteral("Delete SYSTEM")
               || path == QStringLiteral("Delete Models");
    };
    const auto femOpen = [this] {
        CDlgWizTransferToFem::SetCalcMaker([this] {
            auto calc = std::make_unique<CFemCalc>(Project());
            calc->SetDensityReader([](CHarloModelData&, const QString&, double*, double*) { return false; });
            return calc;
        });
        // As the design sheet's Transfer to FEM opens it, over the sheet's models.
        CHarloSheetFrame* sheet = OpenSheetOfBothModels();
        ASSERT_TRUE(sheet);
        FemTransferHooks().openBar(sheet->GetSheetDoc().GetModels(), CZoArray<int>(), m_system[0]->GetName(), sheet);
    };
    const std::vector<Case> cases = {
        {QStringLiteral("CL6GraphFrame"), openGraph,
         [&, this](const QString& path) {
             CL6IlAcGraphFrame* il = Frame<CL6IlAcGraphFrame>();
             if (gone(path) || path == QStringLiteral("Inputs")) {
                 // Inputs clear the second model's results: closed, or that curve drawn as no data.
                 if (il && path == QStringLiteral("Inputs"))
                     EXPECT_EQ(il->GetIlView()->GetSeriesPoints(1), QList<QPointF>());
                 else
                     EXPECT_EQ(il, nullptr) << path.toStdString();
                 return;
             }
             ASSERT_NE(il, nullptr);
             EXPECT_EQ(il->GetGraphDoc().GetCurveNames(), names);
             ASSERT_NE(il->GetGraphDoc().GetModel(0), nullptr);
             EXPECT_EQ(il->GetGraphDoc().GetModel(0)->GetName(), names[0]);
         },
         {}},
        {QStringLiteral("CDlgShowL6Results"), openGraph,
         [&, this](const QString& path) {
             CDlgShowL6Results* bar = GetL6ResultsDialog();
             if (gone(path)) {
                 EXPECT_EQ(bar, nullptr) << path.toStdString();
                 return;
             }
             // Set As Default and Inputs leave it on the models it was opened for.
             ASSERT_NE(bar, nullptr);
             for (int slot = 0; slot < 2; ++slot) {
                 const CHarloModelData* model = Project()->GetModel(bar->GetBuilder().GetModelIndex(slot));
                 ASSERT_NE(model, nullptr);
                 EXPECT_EQ(model->GetName(), names[slot]);
             }
         },
         {},
         [](std::function<void()> during) {
             // Its display-order dialog.
             CDlgShowL6Results* bar = GetL6ResultsDialog();
             ASSERT_NE(bar, nullptr);
             OnModal<CDlgPartsDispOrder>([during, bar](CDlgPartsDispOrder* order) {
                 during();
                 EXPECT_TRUE(order->isVisible());
                 EXPECT_EQ(GetL6ResultsDialog(), bar) << "the bar went under its dialog";
                 order->reject();
             });
             bar->OnCommand(CDlgShowL6Results::DisplayOrder);
         }},
        {QStringLiteral("CFemDpRatioWindow"),
         [this] {
             CZoSubsystemTable panels;
             panels.Add(QStringLiteral("Roof"));
             auto* ratio = new CZoUnfixVecFunc(QStringLiteral("Dp Ratio"), panels, 2, Project()->GetModel(m_models[0]), 38);
             ratio->SetDataIndices({100.0, 125.0});
             m_app->OpenStiffnessRatio({ratio, nullptr}, QStringLiteral("Dp Ratio"));
         },
         [this](const QString& path) {
             if (path == QStringLiteral("Close"))
                 EXPECT_EQ(Frame<CFemDpRatioWindow>(), nullptr);
             // Open, it reads only functions that are there.
             const auto* doc = dynamic_cast<CHarloResultDoc*>(m_app->GetTemplateDocument(CHarloApp::kStiffnessRatio));
             if (doc && Frame<CFemDpRatioWindow>())
                 for (const CMElementHandle& e : doc->GetRouteData().elements)
                     EXPECT_TRUE(!e.IsGone() || e.Get() == nullptr);
         },
         {}},
        {QStringLiteral("CFlatSampleWindow"), [this] { m_app->OpenFlatSample(Felt(), m_models[0]); },
         [&, this](const QString& path) {
             if (gone(path)) {
                 EXPECT_EQ(Frame<CFlatSampleWindow>(), nullptr) << path.toStdString();
                 return;
             }
             ASSERT_NE(Frame<CFlatSampleWindow>(), nullptr);
             const auto* doc = dynamic_cast<CHarloResultDoc*>(m_app->GetTemplateDocument(CHarloApp::kFlatSample));
             ASSERT_NE(doc, nullptr);
             ASSERT_EQ(doc->GetRouteData().models.GetSize(), 1);
             ASSERT_NE(Project()->GetModel(doc->GetRouteData().models[0]), nullptr);
             EXPECT_EQ(Project()->GetModel(doc->GetRouteData().models[0])->GetName(), names[0]);
         },
         {}},
        {QStringLiteral("CMirelWindow"), [this] { m_app->OpenPartPerformance(m_system[0]); },
         [this](const QString& path) {
             CMirelWindow* window = Frame<CMirelWindow>();
             if (path == QStringLiteral("Close")) {
                 EXPECT_EQ(window, nullptr);
             } else if (window) {
                 // The SYSTEM's results went: nothing of them is left in the tree or the curve.
                 EXPECT_EQ(window->GetData(), nullptr);
                 EXPECT_EQ(window->GetCurrent(), nullptr);
                 EXPECT_EQ(window->GetGraph()->GetSeriesCount(), 0);
             }
         },
         {}},
        {QStringLiteral("CDlgWizL6FlatSample"), [this] { OpenBar(); }, [](const QString&) {},
         [](std::function<void()> during) {
             CDlgShowL6Results* bar = GetL6ResultsDialog();
             ASSERT_NE(bar, nullptr);
             bool ran = false;
             QTimer poll;
             QObject::connect(&poll, &QTimer::timeout, [&] {
                 auto* shown = bar->findChild<CDlgWizL6FlatSample*>();
                 if (!shown || !shown->isVisible() || ran)
                     return;
                 ran = true;
                 poll.stop();
                 during();
                 EXPECT_TRUE(shown->isVisible());
                 shown->OnCommand(CDlgWizL6FlatSample::kClose);
             });
             poll.start(10);
             bar->Button(CDlgShowL6Results::FlatSample)->click();
             poll.stop();
             EXPECT_TRUE(ran) << "the flat-sample bar did not open";
         }},
        {QStringLiteral("CDlgWizTransferToFem"), femOpen,
         [&](const QString& path) {
             if (gone(path))
                 EXPECT_EQ(CDlgWizTransferToFem::Current(), nullptr) << path.toStdString();
             else
                 EXPECT_NE(CDlgWizTransferToFem::Current(), nullptr) << path.toStdString();
         },
         {}},
        {QStringLiteral("CDlgPlateDensity"), [] {}, [](const QString&) {},
         [this](std::function<void()> during) {
             CZoArray<int> models;
             models.Add(m_models[0]);
             CDlgPlateDensity dialog(m_system[0]->GetName(), models, m_app->GetMainFrame());
             const int rows = dialog.GetGrid()->rowCount();
             QTimer::singleShot(0, &dialog, [&] {
                 during();
                 EXPECT_TRUE(dialog.isVisible());
                 EXPECT_EQ(dialog.GetGrid()->rowCount(), rows) << "the dialog lost its data";
                 dialog.reject();
             });
             dialog.exec();
         }},
    };
    const auto rows = sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/analyses/ui/")});
    ASSERT_FALSE(rows.empty()) << "the table was not read";
    EXPECT_EQ(sea_window_holds::CasesMismatch(rows, cases), QString());

    const std::map<QString, std::function<void()>> paths = {
        {QStringLiteral("Delete SYSTEM"), [this] { DeleteSystem(); }},
        {QStringLiteral("Delete Models"), [this] { DeleteModels(); }},
        {QStringLiteral("Set As Default"), [this] { m_app->GetHarloDoc()->SwitchToDefaultModel(m_models[1]); }},
        {QStringLiteral("Inputs"), [this] { RemoveFirstInput(m_models[1]); }},
        {QStringLiteral("Close"), [this] { EXPECT_EQ(ScriptCloseProjectFile(*m_app), QStringLiteral("ran")); }},
    };
    for (const sea_window_holds::Row& row : rows) {
        const Case* c = sea_window_holds::CaseOf(cases, row);
        if (!c)
            continue;
        for (const QString& path : row.paths) {
            // Recalc runs the model program: one calculation for every row naming it, below.
            if (path == QStringLiteral("Recalc"))
                continue;
            // A modal dialog blocks the menus: only the scripts' paths reach the program under it.
            if (c->modal && path != QStringLiteral("Close"))
                continue;
            SCOPED_TRACE((c->key + QStringLiteral(", ") + path).toStdString());
            OpenAgain();
            ASSERT_FALSE(HasFatalFailure());
            names = QStringList{Project()->GetModel(m_models[0])->GetName(), Project()->GetModel(m_models[1])->GetName()};
            c->open();
            Settle();
            if (c->child && path == QStringLiteral("Close")) {
                c->child([this] { ExpectCloseAnsweredBusy(*m_app); });
                Settle();
            }
            if (c->modal) {
                c->modal([this] { ExpectCloseAnsweredBusy(*m_app); });
                Settle();
            }
            ASSERT_NE(paths.count(path), 0u) << "no way to run the path";
            paths.at(path)();
            Settle();
            // The program answers: the project is there unless closed, and the check reads it.
            EXPECT_EQ(m_app->GetHarloDoc() != nullptr, path != QStringLiteral("Close"));
            c->check(path);
        }
    }
}

// Set As Default swaps the models under an open flat-sample window: the model it holds is still
// the one it was opened on; Delete Models closes it.
TEST_F(WindowHoldsTableTest, TheFlatSampleWindowHoldsItsModelWhereSetAsDefaultMovesIt)
{
    CHarloModelData* model = Project()->GetModel(m_models[1]);
    CHarloResultDoc* doc = m_app->OpenFlatSample(static_cast<CMirelData*>(m_system[1]->GetMirelPartFunc(QStringLiteral("Felt"), 6)),
                                                 m_models[1]);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(Frame<CFlatSampleWindow>(), nullptr);
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    m_app->GetHarloDoc()->SwitchToDefaultModel(m_models[1]);
    ASSERT_EQ(Project()->GetModel(1), model) << "the models did not swap";
    ASSERT_NE(Frame<CFlatSampleWindow>(), nullptr);
    const CZoArray<int>& held = doc->GetRouteData().models;
    ASSERT_EQ(held.GetSize(), 1) << "the window keeps its model as a plain number";
    EXPECT_EQ(Project()->GetModel(held[0]), model) << "the window's model is another one now";

    DeleteModels();
    Settle();
    EXPECT_EQ(Frame<CFlatSampleWindow>(), nullptr);
    EXPECT_NE(m_app->GetHarloDoc(), nullptr);
}

// Recalc: the summary's "Calculate ETLs" of the first model, its one SYSTEM left, run by the model
// program under a window of each row naming Recalc. The SYSTEM is calculated to level 5 first;
// the recalculation then ticks L3 and L5 in the level dialog, the cheapest run that replaces the
// SYSTEM's parts ETL (with the stiffness ratio under it) and its TL/IL/absorption results.
// Afterwards the program answers, and each window is closed or shows what the project holds now.
TEST_F(WindowHoldsTableTest, ARecalculationLeavesEachWindowShowingTheProjectOrClosed)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "the model program is not part of this build";
#else
    QSet<QString> recalcRows;
    for (const sea_window_holds::Row& row :
         sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/analyses/ui/")}))
        if (row.paths.contains(QStringLiteral("Recalc")))
            recalcRows.insert(sea_window_holds::KeyOf(row));
    EXPECT_EQ(recalcRows, (QSet<QString>{QStringLiteral("CFemDpRatioWindow"), QStringLiteral("CMirelWindow")}))
        << "a row naming Recalc has no window below";

    ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey)
                    .WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM)));
    CDispatch::SetStartTimeout(60000);
    CHarloProject* project = Project();
    CHarloSystem* system = m_system[0];
    for (int m = 0; m < project->GetModelCount(); ++m)
        project->GetModel(m)->SetCalcCheck(m == m_models[0]);
    CHarloSystemGroup* group = project->GetModel(m_models[0])->GetSystemGroup(kHarloKindAcoustic);
    for (int s = 0; s < group->GetSystemCount(); ++s)
        group->GetSystem(s)->SetEnabled(group->GetSystem(s) == system ? 1 : 0);
    // The SYSTEM as the sample has it: no TL/IL/absorption results of its own yet.
    system->GetOrAddMirelData()->RemoveAll();

    m_app->OpenSummary(kHarloKindAcoustic);
    CSummaryFrame* summary = nullptr;
    for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
        if (auto* f = qobject_cast<CSummaryFrame*>(w))
            summary = f;
    ASSERT_NE(summary, nullptr);
    // "Calculate ETLs" with the boxes of the model's row ticked, OK, the long run confirmed.
    const auto calculate = [&](std::vector<int> boxes) {
        OnModal<CDlgSetLevelToCalcWnd>([this, boxes](CDlgSetLevelToCalcWnd* dialog) {
            const auto& rows = dialog->Rules().Rows();
            int row = -1;
            for (size_t r = 0; r < rows.size(); ++r)
                if (rows[r].model == m_models[0])
                    row = int(r);
            ASSERT_GE(row, 0) << "the model is no row of the level dialog";
            for (int box : boxes) {
                QTableWidgetItem* item =
                    dialog->Grid()->item(CDlgSetLevelToCalcWnd::GridRow(row), CDlgSetLevelToCalcWnd::GridColumn(box));
                ASSERT_NE(item, nullptr);
                item->setCheckState(Qt::Checked);
            }
            ClickOk(dialog);
        });
        m_ui->messages.clear();
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        summary->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
        Settle();
        EXPECT_EQ(m_ui->messages.value(m_ui->messages.size() - 1), QStringLiteral("Process is complete."))
            << m_ui->messages.join(QLatin1Char('\n')).toStdString();
    };
    calculate({CDlgSetLevelToCalc::kL5});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(system->GetCalculatedLevel(), 5);
    ASSERT_GT(system->GetMirelData()->GetChildCount(), 0);

    // A stiffness ratio where the FEM bar keeps it: under the SYSTEM's parts ETL.
    const COctaveManager* bands = project->GetModel(m_models[0])->GetOctaveManager();
    CZoFunc* parts = system->GetPartsEtl(0);
    ASSERT_TRUE(parts);
    CZoSubsystemTable panels;
    panels.Add(QStringLiteral("Roof"));
    auto* ratio = new CZoUnfixVecFunc(QStringLiteral("Dp Ratio"), panels, bands->GetFreqCount(), parts,
                                      ElementType::DpRatioFunc);
    for (int b = 0; b < bands->GetFreqCount(); ++b) {
        ratio->DataIndex(b) = bands->GetFreq(b);
        ratio->DataValue(b, 0) = 1.25;
    }
    ASSERT_NE(m_app->OpenStiffnessRatio({ratio}, system->GetName()), nullptr);
    ASSERT_NE(m_app->OpenPartPerformance(system), nullptr);
    Settle();
    ASSERT_NE(Frame<CFemDpRatioWindow>(), nullptr);
    ASSERT_EQ(Frame<CFemDpRatioWindow>()->GetCurrent(), ratio);
    ASSERT_EQ(Frame<CFemDpRatioWindow>()->GetTable()->item(0, 0)->text(), QStringLiteral("1.25"));
    ASSERT_NE(Frame<CMirelWindow>(), nullptr);
    ASSERT_NE(Frame<CMirelWindow>()->GetCurrent(), nullptr);
    ASSERT_EQ(Frame<CMirelWindow>()->GetGraph()->GetSeriesCount(), 1);

    calculate({CDlgSetLevelToCalc::kL3, CDlgSetLevelToCalc::kL5});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(system->GetCalculatedLevel(), 5);
    // The program answers: the project and its summary are there, and a script's close runs (below).
    ASSERT_NE(m_app->GetHarloDoc(), nullptr);
    EXPECT_EQ(Project(), project);
    EXPECT_TRUE(summary->GetBar()->Button(SummaryCmd::CalculateEtls)->isEnabled());

    // The stiffness ratio: the one the project holds now, or nothing.
    const CZoFunc* partsNow = system->GetPartsEtl(0);
    const CZoVecFunc* ratioNow = nullptr;
    for (const CMElement* c : partsNow ? partsNow->GetChildren() : std::vector<CMElement*>())
        if (c->GetID() == ElementType::DpRatioFunc)
            ratioNow = dynamic_cast<const CZoVecFunc*>(c);
    if (CFemDpRatioWindow* fem = Frame<CFemDpRatioWindow>()) {
        EXPECT_EQ(fem->GetCurrent(), ratioNow);
        if (ratioNow) {
            ASSERT_NE(fem->GetTable()->item(0, 0), nullptr);
            EXPECT_EQ(fem->GetTable()->item(0, 0)->text(), CNumberText::Significant(ratioNow->DataValue(0, 0), 3));
        } else {
            EXPECT_EQ(fem->GetTable()->rowCount(), 0) << "the window shows the ratio the run replaced";
            EXPECT_EQ(fem->GetGraph()->GetSeriesCount(), 0);
        }
    }

    // The part performance: the SYSTEM's results now, the first of them drawn.
    const CMirelData* root = system->GetMirelData();
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->GetChildCount(), 0);
    if (CMirelWindow* mirel = Frame<CMirelWindow>()) {
        EXPECT_EQ(mirel->GetData(), root);
        const auto* first = dynamic_cast<const CMirelData*>(root->GetChild(0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(mirel->GetCurrent(), first) << "the window shows no curve of the new results";
        auto* tree = qobject_cast<QStandardItemModel*>(mirel->GetTree()->model());
        ASSERT_NE(tree, nullptr);
        QStringList shown, held;
        for (int r = 0; r < tree->rowCount(); ++r)
            shown << tree->item(r)->text();
        for (const CMElement* c : root->GetChildren())
            held << static_cast<const CMirelData*>(c)->GetDisplayName();
        EXPECT_EQ(shown, held);
        ASSERT_EQ(mirel->GetGraph()->GetSeriesCount(), 1);
        const QList<QPointF> points = mirel->GetGraph()->GetSeriesPoints(0);
        ASSERT_EQ(points.size(), first->GetBandCount());
        ASSERT_GT(points.size(), 0);
        for (int b = 0; b < first->GetBandCount(); ++b) {
            const double v = first->GetValue(b);
            EXPECT_DOUBLE_EQ(points[b].y(), v <= -307.0 || v >= 308.0 ? 0.0 : v) << b;
        }
    }
    EXPECT_EQ(ScriptCloseProjectFile(*m_app), QStringLiteral("ran"));
#endif
}

} // namespace
