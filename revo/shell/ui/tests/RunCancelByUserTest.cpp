// The two runs that work on a worker thread while their own window stays live, the Solve and the
// trim optimisation, cancelled by a user from that window at their first progress step: a click
// on its Cancel, or on its close box, delivered through the window system's queue as a user's
// (tests/support/SeaUserInput.h). The run stops, the document holds what it held before (the
// bytes a save writes of it) and is not marked changed, and the window stays open saying the run
// was cancelled.
#include "RevoRunSupport.h"
#include "ResultViewsSupport.h"

#include "ui/CColorComboBox.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "modify/RevoModifyStringIds.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/CRevoStartupPlan.h"
#include "shell/RevoAppStringIds.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEARegOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "modeldb/CModelData.h"
#include "settings/CSettingsStore.h"

#include "ModelGenerator.h"
#include "SeaUserInput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace revo_win_test;

namespace {

/// How the user cancels: the window's Cancel button, or its close box.
enum class EWay { CancelButton, CloseBox };

const char* NameOf(EWay way)
{
    return way == EWay::CancelButton ? "Cancel" : "close box";
}

/// What the user's interruption did: the close box's outcome ("refused", "closed", ...), or
/// "clicked".
QString Interrupt(EWay way, QWidget* window, QPushButton* cancel)
{
    if (way == EWay::CloseBox)
        return sea_user_input::CloseBox(window);
    return sea_user_input::Click(cancel) ? QStringLiteral("clicked") : QStringLiteral("no window to click");
}

// --- the Solve ----------------------------------------------------------------------------------------

/// A generated grid model of 1,568 subsystems, a new document on it and an input set with a source
/// on every 25th subsystem: a solve long enough for many steps of its progress.
class SolveCancelTest : public ::testing::TestWithParam<EWay> {
protected:
    void SetUp() override
    {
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
        ASSERT_GE(data->GetSubsystemCount(), 1500);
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

    /// Solve > Solve... on the base model, its analytical data and only "Load" checked; null when
    /// the window does not open.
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

TEST_P(SolveCancelTest, StopsAndLeavesTheDocumentAsItWas)
{
    const EWay way = GetParam();
    SCOPED_TRACE(NameOf(way));
    const QByteArray before = SavedData(*m_doc);
    const bool modified = m_doc->IsModified();
    const int children = m_base->GetChildCount();
    CDlgSolveWnd* solve = OpenSolve();
    ASSERT_NE(solve, nullptr);
    QPointer<CDlgSolveWnd> alive(solve);

    QString outcome;
    bool solvingThen = false;
    FirstStepWatch watch(
        [this] {
            const CMainFrameProgress& p = m_app->GetProgress();
            return p.IsProgressShown() && p.GetPosition() > p.GetRangeLow();
        },
        [&] {
            solvingThen = solve->IsSolving();
            outcome = Interrupt(way, solve, solve->GetButton(QDialogButtonBox::Cancel));
        });
    m_env.messages.clear();
    solve->GetButton(QDialogButtonBox::Ok)->click(); // returns when the solve ended
    ASSERT_TRUE(watch.Fired()) << "the solve showed no progress step";
    ASSERT_TRUE(solvingThen);
    EXPECT_EQ(outcome.toStdString(), way == EWay::CloseBox ? "refused" : "clicked");

    // Stopped: nothing solved, no result made, the document's bytes as before.
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(solve->IsSolving());
    EXPECT_EQ(m_base->GetChildCount(), children);
    EXPECT_TRUE(SavedData(*m_doc) == before) << "the cancelled solve changed the document";
    EXPECT_EQ(m_doc->IsModified(), modified);
    // The window stays and says why: a cancel, not the end of a solve.
    EXPECT_EQ(GetSolveDialog(), solve);
    EXPECT_TRUE(solve->isVisible());
    EXPECT_EQ(m_env.messages, QStringList{RevoModifyText(RevoModifyStr::MsgSolveCancelled)});
    EXPECT_FALSE(CRevoCommandTarget::IsBusy());
}

INSTANTIATE_TEST_SUITE_P(ByTheUser, SolveCancelTest, ::testing::Values(EWay::CancelButton, EWay::CloseBox),
                         [](const ::testing::TestParamInfo<EWay>& info) {
                             return std::string(info.param == EWay::CancelButton ? "CancelButton" : "CloseBox");
                         });

// --- the trim optimisation ----------------------------------------------------------------------------

/// The sample car with a result of the base model from its "Inputs" set (1 mW into the hood);
/// Results > Trim Optimization on it for the front cabin over every shell: two limit models for
/// each of them.
class TrimOptCancelTest : public result_views_test::SampleResultFixture, public ::testing::WithParamInterface<EWay> {
protected:
    void SetUp() override
    {
        CSettingsStore store(CHSEARegOptions().GetKeyPath());
        ASSERT_TRUE(store.WriteInt(RevoAppText(RevoAppStr::RegTrimOptimisation), 1));
        SampleResultFixture::SetUp();
        m_app.GetDocument()->NotifyElementAdded(0, m_result);
        m_frame->GetProjectWindow()->SetActiveTab(0);
    }
    void TearDown() override
    {
        CloseTrimOptDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// The trim optimisation's window on the front cabin, its "Inputs" load case and three bands
    /// checked; null when it does not open.
    CDlgTrimOptWnd* OpenTrimOpt()
    {
        return OpenTrimOptimisation(m_frame, m_result->GetName(), QStringLiteral("Cabin front"));
    }

};

TEST_P(TrimOptCancelTest, StopsAndLeavesTheDocumentAsItWas)
{
    const EWay way = GetParam();
    SCOPED_TRACE(NameOf(way));
    CRevoDoc& doc = *m_app.GetDocument();
    const QByteArray before = SavedData(doc);
    const bool modified = doc.IsModified();
    const int models = doc.GetProject().GetModelProjectCount();
    CDlgTrimOptWnd* dialog = OpenTrimOpt();
    ASSERT_NE(dialog, nullptr);
    QPointer<CDlgTrimOptWnd> alive(dialog);
    // The question before the long run is answered OK; every message is kept.
    CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
        m_env.messages << text;
        return (flags & 0xF) == IRevoUserInteraction::kYesNo ? IRevoUserInteraction::kIdYes : IRevoUserInteraction::kIdOk;
    });

    QString outcome;
    int total = 0;
    FirstStepWatch watch([dialog] { return dialog->Logic().IsRunning() && dialog->GetProgressBar()->value() >= 1; },
                         [&] {
                             total = dialog->GetProgressBar()->maximum();
                             outcome = Interrupt(way, dialog, dialog->GetCancelButton());
                         });
    m_env.messages.clear();
    dialog->GetOkButton()->click(); // returns when the run ended
    ASSERT_TRUE(watch.Fired()) << "the run showed no progress step: " << m_env.messages.join('\n').toStdString();
    EXPECT_GT(total, 2) << "a run of one shell: the cancel may come after its work";
    EXPECT_EQ(outcome.toStdString(), way == EWay::CloseBox ? "refused" : "clicked");

    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(dialog->Logic().IsRunning());
    EXPECT_EQ(doc.GetProject().GetModelProjectCount(), models);
    EXPECT_TRUE(SavedData(doc) == before) << "the cancelled run changed the document";
    EXPECT_EQ(doc.IsModified(), modified);
    EXPECT_EQ(GetTrimOptDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->GetResultDialog(), nullptr);
    EXPECT_EQ(m_env.messages.size(), 2) << m_env.messages.join('\n').toStdString(); // the question, then:
    EXPECT_EQ(m_env.messages.value(1), RevoModifyText(RevoModifyStr::MsgTrimOptCancelled));
    EXPECT_FALSE(CRevoCommandTarget::IsBusy());
}

INSTANTIATE_TEST_SUITE_P(ByTheUser, TrimOptCancelTest, ::testing::Values(EWay::CancelButton, EWay::CloseBox),
                         [](const ::testing::TestParamInfo<EWay>& info) {
                             return std::string(info.param == EWay::CancelButton ? "CancelButton" : "CloseBox");
                         });

} // namespace
