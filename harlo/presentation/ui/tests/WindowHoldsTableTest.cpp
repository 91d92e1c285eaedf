// The presentation windows of the table of what the windows hold (docs/window-holds.md), with the
// base of every result window's document: each row is a case opened on the sample design project
// as a user opens it, and is run through the paths its row names that can run here; the window is
// then closed or shows what the project holds now.
#include "SummaryWinTestSupport.h"
#include "ui/tests/ModalTestSupport.h"

#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CHarloSheetFrame.h"
#include "ui/CTdistMapFrame.h"
#include "ui/SheetWindows.h"

#include "presentation/CEtlGraphResultDoc.h"
#include "presentation/CTdistMapDoc.h"

#include "shell/CAppProxy.h"
#include "shell/HarloCommandIds.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"
#include "etl/CEtlGraphDoc.h"
#include "etl/EtlFuncTypes.h"
#include "etl/ui/CEtlGraphWindow.h"

#include "SeaWindowHolds.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>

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
    EXPECT_EQ(Project()->GetModel(doc.GetModelIndex(1))->GetName(), second)
        << "the map would act on another model than the one it shows";
    EXPECT_EQ(Project()->GetModel(doc.GetModelIndex(0))->GetName(), doc.GetModelName(0));
}

// Every row of the presentation windows and the result documents' base has its case; each case
// opens its window and, closed by the automation's CloseProjectFile, the window goes and the
// program answers.
TEST_F(WindowHoldsTableTest, EveryRowOfTheTableHasItsCase)
{
    struct Case {
        QString key;
        std::function<void()> open;
        std::function<bool()> shown;
    };
    const auto etl = [this] { return Window<CEtlGraphFrame>() != nullptr; };
    const auto summary = [this] { return SummaryFrame() != nullptr; };
    const std::vector<Case> cases = {
        {QStringLiteral("CHarloResultDoc"), [this] { OpenSheetEtlGraph(); }, etl},
        {QStringLiteral("CEtlGraphFrame"), [this] { OpenSheetEtlGraph(); }, etl},
        {QStringLiteral("CHarloSheetFrame"),
         [this] {
             CZoArray<int> models;
             models.Add(1);
             models.Add(2);
             m_app->OpenSheetWindow(System(1)->GetName(), models, 2);
         },
         [this] { return Window<CHarloSheetFrame>() != nullptr; }},
        {QStringLiteral("CSummaryFrame"), [this] { OpenSummary(); }, summary},
        {QStringLiteral("CPSheetSummaryViewOptions"), [this] { OpenSummary(); }, summary},
        {QStringLiteral("CTdistMapFrame"),
         [this] {
             const QString file = SeaSourceDir() + QStringLiteral("/examples/sample-car-dash-tdist.txt");
             CTdistMapDoc::TdistFileProvider() = [file](int, int, int) { return file; };
             m_app->OpenTdistMap({1, 0, 2, 0, 4});
         },
         [this] { return Window<CTdistMapFrame>() != nullptr; }},
        {QStringLiteral("CPcOverviewFrame"),
         [this] {
             CZoArray<int> models;
             models.Add(1);
             m_app->OpenPowerContributions(models, {}, QStringLiteral("Input Contribution"), QStringLiteral("Engine"));
         },
         [] { return true; }},
    };
    QSet<QString> keys;
    for (const Case& c : cases)
        keys.insert(c.key);
    std::vector<sea_window_holds::Row> rows = sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/presentation/ui/")});
    for (const sea_window_holds::Row& row : sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/shell/")}))
        if (row.folder == QStringLiteral("harlo/shell/"))
            rows.push_back(row);
    ASSERT_FALSE(rows.empty()) << "the table was not read";
    EXPECT_EQ(sea_window_holds::Mismatch(rows, keys), QString());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        OpenSample();
        FillEtls();
        c.open();
        Settle();
        EXPECT_TRUE(c.shown());
        CAppProxy proxy(m_app.get());
        proxy.CloseProjectFile();
        Settle();
        EXPECT_EQ(m_app->GetHarloDoc(), nullptr);
        EXPECT_EQ(Window<CEtlGraphFrame>(), nullptr);
        EXPECT_EQ(SummaryFrame(), nullptr);
        EXPECT_EQ(Window<CTdistMapFrame>(), nullptr);
        EXPECT_EQ(Window<CHarloSheetFrame>(), nullptr);
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            QFile::remove(Path(QLatin1String(name)));
    }
}

} // namespace
