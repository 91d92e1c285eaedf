// The main frame's bar: the frequency range of the current kind (corrected and written back),
// the target list without input cavities, the source list without the target, and a new target
// clearing the source; closing the frame asks the project first.
#include "HarloWinTestSupport.h"

#include "ui/CHarloFrame.h"

#include "shell/CAppProxy.h"
#include "shell/HarloCommandIds.h"

#include "core/CHarloModelData.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"

#include "framework/ui/CColorButton.h"
#include "framework/ui/CUserGuideWnd.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QLabel>
#include <QAction>
#include <QMdiArea>
#include <QTextBrowser>

namespace {

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class MainFrameTest : public HarloWinTest {
protected:
    void SetUp() override
    {
        HarloWinTest::SetUp();
        ASSERT_NE(OpenPopulated(), nullptr);
        // The default model's cavities: Cabin, Engine (an input), then Trunk and Rear.
        CHarloModelData* model = Project()->GetModel(1);
        model->GetSubsystemList(2).Add(MakeSubsystem(QStringLiteral("Trunk"), 0, 5, 0.5, 3.0));
        model->GetSubsystemList(2).Add(MakeSubsystem(QStringLiteral("Rear"), 0, 6, 1.0, 4.0));
    }
    CMainFrame::CMyDialogBar& Bar() { return *Frame().GetBar(); }
};

// F1 and Help > User Guide open the guide shipped with the suite.
TEST_F(MainFrameTest, HelpOpensTheShippedUserGuide)
{
    QAction* guide = Frame().FindAction(HarloCmd::HelpGuide);
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->shortcuts().contains(QKeySequence(Qt::Key_F1)));
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::HelpGuide));
    CUserGuideWnd* window = CUserGuideWnd::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->GetBrowser()->toPlainText().contains(QStringLiteral("The design program")));
    window->close();
}

TEST_F(MainFrameTest, TheFrequencyRangeIsCorrectedAndWrittenBack)
{
    // Bands 100 Hz to 1000 Hz; the project's acoustic limits are 200 Hz and 800 Hz.
    CHarloModelData* model = Project()->GetModel(1);
    SetStdIntData(-3, model, HarloKey::AcFreqLower);
    SetStdIntData(99, model, HarloKey::AcFreqUpper);
    Frame().OnProjectChanged(0);
    EXPECT_EQ(Bar().kindLabel->text(), QStringLiteral("    Freq."));
    EXPECT_FALSE(Bar().lower->isEnabled());
    EXPECT_FALSE(Bar().upper->isEnabled());
    const QStringList acoustic = {"200", "250", "315", "400", "500", "630", "800"};
    EXPECT_EQ(Items(Bar().lower), acoustic);
    EXPECT_EQ(Items(Bar().upper), acoustic);
    EXPECT_EQ(Project()->GetFreqRangeStart(2), 0);
    EXPECT_EQ(Project()->GetFreqRangeEnd(2), 10);

    Project()->SetFreqRange(2, 4, 8);
    Frame().OnProjectChanged(2);
    EXPECT_EQ(Bar().kindLabel->text(), QStringLiteral("Freq.(AC)"));
    EXPECT_TRUE(Bar().lower->isEnabled());
    EXPECT_EQ(Bar().lower->currentText(), QStringLiteral("250"));
    EXPECT_EQ(Bar().upper->currentText(), QStringLiteral("630"));

    // A choice is stored as made.
    Bar().lower->setCurrentIndex(Bar().lower->findText(QStringLiteral("500")));
    Frame().OnFreqRangeChanged();
    EXPECT_EQ(Project()->GetFreqRangeStart(2), 7);
    EXPECT_EQ(Project()->GetFreqRangeEnd(2), 8);

    Frame().OnProjectChanged(1);
    EXPECT_EQ(Bar().kindLabel->text(), QStringLiteral("Freq.(ST)"));
}

TEST_F(MainFrameTest, TargetsAndSourcesLeaveOutInputsAndTheTarget)
{
    Frame().OnProjectChanged(2);
    EXPECT_EQ(Items(Bar().target), QStringList({"Cabin", "Rear", "Trunk"}));
    EXPECT_EQ(Bar().target->currentText(), QStringLiteral("Cabin"));
    EXPECT_TRUE(Bar().target->isEnabled());
    EXPECT_TRUE(Bar().changeSource->isEnabled());
    EXPECT_FALSE(Bar().changeSource->isChecked());
    EXPECT_FALSE(Bar().source->isEnabled());

    Bar().changeSource->setChecked(true);
    Frame().OnChangeSource();
    EXPECT_EQ(Items(Bar().source), QStringList({"Rear", "Trunk"}));
    Bar().source->setCurrentIndex(Bar().source->findText(QStringLiteral("Rear")));
    Frame().OnSourceChanged();
    EXPECT_EQ(Project()->GetCurrentSource(), 3);
    EXPECT_EQ(Project()->GetModel(1)->GetSourceCavity(), 3);

    // A new target clears the source and unchecks "Change Source".
    Bar().target->setCurrentIndex(Bar().target->findText(QStringLiteral("Trunk")));
    Frame().OnTargetChanged();
    EXPECT_EQ(Project()->GetTargetModel(), 2);
    EXPECT_EQ(Project()->GetCurrentSource(), -1);
    EXPECT_EQ(Project()->GetModel(1)->GetSourceCavity(), -1);
    EXPECT_FALSE(Bar().changeSource->isChecked());
    EXPECT_FALSE(Bar().source->isEnabled());
    EXPECT_EQ(Bar().source->count(), 0);

    // Below level 80 neither list can be used; a structural window has no source.
    SetProgressLevel(Project(), 70);
    Frame().OnProjectChanged(2);
    EXPECT_FALSE(Bar().target->isEnabled());
    EXPECT_FALSE(Bar().changeSource->isEnabled());
    SetProgressLevel(Project(), 80);
    Frame().OnProjectChanged(1);
    EXPECT_FALSE(Bar().changeSource->isEnabled());
}

TEST_F(MainFrameTest, ClosingAsksTheProjectAndACancelKeepsTheProgramRunning)
{
    CAppProxy proxy(m_app.get());
    m_app->SetAppProxy(&proxy, true);
    Frame().ShowWindow();
    m_app->GetProjectDocument()->SetModifiedFlag();
    saveAnswer = CZoDocument::kSaveCancel;
    EXPECT_FALSE(Frame().close());
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(m_app->GetAppProxy(), &proxy) << "automation stays";
    saveAnswer = CZoDocument::kSaveNo;
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(m_app->GetAppProxy(), nullptr);
}

TEST_F(MainFrameTest, TheProjectWindowsBarFollowsTheLevels)
{
    const std::vector<CHarloFrame*> frames = Frame().ProjectFrames();
    ASSERT_EQ(frames.size(), 1u);
    Frame().UpdateCommandUi();
    CHarloFrame::CMyDialogBar* bar = frames.front()->GetBar();
    // This build has no summary controller and no wizards: the buttons say so.
    EXPECT_FALSE(bar->Button(HarloCmd::ShowSummary)->isEnabled());
    EXPECT_TRUE(bar->Button(HarloCmd::ShowSummary)->toolTip().contains(QStringLiteral("not part of this build")));
    EXPECT_TRUE(bar->Radio(HarloCmd::SortById)->isChecked());
    bar->Radio(HarloCmd::SortByOrder)->click();
    EXPECT_EQ(Project()->GetModelSortMode(), 2);
    EXPECT_TRUE(bar->Radio(HarloCmd::SortByOrder)->isChecked());
    EXPECT_FALSE(bar->Radio(HarloCmd::SortById)->isChecked());
    // The calculation starts from the summary controller, not from the main menu; its rule
    // still needs enabled SYSTEMs of the default model and says why without one.
    EXPECT_EQ(Frame().FindAction(HarloCmd::CalculateEtls), nullptr);
    CHarloSystemGroup* group = Project()->GetSystemGroup(2, 1);
    ASSERT_NE(group, nullptr);
    ASSERT_GT(group->GetEnabledSystemCount(), 0);
    EXPECT_TRUE(Frame().Commands().IsEnabled(HarloCmd::CalculateEtls));
    for (int i = 0; i < group->GetSystemCount(); ++i)
        group->GetSystem(i)->SetEnabled(0);
    EXPECT_FALSE(Frame().Commands().IsEnabled(HarloCmd::CalculateEtls));
    EXPECT_EQ(Frame().Commands().DisabledReason(HarloCmd::CalculateEtls), QStringLiteral("No default SYSTEM is defined."));
}

} // namespace
