// The enable rules of the design program's commands: the project's and the selected model's
// progress levels, the dialogs a build has, and the busy state, with the reason a disabled
// command gives.
#include "shell/CHarloCommandRules.h"
#include "shell/HarloCommandIds.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace HarloCmd;

CHarloCommandState ReadyState()
{
    CHarloCommandState s;
    s.documentOpen = true;
    s.projectLevel = 80;
    s.selectedModel = 1;
    s.selectedModelLevel = 70;
    s.projectViewActive = true;
    s.dialogs = ~0u;
    s.summaryWindow = true;
    s.etlEngine = true;
    s.updateHostSet = true;
    s.frameCount = 1;
    s.enabledSystems = 2;
    return s;
}

struct LevelCase {
    int id;
    bool modelLevel; ///< the rule looks at the selected model's level, else the project's
    int needed;
    EHarloDialog dialog;
    const char* step; ///< what the reason tells the user to do
};

TEST(CommandRulesTest, EachProjectStepNeedsItsLevelAndItsDialog)
{
    const LevelCase cases[] = {
        {SetTargetModel, false, 20, EHarloDialog::WizardSetTargetModel, "model-program project"},
        {AddDelModel, false, 30, EHarloDialog::WizardAddModel, "set the target model"},
        {DefineSystem, true, 40, EHarloDialog::DefineSystem, "add the model"},
        {DefineSystemSt, true, 40, EHarloDialog::DefineSystem, "add the model"},
        {SelectParts, true, 50, EHarloDialog::SelectParts, "define its SYSTEMs"},
        {DefineRefArea, true, 60, EHarloDialog::DefineRefArea, "select its parts"},
        {NameMapping, false, 70, EHarloDialog::NameMapping, "define the SYSTEMs"},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.id);
        CHarloCommandState s = ReadyState();
        int& level = c.modelLevel ? s.selectedModelLevel : s.projectLevel;
        level = c.needed;
        EXPECT_TRUE(CHarloCommandRules::IsEnabled(c.id, s));
        level = c.needed - 10;
        EXPECT_FALSE(CHarloCommandRules::IsEnabled(c.id, s));
        // The reason names the step to take, never the internal level numbers.
        const QString reason = CHarloCommandRules::DisabledReason(c.id, s);
        EXPECT_TRUE(reason.contains(QLatin1String(c.step))) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[0-9]")))) << reason.toStdString();
        level = c.needed;
        s.dialogs &= ~unsigned(c.dialog);
        EXPECT_FALSE(CHarloCommandRules::IsEnabled(c.id, s));
        EXPECT_TRUE(CHarloCommandRules::DisabledReason(c.id, s).contains(QStringLiteral("not part of this build")));
    }
}

TEST(CommandRulesTest, CommandsOfWindowsThisBuildLacksSayWhyTheyAreDisabled)
{
    CHarloCommandState s = ReadyState();
    s.summaryWindow = false;
    s.etlEngine = false;
    s.dialogs = unsigned(EHarloDialog::NewProject);
    for (int id : {ShowSummary, ShowSummarySt, CalculateEtls, FileNew, ModelInfo}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(CHarloCommandRules::IsEnabled(id, s));
        EXPECT_TRUE(CHarloCommandRules::DisabledReason(id, s).contains(QStringLiteral("not part of this build")));
    }
    // Below level 80 the summary waits for the name mapping; the calculation needs SYSTEMs.
    s = ReadyState();
    s.projectLevel = 70;
    EXPECT_FALSE(CHarloCommandRules::IsEnabled(ShowSummary, s));
    EXPECT_TRUE(CHarloCommandRules::IsEnabled(NameMapping, s));
    EXPECT_TRUE(CHarloCommandRules::IsEnabled(CalculateEtls, s));
    s.enabledSystems = 0;
    EXPECT_EQ(CHarloCommandRules::DisabledReason(CalculateEtls, s), QStringLiteral("No default SYSTEM is defined."));
}

TEST(CommandRulesTest, ModelInfoActsOnTheProjectWindowsSelection)
{
    CHarloCommandState s = ReadyState();
    s.projectLevel = 10; // always enabled, whatever the level
    EXPECT_TRUE(CHarloCommandRules::IsEnabled(ModelInfo, s));
    s.projectViewActive = false;
    EXPECT_FALSE(CHarloCommandRules::IsEnabled(ModelInfo, s));
}

TEST(CommandRulesTest, WhileBusyEveryCommandIsDisabled)
{
    CHarloCommandState s = ReadyState();
    s.busy = true;
    s.recentFileCount = 2;
    for (int id : {FileOpen, FileSave, FileClose, AppAbout, SortById, CalculateEtls, RecentFileFirst, AppExit,
                   CheckUpdate, ViewToolbar})
        EXPECT_FALSE(CHarloCommandRules::IsEnabled(id, s)) << id;
}

TEST(CommandRulesTest, ChecksFollowTheSettingsAndTheSortMode)
{
    CHarloCommandState s = ReadyState();
    s.modelSortMode = 2;
    s.autoCheckLastVer = false;
    EXPECT_TRUE(CHarloCommandRules::IsChecked(SortByOrder, s));
    EXPECT_FALSE(CHarloCommandRules::IsChecked(SortById, s));
    EXPECT_FALSE(CHarloCommandRules::IsChecked(AutoCheckUpdate, s));
    s.modelSortMode = 3;
    s.autoCheckLastVer = true;
    EXPECT_TRUE(CHarloCommandRules::IsChecked(SortById, s));
    EXPECT_TRUE(CHarloCommandRules::IsChecked(AutoCheckUpdate, s));
    // The recent files are there as far as the list goes.
    s.recentFileCount = 2;
    EXPECT_TRUE(CHarloCommandRules::IsEnabled(RecentFileFirst + 1, s));
    EXPECT_FALSE(CHarloCommandRules::IsEnabled(RecentFileFirst + 2, s));
}

} // namespace
