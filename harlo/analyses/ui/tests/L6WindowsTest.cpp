// The L6 side as a user meets it on the sample design project (offscreen): the design sheet's
// "Show L6 Results" opens the bar with the parts of the sheet's two models, the display-order
// dialog reorders them, each window opens from the bar (and leaves an image of itself in the
// build folder), "Flat Sample" runs the flat-sample bar on the chosen part, whose "Show IL/Alpha"
// opens the flat-sample IL/Alpha window, a change of part closes the map and parts information
// and repoints the graphs, and the report is written as a workbook and a slide presentation.
#include "analyses/ui/CDlgPartsDispOrder.h"
#include "analyses/ui/CDlgShowL6Results.h"
#include "analyses/ui/CDlgWizL6FlatSample.h"
#include "analyses/ui/CFlatSampleIlAcFrame.h"
#include "analyses/ui/CL6IlAcGraphFrame.h"
#include "analyses/ui/CL6PartsInfoFrame.h"
#include "analyses/ui/CL6PieChart.h"
#include "analyses/ui/CL6ReportOutput.h"

#include "L6WinTestSupport.h"
#include "SeaPptxTables.h"
#include "analyses/ui/CL6ResultDoc.h"
#include "analyses/ui/CL6TDistGraphFrame.h"
#include "analyses/ui/L6Windows.h"
#include "analyses/ui/MirelWindows.h"
#include "analyses/ui/CDlgWizTransferToFem.h"
#include "analyses/FemTransferHooks.h"
#include "analyses/CFemCalc.h"

#include "analyses/CFlatSampleIlAcDoc.h"
#include "analyses/CL6FlatSampleSource.h"
#include "analyses/CL6IlAcGraphDoc.h"
#include "analyses/CL6TDistGraphDoc.h"
#include "analyses/CMakeL6Results.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloRecords.h"
#include "core/tests/ElementTestFixtures.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "element/CZoSubsystemTable.h"
#include "element/CZoUnfixVecFunc.h"
#include "framework/CZoDocTemplate.h"
#include "framework/CZoDocument.h"
#include "framework/ui/CColorButton.h"
#include "framework/ui/CEditListCtrl.h"
#include "gfx/COctaveManager.h"
#include "graph/CGraphBarChart.h"
#include "graph/CGraphChart.h"
#include "presentation/CTdistMapDoc.h"
#include "settings/CSettingsStore.h"
#include "shell/CHarloDocument.h"
#include "ui/CHarloSheetFrame.h"
#include "ui/CHarloSheetView.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"
#include "ui/SheetWindows.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/tests/ModalTestSupport.h"
#include "shell/CHarloCalculation.h"
#include "presentation/CHarloSheetDoc.h"
#include "workbook/CWorkbook.h"
#include "workbook/CWorksheet.h"

#include "SeaTestPaths.h"
#include "SeaWindowCloses.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace l6_win_test;

class L6WindowsTest : public L6WinTest {};

TEST_F(L6WindowsTest, SheetOpensTheBarWithThePartsOfItsModels)
{
    CHarloSheetFrame* sheet = OpenSheetOfBothModels();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->DisabledReason(CHarloSheetFrame::ShowL6Results), QString());
    EXPECT_TRUE(sheet->Button(CHarloSheetFrame::ShowL6Results)->isEnabled());
    sheet->OnCommand(CHarloSheetFrame::ShowL6Results);
    CDlgShowL6Results* bar = GetL6ResultsDialog();
    ASSERT_TRUE(bar);
    // The combo shows the part's row number plus one, not its place in the list.
    QComboBox* parts = bar->GetPartList();
    ASSERT_EQ(parts->count(), 2);
    EXPECT_EQ(parts->itemText(0), "02) Felt");
    EXPECT_EQ(parts->itemText(1), "03) Carpet");
    EXPECT_EQ(bar->GetSelectedPart(), 1);
    Save(bar, "l6-results-bar.png");

    // The bar belongs to the sheet's window, under the sheet's own bar and above its table: a
    // graph it opens comes up over the sheet and the bar alike, covered by neither.
    EXPECT_FALSE(bar->isWindow()) << "a floating tool window stays above the graphs it opens";
    EXPECT_TRUE(sheet->isAncestorOf(bar));
    QWidget* ownBar = sheet->findChild<QWidget*>(QStringLiteral("Bar24159"));
    ASSERT_TRUE(ownBar);
    EXPECT_GE(bar->geometry().top(), ownBar->geometry().bottom());
    EXPECT_LE(bar->geometry().bottom(), sheet->GetView()->geometry().top());
    bar->OnCommand(CDlgShowL6Results::IlAlphaGraph);
    auto* il = Frame<CL6IlAcGraphFrame>();
    ASSERT_TRUE(il);
    QMdiSubWindow* graph = nullptr;
    for (QWidget* w = il; w && !graph; w = w->parentWidget())
        graph = qobject_cast<QMdiSubWindow*>(w);
    ASSERT_TRUE(graph);
    const QList<QMdiSubWindow*> stacked = m_app->GetMainFrame()->GetMdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(stacked.indexOf(graph), stacked.indexOf(sheet)) << "the graph is above the sheet and its bar";

    // Closing the sheet closes the bar.
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetL6ResultsDialog(), nullptr);
}

// The bar opens when one of the two models has TL/IL/absorption results; with neither it stays off.
TEST_F(L6WindowsTest, SheetOpensTheBarWhenOneModelHasResults)
{
    m_system[1]->GetMirelData()->RemoveAll();
    CHarloSheetFrame* sheet = OpenSheetOfBothModels();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->Button(CHarloSheetFrame::ShowL6Results)->isEnabled())
        << sheet->DisabledReason(CHarloSheetFrame::ShowL6Results).toStdString();
    sheet->OnCommand(CHarloSheetFrame::ShowL6Results);
    CDlgShowL6Results* bar = GetL6ResultsDialog();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetPartList()->count(), 2);
    CloseL6ResultsDialog();

    m_system[0]->GetMirelData()->RemoveAll();
    sheet->OnUpdateSheet();
    EXPECT_FALSE(sheet->Button(CHarloSheetFrame::ShowL6Results)->isEnabled());
    EXPECT_EQ(sheet->Button(CHarloSheetFrame::ShowL6Results)->toolTip(),
              QStringLiteral("Neither SYSTEM has TL/IL/absorption results."));
    sheet->close();
}

TEST_F(L6WindowsTest, DisplayOrderDialogStoresOnlyPositiveOrders)
{
    CHarloModelData* model = Project()->GetModel(1);
    model->GetEtlPartsList(0).RemoveAll();
    for (const char* n : {"Felt", "Carpet", "Dash Insulator"}) {
        auto* record = new TAG_ETLPARTS;
        record->strText2 = QLatin1String(n);
        model->GetEtlPartsList(0).Add(record);
    }
    // A count that changed resets every order.
    model->GetEtlPartFlags() = {4, 4};
    CDlgShowL6Results* bar = OpenBar();
    EXPECT_EQ(model->GetEtlPartFlags(), (CZoArray<int>{0, 0, 0}));

    bar->EditDisplayOrder([](QDialog& d) {
        auto& dialog = static_cast<CDlgPartsDispOrder&>(d);
        CPartsListCtrl* list = dialog.GetList();
        EXPECT_EQ(list->GetItemText(0, 0), "Felt");
        list->SetItemText(0, 1, QStringLiteral("-3"));
        list->SetItemText(1, 1, QStringLiteral("1"));
        list->SetItemText(2, 1, QStringLiteral("abc"));
        dialog.accept();
        return true;
    });
    EXPECT_EQ(model->GetEtlPartFlags(), (CZoArray<int>{0, 1, 0}));
    EXPECT_EQ(bar->GetPartList()->itemText(0), "03) Carpet");
    EXPECT_EQ(bar->GetPartList()->itemText(1), "02) Felt");

    // Cancel stores nothing; an unchanged count keeps the orders.
    bar->EditDisplayOrder([](QDialog& d) {
        static_cast<CDlgPartsDispOrder&>(d).GetList()->SetItemText(0, 1, QStringLiteral("7"));
        return false;
    });
    bar->SetModel(0, m_models[0], m_system[0]);
    EXPECT_EQ(model->GetEtlPartFlags(), (CZoArray<int>{0, 1, 0}));
    for (const char* text : {"-3", "abc", "", "0"})
        EXPECT_EQ(CDlgPartsDispOrder::ParseOrder(QLatin1String(text)), 0) << text;
    EXPECT_EQ(CDlgPartsDispOrder::ParseOrder(QStringLiteral("12x")), 12);
}

TEST_F(L6WindowsTest, WindowsOpenFromTheBarAndFollowThePart)
{
    CDlgShowL6Results* bar = OpenBar();
    bar->OnCommand(CDlgShowL6Results::IlAlphaGraph);
    auto* il = Frame<CL6IlAcGraphFrame>();
    ASSERT_TRUE(il);
    EXPECT_EQ(il->GetIlView()->GetTitle(), "IL");
    EXPECT_EQ(il->GetIlView()->GetSubtitle(), "Felt");
    EXPECT_EQ(il->GetAlphaView()->GetValueRange(0), std::make_pair(0.0, 1.0));
    ASSERT_EQ(il->GetIlView()->GetSeriesCount(), 3);
    EXPECT_EQ(il->GetIlView()->GetSeriesName(2), "Diff.");
    EXPECT_EQ(il->GetIlView()->GetSeriesPane(2), 1);
    il->OnCommand(CL6GraphFrame::CopyData);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(m_system[0]->GetName() + "\nFelt\nIL[dB]"));
    EXPECT_EQ(m_ui->messages.value(m_ui->messages.size() - 1), CL6GraphFrame::kCopied);
    Save(il->parentWidget(), "l6-il-alpha-graph.png");

    bar->OnCommand(CDlgShowL6Results::ThicknessGraph);
    auto* tdist = Frame<CL6TDistGraphFrame>();
    ASSERT_TRUE(tdist);
    EXPECT_EQ(tdist->GetStepEdit()->text(), "5.0");
    EXPECT_EQ(tdist->GetBarView()->GetCategories(), (QStringList{"<5.0", "10.0", "15.0"}));
    EXPECT_EQ(tdist->GetBarView()->GetValueAxisTitle(), "Area [%]");
    auto& tdoc = static_cast<CL6TDistGraphDoc&>(tdist->GetGraphDoc());
    tdist->Radio(CL6TDistGraphFrame::Absolute)->click();
    EXPECT_FALSE(tdoc.IsPercentage());
    EXPECT_EQ(tdist->GetBarView()->GetValueAxisTitle(), "Area [m^2]");
    // The pies show percentages only: choosing them turns the percentages on.
    tdist->Radio(CL6TDistGraphFrame::PieChart)->click();
    EXPECT_TRUE(tdoc.IsPercentage());
    EXPECT_FALSE(tdist->Radio(CL6TDistGraphFrame::Percentage)->isEnabled());
    EXPECT_EQ(tdist->GetSplitter()->sizes().value(0), 0);
    EXPECT_GT(tdist->GetSplitter()->sizes().value(1), 0);
    EXPECT_EQ(tdist->GetPieView(0)->GetLabels().value(0), " 15.0mm- 16.7%");
    Save(tdist->parentWidget(), "l6-thickness-pie.png");
    tdist->Radio(CL6TDistGraphFrame::BarGraph)->click();
    EXPECT_GT(tdist->GetSplitter()->sizes().value(0), 0);
    // Steps that are not numbers, or too small, are refused saying so, and the edit shows the
    // step in use again; a good one is the project's.
    for (const char* text : {"abc", "0", "0.01", "0.09"}) {
        m_ui->messages.clear();
        tdist->GetStepEdit()->setText(QLatin1String(text));
        tdist->OnCommand(CL6TDistGraphFrame::UpdateStep);
        EXPECT_DOUBLE_EQ(Project()->GetThicknessStep(), 5.0) << text;
        EXPECT_EQ(m_ui->messages, QStringList{QStringLiteral("The thickness step must be 0.1 mm or more.")}) << text;
        EXPECT_EQ(tdist->GetStepEdit()->text(), QStringLiteral("5.0")) << text;
    }
    m_ui->messages.clear();
    tdist->GetStepEdit()->setText(QStringLiteral("2.5"));
    tdist->OnCommand(CL6TDistGraphFrame::UpdateStep);
    EXPECT_DOUBLE_EQ(Project()->GetThicknessStep(), 2.5);
    EXPECT_TRUE(m_ui->messages.isEmpty());
    EXPECT_EQ(tdist->GetBarView()->GetCategories().size(), 5);
    Save(tdist->parentWidget(), "l6-thickness-graph.png");

    bar->OnCommand(CDlgShowL6Results::PartsInfo);
    auto* info = Frame<CL6PartsInfoFrame>();
    ASSERT_TRUE(info);
    CL6PartsInfoView* left = info->GetView(0);
    EXPECT_EQ(left->GetLabel(1302)->text(), "12");
    EXPECT_EQ(left->GetLabel(1303)->text(), "Felt");
    EXPECT_EQ(left->GetInfoGrid()->item(4, 1)->text(), "Supplier 1");
    ASSERT_EQ(left->GetLayerGrid()->rowCount(), 2);
    EXPECT_EQ(left->GetLayerGrid()->item(0, 1)->text(), "Felt M1");
    // The density reads in fixed notation, its unit beside it.
    EXPECT_EQ(left->GetLayerGrid()->item(0, 3)->text(), "60.0");
    EXPECT_EQ(left->GetLayerGrid()->item(0, 5)->text(), "2.00 - 3.50");
    // The supplier the user types goes to the part's result and marks the project modified.
    left->GetInfoGrid()->item(4, 1)->setText(QStringLiteral("Acme"));
    EXPECT_EQ(static_cast<CMirelData*>(m_system[0]->GetMirelPartFunc("Felt", 6))->m_text, "Acme");
    EXPECT_TRUE(m_app->GetProjectDocument()->IsModified());
    Save(info->parentWidget(), "l6-parts-information.png");

    // Another part: the parts information closes, the graphs follow.
    bar->GetPartList()->setCurrentIndex(1);
    bar->OnSelectPart();
    EXPECT_EQ(Frame<CL6PartsInfoFrame>(), nullptr);
    ASSERT_EQ(Frame<CL6IlAcGraphFrame>(), il);
    EXPECT_EQ(il->GetIlView()->GetSubtitle(), "Carpet");
    EXPECT_EQ(Frame<CL6TDistGraphFrame>()->GetBarView()->GetTitle(), "Carpet");

    // "X" closes a window with its document.
    QPointer<CL6IlAcGraphFrame> closing(il);
    il->OnCommand(CL6GraphFrame::Close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(m_app->GetTemplateDocument(CHarloApp::kL6IlAlphaGraph), nullptr);
}

// The sample's models name no post-processor project, so neither has a thickness file: each
// says so once, and no empty map window opens.
TEST_F(L6WindowsTest, ThicknessMapWithoutFilesSaysWhyOnceAModelAndOpensNoWindow)
{
    CDlgShowL6Results* bar = OpenBar();
    m_ui->messages.clear();
    bar->OnCommand(CDlgShowL6Results::ThicknessMap);
    QStringList expected;
    for (int slot = 0; slot < 2; ++slot)
        expected << CMakeL6Results::kNoQuillProject.arg(Project()->GetModel(m_models[slot])->GetName());
    EXPECT_EQ(m_ui->messages, expected);
    for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
        EXPECT_FALSE(w->windowTitle().startsWith(CTdistMapDoc::kTitle)) << "an empty map opened";
    EXPECT_EQ(m_app->GetTemplateDocument(CHarloApp::kTdistMap), nullptr);
}

TEST_F(L6WindowsTest, FlatSampleButtonRunsTheFlatSampleBarOfTheChosenPart)
{
    CDlgShowL6Results* bar = OpenBar();
    QPushButton* button = bar->Button(CDlgShowL6Results::FlatSample);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->toolTip().isEmpty());
    ASSERT_EQ(bar->GetSelectedPart(), 1); // "Felt"

    // The bar is modal: it is looked at and closed from the event loop it runs.
    bool opened = false;
    CMirelData* holders[2] = {nullptr, nullptr};
    bool enabled[2] = {true, true};
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* shown = bar->findChild<CDlgWizL6FlatSample*>();
        if (!shown || !shown->isVisible() || opened)
            return;
        opened = true;
        poll.stop();
        for (int slot = 0; slot < 2; ++slot) {
            holders[slot] = shown->GetHolder(slot);
            enabled[slot] = shown->Button(CDlgWizL6FlatSample::kFirstModel + slot)->isEnabled();
        }
        Save(shown, "l6-flat-sample-bar.png");
        shown->OnCommand(CDlgWizL6FlatSample::kClose);
    });
    poll.start(10);
    button->click();
    poll.stop();
    ASSERT_TRUE(opened) << "the flat-sample bar did not open";
    // The sample's models name no post-processor project: neither model can have its flat
    // sample made, each says why, and its button stays disabled.
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(holders[slot], nullptr) << slot;
        EXPECT_FALSE(enabled[slot]) << slot;
        const QString model = Project()->GetModel(m_models[slot])->GetName();
        EXPECT_TRUE(m_ui->messages.contains(CMakeL6Results::kNoQuillProject.arg(model))) << model.toStdString();
    }
    EXPECT_EQ(bar->findChild<CDlgWizL6FlatSample*>(), nullptr) << "the bar ends with its Close";
}

TEST_F(L6WindowsTest, ShowIlAlphaOpensTheFlatSampleCasesGraph)
{
    AddFlatSampleCases();
    const int bands = Project()->GetFreqBands()->GetFreqCount();

    CDlgShowL6Results* bar = OpenBar();
    CL6FlatSampleSource source(bar->GetBuilder());
    CDlgWizL6FlatSample wizard(source, bar->GetSelectedPart());
    QPushButton* show = wizard.Button(CDlgWizL6FlatSample::kShow);
    ASSERT_TRUE(show->isEnabled()) << show->toolTip().toStdString();
    show->click();
    auto* frame = Frame<CFlatSampleIlAcFrame>();
    ASSERT_TRUE(frame) << "no flat-sample IL/Alpha window";
    EXPECT_EQ(frame->parentWidget()->windowTitle(), "Flat Sample Specifications");
    QComboBox* cases = frame->GetCaseList();
    ASSERT_EQ(cases->count(), 2);
    EXPECT_EQ(cases->currentText(), "FS01");

    // Each model's curve is its case's IL (left) and Alpha (right); the difference below.
    CGraphChart* il = frame->GetIlView();
    EXPECT_EQ(il->GetTitle(), "IL");
    EXPECT_EQ(il->GetSubtitle(), "Felt");
    ASSERT_EQ(il->GetSeriesCount(), 3);
    ASSERT_EQ(il->GetSeriesPoints(0).size(), bands);
    EXPECT_DOUBLE_EQ(il->GetSeriesPoints(0).front().y(), 10.0);
    EXPECT_DOUBLE_EQ(il->GetSeriesPoints(1).back().y(), 14.0 + 1.5 * (bands - 1));
    EXPECT_DOUBLE_EQ(il->GetSeriesPoints(2).front().y(), 4.0);
    EXPECT_DOUBLE_EQ(frame->GetAlphaView()->GetSeriesPoints(0).front().y(), 0.05);
    EXPECT_EQ(frame->GetAlphaView()->GetValueRange(0), std::make_pair(0.0, 1.0));
    Save(frame->parentWidget(), "flat-sample-il-alpha.png");

    // FS02, which the second model lacks: its curve is zeros.
    cases->setCurrentIndex(1);
    frame->OnSelectCase(1);
    auto& doc = static_cast<CFlatSampleIlAcDoc&>(frame->GetGraphDoc());
    EXPECT_EQ(doc.GetCaseName(), "FS02");
    EXPECT_DOUBLE_EQ(il->GetSeriesPoints(0).front().y(), 20.0);
    EXPECT_EQ(doc.GetIl(1), QList<double>(bands, 0.0));
    frame->OnCommand(CL6GraphFrame::CopyDataSilent);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(m_system[0]->GetName() + "\nFelt\nFlat Sample\tFS02\n"));

    // One window at most: showing again reuses it, back on the first case.
    CDlgWizL6FlatSample again(source, bar->GetSelectedPart());
    again.OnCommand(CDlgWizL6FlatSample::kShow);
    EXPECT_EQ(Frame<CFlatSampleIlAcFrame>(), frame);
    EXPECT_EQ(cases->currentText(), "FS01");
    EXPECT_EQ(doc.GetCaseName(), "FS01");
}

TEST_F(L6WindowsTest, ReportIsWrittenAsWorkbookAndSlides)
{
    AddFlatSampleCases();
    // The second model's FS01 has no value in its second band (125 Hz).
    auto* felt = static_cast<CMirelData*>(m_system[1]->GetMirelPartFunc(QStringLiteral("Felt"), 6));
    ASSERT_TRUE(felt && felt->GetFlatSample() && felt->GetFlatSample()->GetCase(0));
    felt->GetFlatSample()->GetCase(0)->il[1] = -307.0;
    felt->GetFlatSample()->GetCase(0)->alpha[1] = -307.0;
    CDlgShowL6Results* bar = OpenBar();
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    CL6ReportOutput report(*bar);
    ASSERT_TRUE(report.OutputReport()) << m_ui->messages.join('\n').toStdString();
    const QString work = m_dir.filePath(QStringLiteral("Work"));
    EXPECT_EQ(report.GetWorkbookPath(), work + "/HLO_Output(Felt).xlsx");
    EXPECT_EQ(report.GetPresentationPath(), work + "/HLO_Output(Felt).pptx");
    EXPECT_TRUE(QFile::exists(report.GetPresentationPath()));
    EXPECT_EQ(m_ui->messages.last(), CL6ReportOutput::kDone.arg(report.GetPresentationPath()));
    // Title, and an image and a table for each of the three windows and each of the two
    // flat-sample cases; the sample's models have no thickness files, so no map.
    EXPECT_EQ(report.GetPresentation().GetSlides().size(), 11u);
    // Read back from the file: every table within its slide, the IL/Alpha table down to the
    // project's last band.
    const SeaPptx::Deck deck = SeaPptx::ReadDeck(report.GetPresentationPath());
    ASSERT_GT(deck.height, 0);
    const COctaveManager* bands = Project()->GetFreqBands();
    const std::string lastBand = QString::asprintf("%g", bands->GetFreq(bands->GetFreqCount() - 1)).toStdString();
    bool lastBandShown = false;
    for (const SeaPptx::Table& t : deck.tables) {
        EXPECT_LE(t.top + t.height, deck.height)
            << "slide " << t.slide << " \"" << t.title << "\" runs " << (t.top + t.height - deck.height) << " EMU off";
        if (t.title.rfind("IL/Alpha Graph", 0) == 0)
            for (const auto& row : t.rows)
                lastBandShown = lastBandShown || (!row.empty() && row[0] == lastBand);
    }
    EXPECT_TRUE(lastBandShown) << lastBand;
    // FS01's band without a value: its cells and its differences are empty, IL and Alpha alike.
    const std::string secondBand = QString::asprintf("%g", bands->GetFreq(1)).toStdString();
    int rowsWithoutValue = 0;
    for (const SeaPptx::Table& t : deck.tables) {
        if (t.title.rfind("Flat Sample FS01", 0) != 0) // a long table goes over slides "(1/2)", "(2/2)"
            continue;
        for (const auto& row : t.rows)
            if (row.size() >= 9 && row[0] == secondBand) {
                ++rowsWithoutValue;
                EXPECT_EQ(row[1], "11");
                EXPECT_EQ(row[2] + row[3] + row[7] + row[8], "") << "FS01 at " << secondBand;
            }
    }
    EXPECT_EQ(rowsWithoutValue, 1);
    // The windows it read are closed again.
    for (int id : {CHarloApp::kL6IlAlphaGraph, CHarloApp::kTdistMap, CHarloApp::kFlatSampleIlAlphaGraph})
        EXPECT_EQ(m_app->GetTemplateDocument(id), nullptr) << id;

    auto book = CWorkbook::Open(report.GetWorkbookPath());
    const int sheet = book->FindSheet(QStringLiteral("Report"));
    ASSERT_GE(sheet, 0);
    const CWorksheet* s = book->GetSheet(sheet);
    EXPECT_TRUE(s->GetText(11, 5).startsWith("#"));
    EXPECT_EQ(s->GetText(11, 22), m_system[0]->GetName());
    EXPECT_EQ(s->GetText(13, 22), "Thickness Area[%]");
    EXPECT_EQ(s->GetText(13, 29), "IL[dB]");
    EXPECT_EQ(s->GetText(13, 39), "[Part Info.]");
    // The flat-sample cases side by side, ten columns apart, each with its layers and values.
    for (const auto& [column, name] : {std::pair{46, "FS01"}, {56, "FS02"}}) {
        EXPECT_EQ(s->GetText(11, column), m_system[0]->GetName());
        EXPECT_EQ(s->GetText(12, column), "Felt");
        EXPECT_EQ(s->GetText(13, column), "Flat Sample");
        EXPECT_EQ(s->GetText(13, column + 1), name);
        EXPECT_EQ(s->GetText(15, column + 1), "Felt M1");
        EXPECT_EQ(s->GetText(17, column), "IL[dB]");
    }
    EXPECT_EQ(s->GetText(19, 46 + 1), "10") << "FS01's first IL value of the first model";
    EXPECT_EQ(s->GetText(19, 46 + 2), "14");
    EXPECT_EQ(s->GetText(20, 46 + 1), "11");
    for (int column : {46 + 2, 46 + 3, 51 + 2, 51 + 3})
        EXPECT_EQ(s->GetText(20, column), QString()) << "FS01 at 125 Hz, column " << column;
    EXPECT_EQ(s->GetText(19, 56 + 2), QString()) << "the second model has no FS02";

    // "No": the workbook only.
    m_ui->answer = IHarloUserInteraction::Answer::No;
    CL6ReportOutput only(*bar);
    ASSERT_TRUE(only.OutputReport());
    EXPECT_TRUE(only.GetPresentationPath().isEmpty());
    EXPECT_EQ(m_ui->messages.last(), CL6ReportOutput::kDone.arg(only.GetWorkbookPath()));

    // "Cancel": nothing is written, and that is no failure.
    ASSERT_TRUE(QFile::remove(only.GetWorkbookPath()));
    m_ui->answer = IHarloUserInteraction::Answer::Cancel;
    m_ui->messages.clear();
    CL6ReportOutput none(*bar);
    EXPECT_TRUE(none.OutputReport());
    EXPECT_EQ(m_ui->messages, QStringList{CL6ReportOutput::kAsk});
    EXPECT_FALSE(QFile::exists(only.GetWorkbookPath()));
    EXPECT_TRUE(none.GetWorkbookPath().isEmpty());
}

} // namespace

// Every window of the L6 bar, each closed by its bar's "X" and by its title bar's close, goes
// and leaves the program with its project, the bar, and a window that opens again; the bar
// itself goes by its "X" and by Escape and opens again.
TEST_F(L6WindowsTest, EveryCloseOfAWindowLeavesTheProgramRunningAndTheWindowGone)
{
    AddFlatSampleCases();
    CDlgShowL6Results* bar = OpenBar();
    CL6FlatSampleSource source(bar->GetBuilder());
    // A stiffness ratio of the first model, as the FEM transfer bar makes it.
    CZoSubsystemTable panels;
    panels.Add(QStringLiteral("Roof"));
    auto* ratio = new CZoUnfixVecFunc(QStringLiteral("Dp Ratio"), panels, 2, Project()->GetModel(m_models[0]), 38);
    ratio->SetDataIndices({100.0, 125.0});
    // Whether the window has a bar with an "X" of its own.
    const struct {
        const char* name;
        std::function<void()> open;
        bool hasX = true;
    } windows[] = {
        {"IL/Alpha graph", [&] { GetL6ResultsDialog()->OnCommand(CDlgShowL6Results::IlAlphaGraph); }},
        {"thickness graph", [&] { GetL6ResultsDialog()->OnCommand(CDlgShowL6Results::ThicknessGraph); }},
        {"parts information", [&] { GetL6ResultsDialog()->OnCommand(CDlgShowL6Results::PartsInfo); }},
        {"flat-sample IL/Alpha",
         [&] {
             CDlgWizL6FlatSample wizard(source, GetL6ResultsDialog()->GetSelectedPart());
             wizard.OnCommand(CDlgWizL6FlatSample::kShow);
         }},
        {"TL/IL results", [&] { m_app->OpenPartPerformance(m_system[0]); }, false},
        {"flat-sample specifications",
         [&] { m_app->OpenFlatSample(m_system[0]->GetMirelPartFunc(QStringLiteral("Felt"), 6), m_models[0]); }},
        {"stiffness ratios", [&] { m_app->OpenStiffnessRatio({ratio, nullptr}, QStringLiteral("Dp Ratio")); }},
    };
    const auto barClose = [](QMdiSubWindow* frame) {
        QPushButton* button = nullptr;
        for (QPushButton* b : frame->findChildren<QPushButton*>())
            if (!button && b->text() == QStringLiteral("X") && b->isVisible())
                button = b;
        ASSERT_NE(button, nullptr) << "no \"X\"";
        ASSERT_TRUE(button->isEnabled());
        button->click();
    };
    const auto titleClose = SeaWindowCloses::PressTitleClose;
    const struct {
        const char* name;
        std::function<void(QMdiSubWindow*)> press;
    } closes[] = {{"the bar's \"X\"", barClose}, {"the title bar's close", titleClose}};
    QMdiArea* area = m_app->GetMainFrame()->GetMdiArea();
    const auto openNew = [area](const std::function<void()>& open) { return SeaWindowCloses::OpenedWindow(area, open); };
    const auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    for (const auto& w : windows) {
        for (const auto& c : closes) {
            if (!w.hasX && &c == &closes[0])
                continue;
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            QMdiSubWindow* frame = openNew(w.open);
            ASSERT_NE(frame, nullptr);
            QPointer<QMdiSubWindow> alive(frame);
            c.press(frame);
            settle();
            EXPECT_TRUE(alive.isNull()) << frame->windowTitle().toStdString() << " is still there";
            ASSERT_TRUE(m_app->GetMainFrame()->isVisible()) << "the program's window closed";
            ASSERT_NE(m_app->GetHarloDoc(), nullptr);
            ASSERT_NE(m_app->GetHarloDoc()->GetProject(), nullptr);
            ASSERT_NE(GetL6ResultsDialog(), nullptr) << "the bar went with its window";
            QMdiSubWindow* again = openNew(w.open);
            EXPECT_NE(again, nullptr) << "it does not open again";
            if (again)
                again->close();
            settle();
        }
    }

    // The bar itself: its "X" and Escape; each time it opens again with its parts.
    const struct {
        const char* name;
        std::function<void(CDlgShowL6Results*)> press;
    } barCloses[] = {
        {"the bar's \"X\"", [](CDlgShowL6Results* b) { b->Button(CDlgShowL6Results::Close)->click(); }},
        {"Escape",
         [](CDlgShowL6Results* b) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(b, &escape);
         }},
    };
    for (const auto& c : barCloses) {
        SCOPED_TRACE(c.name);
        bar = GetL6ResultsDialog() ? GetL6ResultsDialog() : OpenBar();
        bar->OnCommand(CDlgShowL6Results::IlAlphaGraph);
        QPointer<CDlgShowL6Results> alive(bar);
        c.press(bar);
        settle();
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(GetL6ResultsDialog(), nullptr);
        ASSERT_NE(m_app->GetHarloDoc(), nullptr);
        // A graph the bar opened outlives it, and the bar opens again to drive it.
        bar = OpenBar();
        EXPECT_EQ(bar->GetPartList()->count(), 2);
        bar->GetPartList()->setCurrentIndex(1);
        bar->OnSelectPart();
        if (auto* il = Frame<CL6IlAcGraphFrame>())
            EXPECT_EQ(il->GetIlView()->GetSubtitle(), "Carpet");
    }

    // The flat-sample bar, modal, closed by its Close and by its title bar's close.
    const struct {
        const char* name;
        std::function<void(CDlgWizL6FlatSample*)> press;
    } wizardCloses[] = {
        {"Close", [](CDlgWizL6FlatSample* b) { b->Button(CDlgWizL6FlatSample::kClose)->click(); }},
        {"the title bar's close", [](CDlgWizL6FlatSample* b) { SeaWindowCloses::PressWindowClose(b); }},
    };
    for (const auto& c : wizardCloses) {
        SCOPED_TRACE(std::string("flat-sample bar, ") + c.name);
        bar = GetL6ResultsDialog();
        ASSERT_TRUE(bar);
        bool pressed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* shown = bar->findChild<CDlgWizL6FlatSample*>();
            if (!shown || !shown->isVisible() || !shown->windowHandle() || pressed)
                return;
            pressed = true;
            poll.stop();
            c.press(shown);
        });
        poll.start(10);
        bar->Button(CDlgShowL6Results::FlatSample)->click();
        poll.stop();
        ASSERT_TRUE(pressed) << "the flat-sample bar did not open";
        settle();
        EXPECT_EQ(bar->findChild<CDlgWizL6FlatSample*>(), nullptr);
        EXPECT_EQ(GetL6ResultsDialog(), bar);
        ASSERT_NE(m_app->GetHarloDoc(), nullptr);
    }

    // The FEM transfer bar of the structural sheet: its Close and its title bar's close.
    const struct {
        const char* name;
        std::function<void(CDlgWizTransferToFem*)> press;
    } femCloses[] = {
        {"Close", [](CDlgWizTransferToFem* b) { b->Button(CDlgWizTransferToFem::kClose)->click(); }},
        {"the title bar's close", [](CDlgWizTransferToFem* b) {
             SeaWindowCloses::PressWindowClose(b);
         }},
    };
    ASSERT_TRUE(FemTransferHooks().openBar);
    // The panels' plate data come from the model program, which is not running here.
    CDlgWizTransferToFem::SetCalcMaker([this] {
        auto calc = std::make_unique<CFemCalc>(Project());
        calc->SetDensityReader([](CHarloModelData&, const QString&, double*, double*) { return false; });
        return calc;
    });
    CZoArray<int> models;
    models.Add(m_models[0]);
    for (const auto& c : femCloses) {
        SCOPED_TRACE(std::string("FEM transfer bar, ") + c.name);
        FemTransferHooks().openBar(models, CZoArray<int>(), m_system[0]->GetName(), m_app->GetMainFrame());
        QPointer<CDlgWizTransferToFem> fem(CDlgWizTransferToFem::Current());
        ASSERT_FALSE(fem.isNull());
        c.press(fem);
        settle();
        EXPECT_TRUE(fem.isNull()) << "the bar is still there";
        EXPECT_EQ(CDlgWizTransferToFem::Current(), nullptr);
        ASSERT_NE(m_app->GetHarloDoc(), nullptr);
    }
    CDlgWizTransferToFem::SetCalcMaker(nullptr);
}

// Delete SYSTEM in the project window takes the L6 windows and bar of that SYSTEM with it; until
// they close (the dialog still runs) their copy reads no freed SYSTEM, and the sheet of the
// SYSTEM, which none of its models has now, closes too.
TEST_F(L6WindowsTest, DeleteSystemClosesItsL6WindowsAndTheSheetOffersNothingOfIt)
{
    QPointer<CHarloSheetFrame> sheet = OpenSheetOfBothModels();
    ASSERT_TRUE(sheet);
    sheet->OnCommand(CHarloSheetFrame::ShowL6Results);
    CDlgShowL6Results* bar = GetL6ResultsDialog();
    ASSERT_TRUE(bar);
    bar->OnCommand(CDlgShowL6Results::IlAlphaGraph);
    QPointer<CL6IlAcGraphFrame> il = Frame<CL6IlAcGraphFrame>();
    ASSERT_TRUE(il);
    const QString name = m_system[0]->GetName();
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    bool deleted = false;
    OnModal<CDlgDefSystemComponentsWnd>([&](CDlgDefSystemComponentsWnd* def) {
        QTableWidget* list = def->List();
        for (int r = 0; r < list->rowCount(); ++r)
            for (int c = 0; c < list->columnCount(); ++c)
                if (list->item(r, c) && list->item(r, c)->text() == name)
                    list->selectRow(r);
        ButtonOf(def, 1021)->click();
        deleted = m_system[0] == nullptr || Project()->GetModel(1)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(name)
                                                == nullptr;
        if (il)
            il->OnCommand(CL6GraphFrame::CopyDataSilent);
        def->accept();
    });
    m_app->GetHarloDoc()->DefineSystem(1, kHarloKindAcoustic);
    ASSERT_TRUE(deleted) << "the SYSTEM was not deleted";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(il) << "the IL/Alpha graph of the deleted SYSTEM is still open";
    EXPECT_EQ(GetL6ResultsDialog(), nullptr);
    EXPECT_TRUE(sheet.isNull()) << "the sheet of a SYSTEM none of its models has is still open";
    for (int id : {CHarloSheetFrame::ShowL6Results, CHarloSheetFrame::L5DetailFirst, CHarloSheetFrame::L5DetailSecond})
        if (sheet)
            EXPECT_FALSE(sheet->Button(id)->isEnabled()) << id;
}

// Set As Default Model moves models under open windows: the sheet and the L6 graph stay on the
// models they showed, their names over their own curves.
TEST_F(L6WindowsTest, SetAsDefaultModelLeavesTheSheetAndTheGraphOnTheirModels)
{
    CHarloSheetFrame* sheet = OpenSheetOfBothModels();
    ASSERT_TRUE(sheet);
    sheet->OnCommand(CHarloSheetFrame::ShowL6Results);
    ASSERT_TRUE(GetL6ResultsDialog());
    GetL6ResultsDialog()->OnCommand(CDlgShowL6Results::IlAlphaGraph);
    CL6IlAcGraphFrame* il = Frame<CL6IlAcGraphFrame>();
    ASSERT_TRUE(il);
    const QString first = Project()->GetModel(m_models[0])->GetName();
    const QString second = Project()->GetModel(m_models[1])->GetName();
    ASSERT_EQ(il->GetGraphDoc().GetCurveNames(), (QStringList{first, second}));
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    m_app->GetHarloDoc()->SwitchToDefaultModel(m_models[1]);
    ASSERT_EQ(Project()->GetModel(1)->GetName(), second) << "the models did not swap";
    const CHarloSheetDoc& doc = sheet->GetSheetDoc();
    ASSERT_TRUE(doc.GetModel(0) && doc.GetModel(1));
    EXPECT_EQ(doc.GetModel(0)->GetName(), first);
    EXPECT_EQ(doc.GetModel(1)->GetName(), second);
    EXPECT_EQ(il->GetGraphDoc().GetCurveNames(), (QStringList{first, second}));
    EXPECT_TRUE(il->GetGraphDoc().GetModel(0) == Project()->GetModel(m_models[1]));
}

// A calculation leaves the open sheet's commands on, whoever ran it (the menu or a script).
TEST_F(L6WindowsTest, TheSheetLeavesItsBusyStateAfterACalculation)
{
    CHarloSheetFrame* sheet = OpenSheetOfBothModels();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->Button(CHarloSheetFrame::CopyTable)->isEnabled());
    for (int m = 0; m < Project()->GetModelCount(); ++m)
        Project()->GetModel(m)->SetCalcCheck(false);
    CHarloCalculation::Run(*m_app, kHarloKindAcoustic, nullptr);
    EXPECT_TRUE(sheet->Button(CHarloSheetFrame::CopyTable)->isEnabled())
        << sheet->DisabledReason(CHarloSheetFrame::CopyTable).toStdString();
}

// Results cleared under an open IL/Alpha graph (a change of the target cavity): on the refresh the
// model without results draws no curve and no difference, never a line at 0 dB.
TEST_F(L6WindowsTest, TheIlAlphaGraphDrawsNoCurveForResultsThatWereCleared)
{
    OpenBar()->OnCommand(CDlgShowL6Results::IlAlphaGraph);
    CL6IlAcGraphFrame* il = Frame<CL6IlAcGraphFrame>();
    ASSERT_TRUE(il);
    auto* chart = il->findChild<CGraphChart*>(QStringLiteral("CL6IlGraphView"));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->GetSeriesCount(), 3);
    ASSERT_FALSE(chart->GetSeriesPoints(1).isEmpty());
    m_system[1]->GetMirelData()->RemoveAll();
    m_app->UpdateAllDocuments();
    ASSERT_EQ(chart->GetSeriesCount(), 3);
    EXPECT_FALSE(chart->GetSeriesPoints(0).isEmpty()) << "the model that keeps its results keeps its curve";
    EXPECT_EQ(chart->GetSeriesPoints(1), QList<QPointF>()) << "the cleared model draws a line";
    EXPECT_EQ(chart->GetSeriesPoints(2), QList<QPointF>()) << "the difference is drawn against no data";
}
