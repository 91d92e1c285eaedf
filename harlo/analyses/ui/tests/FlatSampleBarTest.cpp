// The flat-sample bar offscreen: a part with a flat sample in the second model only (the first
// model's button disabled), Cancel on the update question calculating nothing, a model whose
// calculation cannot run ending with "Process is failed." before the other model, no flat sample
// at all ending "complete", and an image of the bar in the build folder.
#include "analyses/ui/CDlgWizL6FlatSample.h"

#include "analyses/IFlatSampleSource.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloProject.h"
#include "core/CMirelData.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "framework/ui/CColorButton.h"
#include "settings/CSettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Source : public IFlatSampleSource {
public:
    int GetModelIndex(int slot) const override { return slot + 2; }
    CHarloSystem* GetSystem(int) const override { return nullptr; }
    CMirelData* MakeFlatSample(int slot, int row) override
    {
        made << QStringLiteral("%1:%2").arg(slot).arg(row);
        return holders[slot] && holders[slot]->GetFlatSample() ? holders[slot] : nullptr;
    }
    CMirelData* GetPartResult(int slot, int row) override
    {
        results << QStringLiteral("%1:%2").arg(slot).arg(row);
        return holders[slot];
    }
    CMirelData* holders[2] = {nullptr, nullptr};
    QStringList made;
    QStringList results;
};

class FlatSampleBarTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // No sibling is installed: a calculation cannot find the flat-sample model.
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        m_prevDoc = SetCurrentHarloDocument(this);
        m_prevUi = SetHarloUserInteraction(this);
        second.SetFlatSample(std::make_unique<CFlatSampleData>(QStringLiteral("120"), QStringLiteral("Dash"),
                                                               QStringLiteral("Dash"), QStringLiteral("B"),
                                                               QStringLiteral("Front")));
        source.holders[1] = &second;
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_prevUi);
        SetCurrentHarloDocument(m_prevDoc);
        CSettingsStore::SetRootPath(QString());
    }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("design.hlo")); }
    void ShowMessage(const QString& text) override { shown << text; }
    Answer AskYesNo(const QString&) override { return Answer::No; }
    Answer AskOkCancel(const QString& text) override
    {
        asked << text;
        return answer;
    }

    QTemporaryDir m_dir;
    CHarloProject project{true};
    CMirelData second{QStringLiteral("[120]Dash"), 6, nullptr};
    Source source;
    Answer answer = Answer::Cancel;
    QStringList shown;
    QStringList asked;

private:
    IHarloDocumentContext* m_prevDoc = nullptr;
    IHarloUserInteraction* m_prevUi = nullptr;
};

TEST_F(FlatSampleBarTest, ButtonsFollowTheModelsAndTheCalculationSaysHowItWent)
{
    CDlgWizL6FlatSample bar(source, 4);
    EXPECT_EQ(source.made, QStringList({"0:4", "1:4"}));
    EXPECT_FALSE(bar.Button(CDlgWizL6FlatSample::kFirstModel)->isEnabled());
    EXPECT_TRUE(bar.Button(CDlgWizL6FlatSample::kSecondModel)->isEnabled());
    EXPECT_EQ(bar.Button(CDlgWizL6FlatSample::kCalculate)->GetFaceColor(), QColor(158, 160, 238));
    bar.show();
    EXPECT_TRUE(bar.grab().save(QStringLiteral(SEA_BINARY_DIR "/flat-sample-bar.png")));

    // Cancel on the question: nothing is calculated, the bar closes.
    bar.OnCommand(CDlgWizL6FlatSample::kCalculate);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Would you like to update the data?")));
    EXPECT_TRUE(source.results.isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(bar.result(), QDialog::Accepted);

    // OK: the second model's calculation cannot find the flat-sample model: failed, said so.
    answer = Answer::Ok;
    CDlgWizL6FlatSample again(source, 4);
    again.OnCommand(CDlgWizL6FlatSample::kCalculate);
    EXPECT_EQ(source.results, QStringList({"0:4", "1:4"}));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("Process is failed."));
    EXPECT_TRUE(shown.contains(QStringLiteral("Failed to open Jolt application.")));

    // No model has a flat sample: nothing to do is a complete run.
    source.holders[1] = nullptr;
    shown.clear();
    CDlgWizL6FlatSample none(source, 4);
    EXPECT_FALSE(none.Button(CDlgWizL6FlatSample::kSecondModel)->isEnabled());
    none.OnCommand(CDlgWizL6FlatSample::kCalculate);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Process is complete.")});
}

TEST_F(FlatSampleBarTest, AHolderDestroyedByAnyPathDisablesItsButton)
{
    auto first = std::make_unique<CMirelData>(QStringLiteral("[120]Dash"), 6, nullptr);
    first->SetFlatSample(std::make_unique<CFlatSampleData>(QStringLiteral("120"), QStringLiteral("Dash"),
                                                           QStringLiteral("Dash"), QStringLiteral("B"),
                                                           QStringLiteral("Front")));
    source.holders[0] = first.get();
    CDlgWizL6FlatSample bar(source, 4);
    ASSERT_TRUE(bar.Button(CDlgWizL6FlatSample::kFirstModel)->isEnabled());
    ASSERT_EQ(bar.GetHolder(0), first.get());

    // The L6 results calculated again replace the part results.
    source.holders[0] = nullptr;
    first.reset();
    EXPECT_EQ(bar.GetHolder(0), nullptr);
    EXPECT_FALSE(bar.Button(CDlgWizL6FlatSample::kFirstModel)->isEnabled());
    EXPECT_TRUE(bar.Button(CDlgWizL6FlatSample::kSecondModel)->isEnabled());
}

} // namespace
