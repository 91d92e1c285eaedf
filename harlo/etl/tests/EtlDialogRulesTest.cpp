// The rules of the output-level, post-processing, replaced-model settings and user-defined ETL
// dialogs on the small car, without their widgets.
#include "EtlFixture.h"

#include "etl/CExchangedModelInfo.h"
#include "etl/COutputLevelSelection.h"
#include "etl/CPostProcessingSelection.h"
#include "etl/CUserEtlDoc.h"
#include "etl/EtlFuncTypes.h"

#include "core/HarloSharedFunctions.h"

using namespace EtlFixture;

namespace {

// Drives the dialogs' rule objects directly: each test prepares models in the fixture's project,
// builds a selection, info or document object on them, then checks both its answers and what it
// left behind. The project is shared state, so statement order matters: applying a selection or
// merely constructing one can overwrite lists that another object also uses. Models are addressed
// by project index, where 1 is `base` ("Default") and 2 is `mod` ("Mod"), while rows and ticks use
// positions inside the rule object.
class EtlDialogRulesTest : public EtlTest {
protected:
    void SetUp() override
    {
        // The fixture's project must exist before its name lists can be filled. The loop covers
        // the models present now, so a test that adds a model later has to add that model's names
        // itself.
        EtlTest::SetUp();
        for (int i = 1; i < Project().GetModelCount(); ++i)
            for (const char* name : {"Dash", "Path"})
                Project().GetNameList(0, i)->Add(QLatin1String(name));
    }
    /// A level-2 function of a model's SYSTEM.
    CZoFunc* Level2(CHarloModelData* model, CHarloSystem* system, int type, double first)
    {
        // The function hangs below the SYSTEM's ETL without flanking and is found there by its
        // type. Its values rise by 1 per band, so band k holds first + k and a test can tell the
        // bands apart: with first = 20, band 2 holds 22.
        CZoFunc* etl = system->GetOrAddSystemEtl(false, model->GetOctaveManager());
        auto* f = new CZoFunc(QStringLiteral("L2"), model->GetFreqCount(), etl, type);
        for (int k = 0; k < f->GetDataCount(); ++k) {
            f->DataIndex(k) = model->GetOctaveManager()->GetFreq(k);
            f->DataValue(k) = first + k;
        }
        return f;
    }
};

} // namespace

TEST_F(EtlDialogRulesTest, OutputLevelsGoToTheSummaryModelsOnly)
{
    base->GetOutputLevelFlags().Add(1);
    // Applying an empty selection returns false but still has an effect: it clears the one-entry
    // list given to the default model above.
    COutputLevelSelection none(&Project(), {});
    EXPECT_FALSE(none.Apply()) << "no model: nothing ticked";
    EXPECT_EQ(base->GetOutputLevelFlags().GetSize(), 0) << "every model's list is emptied";

    COutputLevelSelection selection(&Project(), {2});
    EXPECT_EQ(selection.GetIdText(0), QString::number(mod->GetModelId())) << "the ID, not the position";
    // The first argument is the position in the selection, so 0 means project model 2. Its flag
    // list is empty at this point, and the level still starts out ticked.
    EXPECT_TRUE(selection.IsTicked(0, 4));
    selection.SetAll(false);
    // False means that nothing is ticked, not that nothing was stored: five zero flags are still
    // written to the model.
    EXPECT_FALSE(selection.Apply());
    EXPECT_EQ(mod->GetOutputLevelFlags().GetSize(), 5);
    selection.SetTicked(0, 3, true);
    EXPECT_TRUE(selection.Apply());
    const QList<int> expected = {0, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mod->GetOutputLevelFlag(i), expected[i]);
    EXPECT_EQ(base->GetOutputLevelFlags().GetSize(), 0) << "a model outside the summary";
}

TEST_F(EtlDialogRulesTest, AveragingRangesAndTheChecksBeforeTheExport)
{
    CZoArray<int> flags;
    // This leftover range must vanish when a selection is constructed, which replaces the
    // project's list with the single range of its summary.
    Project().GetAverageFreqRanges().Add({0, 1});
    // The acoustic summary shows bands 1 to 3; its stored end may lie past the bands.
    Project().SetFreqRange(2, 1, 3);
    // 999 lies past the last band, so the structural selection below must clamp its end to
    // bandCount - 1.
    Project().SetFreqRange(1, 4, 999);
    CPostProcessingSelection selection(&Project(), {QStringLiteral("Dash"), QStringLiteral("Path")}, &flags, 2);
    ASSERT_EQ(Project().GetAverageFreqRanges().GetSize(), 1) << "each dialog starts with the summary's range";
    EXPECT_EQ(Project().GetAverageFreqRanges()[0], (AVEIFREQ{1, 3}));
    const int bandCount = Project().GetFreqBands()->GetFreqCount();
    CPostProcessingSelection structural(&Project(), {QStringLiteral("Dash")}, nullptr, 1);
    ASSERT_EQ(Project().GetAverageFreqRanges().GetSize(), 1);
    EXPECT_EQ(Project().GetAverageFreqRanges()[0], (AVEIFREQ{4, bandCount - 1}));
    // Both selections work on the project's one range list, so it is emptied here to let the
    // following AddRange calls start from nothing.
    Project().GetAverageFreqRanges().RemoveAll();
    // The constructor sizes the caller's array to one flag per SYSTEM name, and the selection goes
    // on using it, so the array must outlive the selection.
    ASSERT_EQ(flags.GetSize(), 2);

    EXPECT_TRUE(selection.AddRange(5, 2).isEmpty()) << "start above end is swapped";
    EXPECT_TRUE(selection.AddRange(3, 3).isEmpty()) << "one band";
    EXPECT_TRUE(selection.AddRange(2, 4).isEmpty());
    EXPECT_TRUE(selection.AddRange(0, 9).isEmpty());
    // The first call, (5, 2), was stored as 2 to 5, so this one is a duplicate. It is refused with
    // a text naming the frequencies of bands 2 and 5, 160 and 315 Hz.
    EXPECT_EQ(selection.AddRange(2, 5), QStringLiteral("Registered average frequency\n[160 - 315]"));
    const QStringList bands = selection.GetBandTexts();
    QStringList shown;
    for (const auto& [start, end] : selection.GetRangeTexts())
        shown << start + QLatin1Char('-') + end;
    // Ranges are listed by start and then by end, whatever the order of adding: 0-9, 2-4, 2-5,
    // 3-3.
    EXPECT_EQ(shown, QStringList({bands[0] + "-" + bands[9], bands[2] + "-" + bands[4], bands[2] + "-" + bands[5],
                                  bands[3] + "-" + bands[3]}));
    // The numbers are rows of the sorted list: 3 is 3-3 and 1 is 2-4, which leaves 0-9 and 2-5.
    selection.DeleteRanges({3, 1});
    EXPECT_EQ(selection.GetRangeTexts().size(), 2);
    EXPECT_EQ(selection.GetRangeTexts()[1].second, bands[5]);

    QString message;
    // Validate checks in a fixed order: at least two models, then a ticked SYSTEM, then a range.
    // Too few models fail without a message, so a caller cannot take an empty message for success.
    selection.SetModels({1});
    EXPECT_FALSE(selection.Validate(&message));
    EXPECT_TRUE(message.isEmpty()) << "one model: nothing happens";
    selection.SetModels({1, 2});
    EXPECT_FALSE(selection.Validate(&message));
    EXPECT_EQ(message, CPostProcessingSelection::kNoSystem);
    selection.CheckOnlySystem(1);
    EXPECT_FALSE(selection.IsTicked(0));
    EXPECT_TRUE(selection.Validate(&message));
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    // Both rows count from before the deletion. Removing row 0 first and then looking for row 1 in
    // the shortened list would leave 2-5 behind, and Validate would not report the missing range.
    selection.DeleteRanges({0, 1});
    EXPECT_FALSE(selection.Validate(&message));
    EXPECT_EQ(message, CPostProcessingSelection::kNoRange);
}

TEST_F(EtlDialogRulesTest, ReplacedModelSettingsFindTheirModelsByIdOrComment)
{
    auto* made = static_cast<CHarloModelData*>(mod->Duplicate(nullptr));
    made->SetID(HarloType::ReplacedModelAc);
    const int index = Project().AddModel(made);
    made->SetComment(QStringLiteral("Replace ETLs from [Default] to [Mod] (without Flanking) "));
    made->SetReplacedBaseModelId(mod->GetModelId());
    // Source and replaced model get the same ID on purpose: that equality is what makes the source
    // read "User defined", although the comment's first bracket names "Default".
    made->SetEtlSourceModelId(mod->GetModelId());
    // Marks this panel as exchanged, which is why GetPlates below returns "Dash" alone.
    made->GetSubsystemList(1).GetAt(kDash)->nReserved = 1;
    auto* kept = static_cast<CHarloSystem*>(made->GetOrAddReplacingSystemGroup()->AddSystem(QStringLiteral("Dash"), kHarloKindAcoustic));
    ASSERT_TRUE(kept);
    Project().GetNameList(0, index)->Add(QStringLiteral("Dash"));
    Project().GetNameList(0, index)->Add(QStringLiteral("Path"));

    CExchangedModelInfo info(index);
    EXPECT_EQ(info.GetBaseModel(), 2);
    EXPECT_EQ(info.GetSourceText(), QStringLiteral("User defined")) << "the source shares the replaced model's ID";
    EXPECT_EQ(info.GetFlankingText(), QStringLiteral("without flanking"));
    EXPECT_EQ(info.GetKind(), kHarloKindAcoustic);
    ASSERT_EQ(info.GetSystems().size(), 1);
    const auto plates = info.GetPlates(info.GetSystems()[0].first);
    ASSERT_EQ(plates.size(), 1);
    EXPECT_EQ(plates[0].name, QStringLiteral("Dash"));
    EXPECT_TRUE(info.CanShowGraph());

    // IDs unknown: the comment's brackets name the models.
    made->SetReplacedBaseModelId(999);
    // Neither 999 nor 998 belongs to a model, so the lookup falls back to the comment "from
    // [Default] to [Mod]": the first bracket gives the source, the second the replaced model at
    // index 2.
    made->SetEtlSourceModelId(998);
    CExchangedModelInfo byName(index);
    EXPECT_EQ(byName.GetBaseModel(), 2);
    EXPECT_EQ(byName.GetSourceText(), QStringLiteral("Default"));
    // Neither: no replaced model, no graph.
    made->SetComment(QStringLiteral("no brackets"));
    // With unknown IDs and no brackets the index is -1, so callers must check it before using it
    // to fetch a model.
    CExchangedModelInfo gone(index);
    EXPECT_EQ(gone.GetBaseModel(), -1);
    EXPECT_TRUE(gone.GetBaseName().isEmpty());
    EXPECT_FALSE(gone.CanShowGraph());
}

TEST_F(EtlDialogRulesTest, UserEtlsAreEditedAsDifferencesAndDraggedValues)
{
    Level2(base, SystemOf(base, QStringLiteral("Dash")), EtlType::Insulation, 20.0);
    // Kept so that the test can see edits arrive in the model's own function, not just in the
    // document.
    CZoFunc* fresh = Level2(mod, SystemOf(mod, QStringLiteral("Dash")), EtlType::Insulation, 20.0);
    CUserEtlDoc doc(kHarloKindAcoustic);
    // Side 0 is the current model and side 1 the new one; GetValues(1, 0) therefore reads row 0 of
    // model 2.
    doc.SetSystem(1, 2);
    const auto offered = doc.GetOfferedSystems();
    ASSERT_EQ(offered.size(), 2);
    doc.SelectSystem(offered[0].first);
    EXPECT_EQ(doc.GetSystemName(), QStringLiteral("Dash"));
    EXPECT_EQ(doc.GetHeaders(), QStringList({"Hz", "Curent [dB]", "New [dB]", "Diff. [dB]"}));
    ASSERT_FALSE(doc.GetFreqs(0).isEmpty());
    EXPECT_TRUE(doc.GetFreqs(1).isEmpty()) << "no Absorption (Source) on either side: an empty row";

    // The new value is the current one plus the difference: 22 - 3 = 19 in band 2. Text that is
    // not a number counts as 0, which puts the band back to 22.
    doc.SetDifference(0, 2, QStringLiteral("-3"));
    EXPECT_DOUBLE_EQ(fresh->DataValue(2), 19.0);
    doc.SetDifference(0, 2, QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(fresh->DataValue(2), 22.0) << "a non-number is no difference";
    // Sets the value itself, without regard to the current side.
    doc.SetNewValue(0, 4, 31.5);
    EXPECT_DOUBLE_EQ(doc.GetValues(1, 0)[4], 31.5);

    // Read-only, the new side is the replacing group's copy.
    doc.SetEditable(false);
    EXPECT_TRUE(doc.GetFreqs(0).isEmpty()) << "no replacing group yet";
    CHarloSystem* kept = static_cast<CHarloSystem*>(mod->GetOrAddReplacingSystemGroup()->AddSystem(QStringLiteral("Dash"), kHarloKindAcoustic));
    // The value 5 differs from the 20 in the model's ordinary SYSTEM, so the next check shows
    // which of the two functions is read.
    Level2(mod, kept, EtlType::Insulation, 5.0);
    EXPECT_DOUBLE_EQ(doc.GetValues(1, 0)[0], 5.0);
    EXPECT_EQ(doc.GetLegends(), QStringList({"Default", "Mod"}));
    // A deleted model is never read: the document looks its functions up anew.
    Project().DeleteModel(2);
    // `fresh` and `kept` belonged to the deleted model and must not be used from here on; the
    // document answers null for the side whose model is gone.
    EXPECT_EQ(doc.GetFunc(1, 0), nullptr);
}
