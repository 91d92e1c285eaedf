// While the summary's Calculate ETLs runs, its progress window pumps the program's events: only
// that window's Cancel takes the user's input. The summary's own close box, the main tool bar's
// Target box and the modeless Delete Models window do nothing until the run is over, and the run
// ends on the summary it started from. A replacement of ETLs is busy the same way while its
// progress shows: a script's write is answered busy.
#include "SummaryWinTestSupport.h"
#include "SeaPostedInput.h"

#include "ui/CSummaryCommands.h"
#include "ui/SummaryCommandIds.h"

#include "ui/CDlgDeleteModelsWnd.h"
#include "ui/CHarloCallGate.h"

#include "shell/CHarloCalculation.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/HarloAutoErrors.h"

#include "automation/CAutoClass.h"
#include "automation/COleException.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CProgressState.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlWorkEstimate.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableWidget>

#include <functional>

namespace {

using sea_posted_input::PostClickAt;
using sea_posted_input::PostCloseBoxClick;

class SummaryWorkInputTest : public SummaryWinTest {
protected:
    void SetUp() override
    {
        SummaryWinTest::SetUp();
        // On screen, as the user sees it: the close boxes are where the pointer finds them.
        Frame().show();
        OpenSample();
    }
    void TearDown() override
    {
        CSummaryCommands::SetLevelDialogRunner(nullptr);
        CSummaryCommands::SetEngineRunner(nullptr);
        CDlgDeleteModelsWnd::CloseDeleteModelsDialog();
        SummaryWinTest::TearDown();
    }
    /// Every model's target cavity, as the Target box sets them.
    std::vector<int> Targets()
    {
        std::vector<int> targets;
        for (int m = 0; m < Project()->GetModelCount(); ++m)
            targets.push_back(Project()->GetModel(m)->GetTargetCavity());
        return targets;
    }
};

} // namespace

TEST_F(SummaryWorkInputTest, OnlyTheProgressWindowTakesInputWhileTheSummaryCalculates)
{
    struct Act {
        const char* name;
        /// Queues the user's input for the run's first pump.
        std::function<void(CSummaryFrame*)> post;
    };
    const Act acts[] = {
        {"the summary's close box", [](CSummaryFrame* summary) { PostCloseBoxClick(summary); }},
        {"the Target box",
         [this](CSummaryFrame*) {
             QComboBox* target = Frame().GetBar()->target;
             const Qt::Key key = target->currentIndex() + 1 < target->count() ? Qt::Key_Down : Qt::Key_Up;
             QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
         }},
        {"Delete Models' Delete",
         [](CSummaryFrame*) {
             CDlgDeleteModelsWnd* window = CDlgDeleteModelsWnd::Instance();
             for (QPushButton* button : window->findChildren<QPushButton*>())
                 if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Delete"))
                     PostClickAt(button, QPointF(button->width() / 2.0, button->height() / 2.0));
         }},
    };
    for (const Act& a : acts) {
        SCOPED_TRACE(a.name);
        Frame().GetBar()->target->setEnabled(true);
        CSummaryFrame* summary = OpenSummary(2);
        ASSERT_NE(summary, nullptr);
        summary->showNormal();
        summary->resize(600, 400);
        QCoreApplication::processEvents();
        m_app->ShowDeleteModelsDialog();
        ASSERT_NE(CDlgDeleteModelsWnd::Instance(), nullptr);
        CDlgDeleteModelsWnd::Instance()->CheckAll(true);
        ASSERT_GT(CDlgDeleteModelsWnd::Instance()->List()->rowCount(), 0);
        ASSERT_GT(Frame().GetBar()->target->count(), 1);
        const std::vector<int> targets = Targets();
        const int models = Project()->GetModelCount();
        m_ui->messages.clear();

        CSummaryCommands::SetLevelDialogRunner([](CSummaryDoc&, QWidget*, CZoArray<int>& targetModels, CZoArray<int>& sources,
                                                  std::vector<CEtlModelPlan>&, CSummaryCommands::LevelChoice&) {
            targetModels.Add(0);
            sources.Add(-1);
            return true;
        });
        bool progressOnSummary = false;
        std::vector<int> targetsDuring;
        int modelsDuring = -1;
        CSummaryCommands::SetEngineRunner([&](const CEtlCalcRequest&, QWidget* parent) {
            // As the engine runs: busy, its progress window on the summary, pumping between steps.
            CHarloCommandTarget::CBusyScope busy;
            CProgressState* progress = OpenProgressDlg(parent);
            progressOnSummary = parent == summary;
            a.post(summary);
            for (int step = 0; step < 3; ++step)
                progress->GetSink()->PumpMessages();
            targetsDuring = Targets();
            modelsDuring = Project()->GetModelCount();
            CloseProgressDlg();
            CHarloCalculation::Result result;
            result.ok = true;
            return result;
        });
        summary->OnCommand(SummaryCmd::CalculateEtls);
        EXPECT_TRUE(progressOnSummary);
        EXPECT_EQ(targetsDuring, targets);
        EXPECT_EQ(modelsDuring, models);
        EXPECT_EQ(m_ui->messages, QStringList{QStringLiteral("Process is complete.")});
        EXPECT_EQ(SummaryFrame(2), summary);
        EXPECT_EQ(Targets(), targets);
        EXPECT_EQ(Project()->GetModelCount(), models);
        CDlgDeleteModelsWnd::CloseDeleteModelsDialog();
        QCoreApplication::processEvents();
    }
    // Once no run is under way, the same close box closes the summary.
    CSummaryFrame* summary = SummaryFrame(2);
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->isVisible());
    PostCloseBoxClick(summary);
    QCoreApplication::processEvents();
    EXPECT_EQ(SummaryFrame(2), nullptr);
}

TEST_F(SummaryWorkInputTest, AReplacementIsBusyWhileItsProgressShows)
{
    CAutoMember close;
    close.name = QStringLiteral("CloseProjectFile");
    QString during;
    bool busy = false;
    // As a replacement runs: its progress window has no parent, and it pumps between its steps.
    CProgressState* progress = OpenProgressDlg(nullptr);
    ASSERT_NE(progress, nullptr);
    busy = CHarloCommandTarget::IsBusy();
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            try {
                CHarloCallGate::Run(close, false, [] { return QVariant(QStringLiteral("ran")); });
                during = QStringLiteral("ran");
            } catch (const COleDispatchException& e) {
                during = e.m_strDescription;
            }
        },
        Qt::QueuedConnection);
    progress->GetSink()->PumpMessages();
    CloseProgressDlg();
    EXPECT_TRUE(busy) << "the commands wait while the replacement runs";
    EXPECT_EQ(during, QStringLiteral("The design program is busy with a long operation."));
    EXPECT_FALSE(CHarloCommandTarget::IsBusy());
    ASSERT_NE(m_app->GetProjectDocument(), nullptr);
}
