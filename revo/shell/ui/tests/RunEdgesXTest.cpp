// The edges of the two runs that work on a worker thread while their own window stays live: the
// Solve's set-up, before its worker starts, and the trim optimisation's end, as its worker
// returns. The user acts there through the X server (SeaXInput.h). In the set-up his input is
// read at once and dropped (or his Cancel taken), never kept to act once the work is over; a
// Cancel read as the optimisation's worker returns still takes back all the run did.
#include "RevoRunSupport.h"
#include "ResultViewsSupport.h"

#include "ui/CDlgSolveWnd.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "modify/CTrimOptWorker.h"
#include "modify/RevoModifyStringIds.h"
#include "shell/CMainFrameProgress.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/RevoAppStringIds.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEARegOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "framework/CZoModalLoop.h"
#include "modeldb/CModelData.h"
#include "settings/CSettingsStore.h"

#include "ModelGenerator.h"
#include "SeaXInput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace revo_win_test;

namespace {

/// The pump of the run the program is in, as its own loop pumps.
void RunPump()
{
    CZoModalLoop::Pump(CZoModalLoop::RunningWindow());
}

// --- the Solve's set-up -------------------------------------------------------------------------------

/// A generated grid model of 1,568 subsystems, a new document on it and an input set with a source
/// on every 25th subsystem.
class SolveSetUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sea_x_input::Available());
        const QString file = m_env.Path(QStringLiteral("grid.xml"));
        CModelData model;
        ASSERT_GE(ModelGenerator::BuildGridModel(model, 1500), 1500);
        ASSERT_TRUE(model.ExportFor206(file, QStringLiteral("test"), true));
        QString error;
        ASSERT_TRUE(ModelGenerator::WriteAseaText(model, m_env.Path(QStringLiteral("grid.dat")), QStringLiteral("test"),
                                                  QStringLiteral("01/01/2024 00:00"), &error))
            << qPrintable(error);
        m_app = StartProgram();
        ASSERT_NE(m_app, nullptr);
        m_frame = m_app->GetMainFrame();
        m_doc = m_app->OpenDocumentFile(QString());
        ASSERT_NE(m_doc, nullptr);
        m_base = m_doc->GetProject().CreateBaseModelProject(file, 1, 0, 1);
        ASSERT_NE(m_base, nullptr);
        m_doc->AddToProjectWindow(m_base);
        CASEAModelData* data = m_base->GetASEAData();
        int domain = -1;
        double low = 0, high = 0;
        m_base->GetFreqInfo(domain, low, high);
        auto* load = new CHSEAGeneralData(QStringLiteral("Load"), nullptr, 60, domain, low, high);
        load->SetKind(CHSEAGeneralData::kInputPowers);
        for (int i = 0; i < data->GetSubsystemCount(); i += 25)
            ASSERT_NE(load->CreateInputPowerFunc(data->GetSubsystem(i), CHSEAGeneralData::kInputPower), nullptr);
        m_base->AddChild(load);
        m_frame->GetProjectWindow()->SetActiveTab(0);
    }
    void TearDown() override
    {
        if (CDlgSolveWnd* solve = GetSolveDialog())
            solve->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// Solve > Solve... on the base model's analytical data with only "Load" checked.
    CDlgSolveWnd* OpenSolve()
    {
        m_frame->UpdateCommandUi();
        QAction* solve = m_frame->FindAction(RevoCmd::Solve);
        if (!solve || !solve->isEnabled())
            return nullptr;
        solve->trigger();
        CDlgSolveWnd* window = GetSolveDialog();
        if (!window)
            return nullptr;
        for (int i = 0; i < window->GetDataSetList()->count(); ++i) {
            QListWidgetItem* item = window->GetDataSetList()->item(i);
            item->setCheckState(item->text().startsWith(QLatin1String("Load")) ? Qt::Checked : Qt::Unchecked);
        }
        window->GetModelDataChoice()->button(CDlgSolve::kAnalyticalData)->click();
        return window;
    }

    WinTestEnvironment m_env;
    std::unique_ptr<CRevoWinApp> m_app;
    CMainFrame* m_frame = nullptr;
    CRevoDoc* m_doc = nullptr;
    CHSEAProject* m_base = nullptr;
};

TEST_F(SolveSetUpTest, InputDuringTheSetUpIsReadThenAndOnlyCancelActs)
{
    struct Way {
        const char* name;
        bool cancel; ///< the Solve window's Cancel, else a click on the main window and Ctrl+O
    };
    for (const Way way : {Way{"main window and Ctrl+O", false}, Way{"Cancel", true}}) {
        SCOPED_TRACE(way.name);
        const QByteArray before = SavedData(*m_doc);
        const int children = m_base->GetChildCount();
        QPointer<CDlgSolveWnd> solve = OpenSolve();
        ASSERT_NE(solve, nullptr);
        const CMainFrameProgress& progress = m_app->GetProgress();

        bool read = false, belowEnd = false;
        FirstStepWatch watch(
            [&] {
                return solve && solve->IsSolving() && progress.IsProgressShown()
                       && progress.GetStatusText().startsWith(QLatin1String("Preparing the solve"));
            },
            [&] {
                belowEnd = progress.GetPosition() < progress.GetRangeHigh();
                if (way.cancel) {
                    sea_x_input::Click(solve->GetButton(QDialogButtonBox::Cancel));
                } else {
                    sea_x_input::Click(m_frame->GetMdiArea());
                    sea_x_input::Activate(m_frame);
                    sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_O));
                }
                read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), RunPump);
            });
        m_env.messages.clear();
        QStringList later;
        {
            ModalAnswers answers([](QDialog* dialog) { dialog->reject(); });
            solve->GetButton(QDialogButtonBox::Ok)->click(); // returns when the solve ended
            QCoreApplication::processEvents();
            later = answers.seen;
        }
        ASSERT_TRUE(watch.Fired()) << "the set-up let no event run";
        EXPECT_TRUE(read) << "the input was not read during the set-up";
        EXPECT_TRUE(belowEnd);
        EXPECT_EQ(later, QStringList()) << "kept input opened a dialog";
        EXPECT_EQ(m_app->GetDocument(), m_doc);
        EXPECT_FALSE(CRevoCommandTarget::IsBusy());
        if (way.cancel) {
            EXPECT_EQ(m_base->GetChildCount(), children);
            EXPECT_TRUE(SavedData(*m_doc) == before) << "a solve cancelled in its set-up changed the document";
            EXPECT_EQ(m_env.messages, QStringList{RevoModifyText(RevoModifyStr::MsgSolveCancelled)});
        } else {
            EXPECT_EQ(m_base->GetChildCount(), children + 1) << "the solve made no result";
            EXPECT_EQ(m_env.messages, QStringList());
        }
        EXPECT_FALSE(progress.IsProgressShown());
        if (solve)
            solve->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// --- the trim optimisation's end ----------------------------------------------------------------------

/// The sample car with a result of the base model from its "Inputs" set; Results > Trim
/// Optimization on it for the front cabin.
class TrimOptEndTest : public result_views_test::SampleResultFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sea_x_input::Available());
        CSettingsStore store(CHSEARegOptions().GetKeyPath());
        ASSERT_TRUE(store.WriteInt(RevoAppText(RevoAppStr::RegTrimOptimisation), 1));
        SampleResultFixture::SetUp();
        m_app.GetDocument()->NotifyElementAdded(0, m_result);
        m_frame->GetProjectWindow()->SetActiveTab(0);
    }
    void TearDown() override
    {
        CTrimOptWorker::SetRunReturnedHook({});
        CloseTrimOptDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(TrimOptEndTest, ACancelReadAsTheWorkerReturnsTakesTheRunBack)
{
    CRevoDoc& doc = *m_app.GetDocument();
    const QByteArray before = SavedData(doc);
    const bool modified = doc.IsModified();
    const int models = doc.GetProject().GetModelProjectCount();
    const int children = m_result->GetChildCount();
    CDlgTrimOptWnd* dialog = OpenTrimOptimisation(m_frame, m_result->GetName(), QStringLiteral("Cabin front"));
    ASSERT_NE(dialog, nullptr);
    QPointer<CDlgTrimOptWnd> alive(dialog);
    CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
        m_env.messages << text;
        return (flags & 0xF) == IRevoUserInteraction::kYesNo ? IRevoUserInteraction::kIdYes : IRevoUserInteraction::kIdOk;
    });
    // The worker has done all its work; the user's Cancel is read before the run's loop ends.
    bool hooked = false, clicked = false, read = false, runningThen = false;
    CTrimOptWorker::SetRunReturnedHook([&] {
        hooked = true;
        runningThen = dialog->Logic().IsRunning();
        clicked = sea_x_input::Click(dialog->GetCancelButton());
        read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), RunPump);
    });
    m_env.messages.clear();
    dialog->GetOkButton()->click(); // returns when the run ended
    CTrimOptWorker::SetRunReturnedHook({});
    ASSERT_TRUE(hooked);
    EXPECT_TRUE(runningThen);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(read);

    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(dialog->Logic().IsRunning());
    EXPECT_EQ(m_result->GetChildCount(), children) << "functions of the run stayed on the result";
    EXPECT_EQ(doc.GetProject().GetModelProjectCount(), models);
    EXPECT_TRUE(SavedData(doc) == before) << "the cancelled run changed the document";
    EXPECT_EQ(doc.IsModified(), modified);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->GetResultDialog(), nullptr);
    EXPECT_EQ(m_env.messages.size(), 2) << m_env.messages.join('\n').toStdString(); // the question, then:
    EXPECT_EQ(m_env.messages.value(1), RevoModifyText(RevoModifyStr::MsgTrimOptCancelled));
    EXPECT_FALSE(CRevoCommandTarget::IsBusy());
}

} // namespace
