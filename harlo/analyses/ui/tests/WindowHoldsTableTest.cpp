// The analyses windows of the table of what the windows hold (docs/window-holds.md) on the sample
// design project: each row of harlo/analyses/ui has its case, and the flat-sample window holds its
// model where Set As Default moves it and is closed by Delete Models.
#include "analyses/ui/CFlatSampleWindow.h"
#include "analyses/ui/MirelWindows.h"

#include "core/CFlatSampleData.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/HarloIds.h"
#include "core/tests/ElementTestFixtures.h"
#include "framework/CZoDocument.h"
#include "settings/CSettingsStore.h"
#include "shell/CHarloDocument.h"
#include "shell/CHarloResultDoc.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include "SeaTestPaths.h"
#include "SeaWindowHolds.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WindowHoldsTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        m_app = std::make_unique<CHarloWinApp>();
        RegisterMirelWindows(*m_app);
        ASSERT_TRUE(m_app->CreateMainFrame());
        m_ui = std::make_unique<RecordingUi>();
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        CZoDocument::SetSaveQuestion([](CZoDocument&) { return CZoDocument::kSaveNo; });
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))));
        ASSERT_NE(m_app->OpenDocumentFile(m_dir.filePath(QStringLiteral("sample-car.hlo"))), nullptr);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_app.reset();
        m_ui.reset();
        CZoDocument::SetSaveQuestion({});
        CSettingsStore::SetRootPath(QString());
    }
    CHarloProject* Project() { return m_app->GetHarloDoc()->GetProject(); }
    /// A part result of the first acoustic SYSTEM of the model, with a flat sample.
    CMirelData* FlatSampleOf(int model)
    {
        CHarloSystem* system = Project()->GetModel(model)->GetSystemGroup(kHarloKindAcoustic)->GetSystem(0);
        auto* part = new CMirelData(QStringLiteral("[12]Felt"), 10, system->GetOrAddMirelData());
        auto flat = std::make_unique<CFlatSampleData>();
        CFlatSampleData::CLayer layer;
        layer.partNo = QStringLiteral("12");
        layer.materialNo = QStringLiteral("M1");
        layer.thickness = 2.0;
        flat->AddLayer(layer);
        part->SetFlatSample(std::move(flat));
        return part;
    }
    CFlatSampleWindow* FlatSampleWindow() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* view = w->findChild<CFlatSampleWindow*>())
                return view;
        return nullptr;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHarloWinApp> m_app;
    std::unique_ptr<RecordingUi> m_ui;
};

// Each row of the analyses windows is a case of this folder's window tests (L6WindowsTest,
// FlatSampleWindowTest, FemDpRatioWindowTest, MirelWindowTest, FemTransferBarTest, FlatSampleBarTest).
TEST_F(WindowHoldsTableTest, EveryRowOfTheTableHasItsCase)
{
    const QSet<QString> keys = {
        QStringLiteral("CL6GraphFrame"),      QStringLiteral("CDlgShowL6Results"),    QStringLiteral("CFemDpRatioWindow"),
        QStringLiteral("CFlatSampleWindow"),  QStringLiteral("CMirelWindow"),         QStringLiteral("CDlgWizL6FlatSample"),
        QStringLiteral("CDlgWizTransferToFem"), QStringLiteral("CDlgPlateDensity"),
    };
    const auto rows = sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/analyses/ui/")});
    ASSERT_FALSE(rows.empty()) << "the table was not read";
    EXPECT_EQ(sea_window_holds::Mismatch(rows, keys), QString());
}

// Set As Default swaps the models under an open flat-sample window: the model it holds is still
// the one it was opened on; Delete Models closes it.
TEST_F(WindowHoldsTableTest, TheFlatSampleWindowHoldsItsModelWhereSetAsDefaultMovesIt)
{
    CMirelData* part = FlatSampleOf(2);
    CHarloModelData* model = Project()->GetModel(2);
    CHarloResultDoc* doc = m_app->OpenFlatSample(part, 2);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(FlatSampleWindow(), nullptr);
    m_app->GetHarloDoc()->SwitchToDefaultModel(2);
    ASSERT_EQ(Project()->GetModel(1), model) << "the models did not swap";
    ASSERT_NE(FlatSampleWindow(), nullptr);
    const CZoArray<int>& held = doc->GetRouteData().models;
    ASSERT_EQ(held.GetSize(), 1) << "the window keeps its model as a plain number";
    EXPECT_EQ(Project()->GetModel(held[0]), model) << "the window's model is another one now";

    // Delete Models: a model deleted, then what the dialog's Delete does after.
    QApplication::processEvents();
    Project()->DeleteModel(2);
    m_app->CloseResultWindows();
    m_app->UpdateAllDocuments();
    QApplication::processEvents();
    EXPECT_EQ(FlatSampleWindow(), nullptr);
    EXPECT_NE(m_app->GetHarloDoc(), nullptr);
}

} // namespace
