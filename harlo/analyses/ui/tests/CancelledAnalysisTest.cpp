// "Calculate ETLs" with every box ticked on two models that have TL/IL/absorption results,
// cancelled as the analysis of the first model begins, with real model-program processes: the
// ETLs are calculated again and saved, and every SYSTEM keeps the TL/IL/absorption results it
// had, in the project and in its file, so that the design sheet of both models still opens them.
// Their level 5 waits for an analysis that finishes.
#include "L6WinTestSupport.h"
#include "SeaAnalysisResults.h"

#include "automation/CDispatch.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "ui/CDlgProgress.h"
#include "ui/CSummaryFrame.h"
#include "ui/SummaryCommandIds.h"
#include "ui/tests/ModalTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <map>

namespace {

using namespace l6_win_test;

class CancelledAnalysisTest : public L6WinTest {
protected:
    bool RegisterSummary() const override { return true; }
};

TEST_F(CancelledAnalysisTest, ACancelInTheAnalysisKeepsEveryTlIlAbsorptionResult)
{
#ifndef REVO_PROGRAM
    GTEST_SKIP() << "the model program is not part of this build";
#else
    ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey)
                    .WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM)));
    CDispatch::SetStartTimeout(60000);
    CHarloProject* project = Project();
    for (int m = 0; m < project->GetModelCount(); ++m)
        project->GetModel(m)->SetCalcCheck(m == m_models[0] || m == m_models[1]);
    // Each model with one SYSTEM, at level 5 with its results, as a calculation leaves it.
    std::map<QString, std::vector<double>> before[2];
    for (int slot = 0; slot < 2; ++slot) {
        CHarloSystemGroup* group = project->GetModel(m_models[slot])->GetSystemGroup(kHarloKindAcoustic);
        for (int s = 0; s < group->GetSystemCount(); ++s)
            group->GetSystem(s)->SetEnabled(group->GetSystem(s) == m_system[slot] ? 1 : 0);
        m_system[slot]->SetCalculatedLevel(5);
        ASSERT_EQ(m_system[slot]->GetCalculatedLevel(), 5);
        before[slot] = AnalysisResults(m_system[slot]);
        ASSERT_FALSE(before[slot].empty());
    }

    m_app->OpenSummary(kHarloKindAcoustic);
    CSummaryFrame* summary = nullptr;
    for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
        summary = summary ? summary : qobject_cast<CSummaryFrame*>(w);
    ASSERT_NE(summary, nullptr);
    // Cancel at the first look at the progress once it names the first model's analysis.
    const QString firstAnalysis =
        QStringLiteral("Calculating SYSTEM IL/Alpha [%1]...").arg(project->GetModel(m_models[0])->GetName());
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<CDlgProgress*>(w);
            if (!cancelled && progress && progress->isVisible() && progress->LineText(0) == firstAnalysis) {
                cancelled = true;
                progress->CancelButton()->click();
            }
        }
    });
    OnModal<CDlgSetLevelToCalcWnd>([](CDlgSetLevelToCalcWnd* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("Check1003"))->click();
        ClickOk(dialog);
    });
    m_ui->messages.clear();
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    watch.start();
    summary->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
    watch.stop();
    QCoreApplication::processEvents();
    ASSERT_TRUE(cancelled) << m_ui->messages.join(QLatin1Char('\n')).toStdString();
    // The SYSTEM the Cancel stopped did not fail: the message says what the run kept.
    EXPECT_EQ(m_ui->messages.value(m_ui->messages.size() - 1).toStdString(),
              CEtlCalcCommand::kAnalysisCancelled.toStdString());

    QString error;
    const std::unique_ptr<CHarloProject> saved =
        CHarloDoc::ReadProjectFile(m_app->GetHarloDoc()->GetPathName(), &error);
    ASSERT_TRUE(saved) << error.toStdString();
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(project->GetModel(m_models[slot])->GetName().toStdString());
        EXPECT_EQ(AnalysisResults(m_system[slot]), before[slot]);
        const CHarloSystemGroup* group = saved->GetModel(m_models[slot])->GetSystemGroup(kHarloKindAcoustic);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(AnalysisResults(group->FindSystem(m_system[slot]->GetName())), before[slot]) << "in the file";
        EXPECT_EQ(m_system[slot]->GetCalculatedLevel(), 4) << "its ETLs are new, its analysis did not run";
    }
    CHarloSheetFrame* sheet = OpenSheetOfBothModels();
    ASSERT_NE(sheet, nullptr);
    for (int id :
         {CHarloSheetFrame::L5DetailFirst, CHarloSheetFrame::L5DetailSecond, CHarloSheetFrame::ShowL6Results}) {
        QPushButton* button = sheet->Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->isEnabled()) << id << ": " << button->toolTip().toStdString();
    }
#endif
}

} // namespace
