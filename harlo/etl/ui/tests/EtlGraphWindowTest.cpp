// The ETL graph window as a user sees it (offscreen): table and graph of two models with their
// difference, "Copy Data", "X", a second opening that replaces the curves; and a picture of the
// window on the sample design project after a calculation with the real model program.
#include "etl/ui/CEtlGraphWindow.h"
#include "etl/ui/EtlWindows.h"

#include "etl/CEtlCalcCommand.h"
#include "graph/CGraphChart.h"

#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"
#include "SeaTestPaths.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens the ETL graph window through OpenEtlGraph and checks what its table, chart and clipboard
// text hold. GraphTestDocument owns the project and installs itself as both the current document
// and the user interaction, so code that gets no project as an argument can still reach it. It
// therefore has to exist before a window is opened or a calculation run. The first test builds two
// models in memory and feeds them hand-made curves from Func, while the second reads a project
// from disk, calculates it and passes on the resulting curves.
class GraphTestDocument : public IHarloDocumentContext, public IHarloUserInteraction {
public:
    explicit GraphTestDocument(std::unique_ptr<CHarloProject> project, QString path = QString())
        : m_project(std::move(project))
        , m_path(std::move(path))
    {
        // Both setters return what was installed before; it is kept so that the destructor can put
        // it back and no test leaves a dangling global pointer.
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
    }
    ~GraphTestDocument() override
    {
        // Undone in reverse order of installation. The project is still alive here, since members
        // are destroyed only after this body has run.
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
    }
    CHarloProject* GetProject() const override { return m_project.get(); }
    QString GetPathName() const override { return m_path; }
    void ShowMessage(const QString& text) override { shown << text; }
    // Answers at once, so a question cannot block the offscreen run.
    Answer AskYesNo(const QString&) override { return Answer::No; }

    // Messages in the order they came, kept for the test to compare instead of being displayed.
    QStringList shown;

private:
    std::unique_ptr<CHarloProject> m_project;
    QString m_path;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

// Makes a curve with one point per value, index 0 being the lowest band. The caller owns it and
// passes bare pointers to the window.
std::unique_ptr<CZoFunc> Func(const std::vector<double>& values)
{
    auto f = std::make_unique<CZoFunc>(QStringLiteral("f"), int(values.size()), nullptr, 1);
    for (size_t i = 0; i < values.size(); ++i)
        f->DataValue(int(i)) = values[i];
    return f;
}

} // namespace

TEST(EtlGraphWindowTest, TwoModelsShowTheirDifferenceAndTheWindowIsReused)
{
    auto project = std::make_unique<CHarloProject>(true);
    // Octaves from 63 to 1000 Hz give five bands (63, 125, 250, 500, 1k), so each curve below
    // needs five values.
    project->GetModel(1)->CreateOctaveManager(COctaveManager::kOctave, 63.0, 1000.0);
    project->GetModel(1)->SetName(QStringLiteral("Base model"));
    project->RefreshFreqBands();
    const int mod = project->AddModel(new CHarloModelData(QStringLiteral("Mod"), nullptr, true));
    project->GetModel(mod)->CreateOctaveManager(COctaveManager::kOctave, 63.0, 1000.0);
    // The project moves into the document here; from now on the local pointer is empty, while the
    // model number in mod stays usable.
    GraphTestDocument doc(std::move(project));

    // The difference is second minus first: 32 - 30 = 2 in the 63 Hz band and 55 - 50 = 5 at 1
    // kHz. The zero at index 2 is there for the empty-cell and plotting checks.
    auto a = Func({30, 35, 0, 45, 50});
    auto b = Func({32, 36, 41, 43, 55});
    CZoArray<int> models;
    models.Add(1);
    models.Add(mod);
    // With an empty name list the column heads are the models' own names, as the copied text below
    // shows.
    CEtlGraphWindow* window = OpenEtlGraph(nullptr, models, {a.get(), b.get()}, {}, QStringLiteral("SYSTEM ETL [dB]"),
                                           QStringLiteral("(with flanking)"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window holds copies: the functions may go.
    a.reset();
    b.reset();
    // Refreshing after the curves are freed makes the checks below depend on the window's own
    // data.
    window->Refresh();

    QTableWidget* table = window->GetTable();
    // Frequency, two models and the difference. This is an ASSERT because the next lines
    // dereference header item 3.
    ASSERT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("Diff."));
    // Every column head shows whole: the text and the header's margins on both sides fit.
    const int margin = table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table->horizontalHeader());
    for (int c = 0; c < table->columnCount(); ++c) {
        const QString head = table->horizontalHeaderItem(c)->text();
        EXPECT_GE(table->columnWidth(c), table->horizontalHeader()->fontMetrics().horizontalAdvance(head) + 2 * margin)
            << head.toStdString();
    }
    EXPECT_EQ(table->item(2, 1)->text(), QString()) << "a zero shows as an empty cell";
    // Row 4 is the 1 kHz band. The table shows one decimal, whereas the copied text has plain "2"
    // for a whole number.
    EXPECT_EQ(table->item(4, 3)->text(), QStringLiteral("5.0"));
    // The extra width must go to the chart: the table keeps its fixed width within two pixels once
    // the pending layout events have run.
    window->resize(1200, 700);
    QApplication::processEvents();
    EXPECT_NEAR(table->width(), CEtlGraphWindow::kTableWidth, 2);

    CGraphChart* chart = window->GetChart();
    ASSERT_EQ(chart->GetSeriesCount(), 3);
    EXPECT_EQ(chart->GetPaneCount(), 2);
    EXPECT_EQ(chart->GetSeriesPane(2), 1) << "the difference has an axis of its own below";
    EXPECT_EQ(chart->GetSeriesColor(2), QColor(255, 0, 0));
    EXPECT_EQ(chart->GetValueAxisLabel(1), QStringLiteral("Diff."));
    // All five points are present although the table leaves the 250 Hz cell of this model blank.
    EXPECT_EQ(chart->GetSeriesPoints(0).size(), 5) << "a zero is plotted";
    EXPECT_EQ(chart->GetBandLabels(), QStringList({"63", "125", "250", "500", "1k"}));

    QTest::mouseClick(window->GetCopyButton(), Qt::LeftButton);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("SYSTEM ETL [dB]\n(with flanking)\nFreq.[Hz]\tBase model\tMod\tDiff.\n63\t30\t32\t2\n")));
    // value(0) yields an empty string if no message came, so a missing one fails the comparison
    // instead of crashing.
    EXPECT_EQ(doc.shown.value(0), CEtlGraphWindow::kCopied);

    // Opened again with one curve: the same window, no difference any more.
    auto c = Func({1, 2, 3, 4, 5});
    models.RemoveAll();
    models.Add(mod);
    // The same pointer must come back, and the table and chart pointers fetched earlier are used
    // again below, so the window has to keep these widgets too.
    EXPECT_EQ(OpenEtlGraph(nullptr, models, {c.get()}, {QStringLiteral("Only")}, QStringLiteral("T"), QString()), window);
    EXPECT_EQ(chart->GetSeriesCount(), 1);
    EXPECT_EQ(chart->GetPaneCount(), 1);
    EXPECT_EQ(table->columnCount(), 2);

    QTest::mouseClick(window->GetCloseButton(), Qt::LeftButton);
    QApplication::processEvents();
    QTest::qWait(0);
    // processEvents does not reliably deliver deferred deletes outside a running event loop, so
    // they are sent explicitly. After this the window, table and chart pointers are dangling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetEtlGraphWindow(), nullptr);
}

#ifdef REVO_PROGRAM
TEST(EtlGraphWindowTest, PictureOfTheSampleProjectsEtlCurves)
{
    // Working on copies in a temporary directory keeps the calculation from touching the example
    // files, and a separate settings directory keeps it apart from the user's settings.
    QTemporaryDir dir, settings;
    ASSERT_TRUE(dir.isValid() && settings.isValid());
    CSettingsStore::SetRootPath(settings.path());
    ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
    for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                dir.filePath(QLatin1String(name))));
    const QString path = dir.filePath(QStringLiteral("sample-car.hlo"));
    QString error;
    std::unique_ptr<CHarloProject> project = CHarloDoc::ReadProjectFile(path, &error);
    ASSERT_TRUE(project) << error.toStdString();
    GraphTestDocument doc(std::move(project), path);
    CHarloProject* p = doc.GetProject();

    CEtlCalcRequest request;
    request.kind = kHarloKindAcoustic;
    request.level = 2;
    // Run receives only the request, so the document above must already be installed with its
    // project and path.
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
    ASSERT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();

    const QString name = QStringLiteral("Windscreen");
    CZoArray<int> models;
    QList<const CZoFunc*> funcs;
    // Models are numbered from 1, so a count of 3 means models 1 and 2.
    for (int m = 1; m < p->GetModelCount(); ++m) {
        const CHarloSystem* system = p->GetModel(m)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(name);
        // The false argument selects the curve without flanking, matching the subtitle passed
        // below. The pointers collected here still belong to the project.
        ASSERT_TRUE(system && system->GetSystemEtl(false));
        models.Add(m);
        funcs.append(system->GetSystemEtl(false));
    }
    CEtlGraphWindow* window = OpenEtlGraph(nullptr, models, funcs, {}, QStringLiteral("SYSTEM ETL [dB] - %1").arg(name),
                                           QStringLiteral("(without flanking)"));
    ASSERT_TRUE(window);
    window->resize(1200, 650);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    // One series per model, leaving no room for a difference curve such as the first test gets.
    EXPECT_EQ(window->GetChart()->GetSeriesCount(), p->GetModelCount() - 1);
    EXPECT_FALSE(window->GetChart()->GetBandLabels().isEmpty());
    EXPECT_TRUE(window->GetChart()->IsLegendVisible(0));
    const QImage image = window->grab().toImage();
    // Saved in the build directory rather than the temporary one, so the picture is still there to
    // look at after the test.
    const QString picture = QStringLiteral(SEA_BINARY_DIR) + QStringLiteral("/etl-graph-window.png");
    EXPECT_TRUE(image.save(picture)) << picture.toStdString();
    window->close();
    CSettingsStore::SetRootPath(QString());
}
#endif
