// The trim dialogs' rules without windows, on the sample car: the working copy that only OK
// commits, the trim dialog's edits on both faces and on the symmetric shell, the user locks, the
// typed values that are refused with the field's name, the layer and damping dialogs, the
// calculation options' change tests and the application table's face swap.
#include "ModifyTestSupport.h"

#include "modify/CDlgModifyDampingLayers.h"
#include "modify/CDlgModifyLayer.h"
#include "modify/CDlgModifyTrim.h"
#include "modify/CDlgModifyTrimAppli.h"
#include "modify/CDlgTrimCalcOption.h"
#include "modify/CTrimEditSession.h"
#include "modify/RevoModifyStringIds.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "trim/CZoTrimDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace modify_test;

namespace {

// The tests open the floor on its face towards this cavity. The right floor is the shell that
// symmetric copying writes to.
const QString kCavity = QStringLiteral("Footwell front-C-L");
const QString kTrimFloor = QStringLiteral("Floor front-L");
const QString kTrimPartner = QStringLiteral("Floor front-R");

/// The document's commit steps as the document would see them.
class TrimCommitDocument : public TestDocument {
public:
    // Records the index and then lets the base class do its work, so the document behaves as
    // usual.
    void SetModelModified(int index, bool recalc) override
    {
        modified.push_back(index);
        TestDocument::SetModelModified(index, recalc);
    }
    // Answers 0 at once and notes only which model the offer was for.
    int OfferRemerge(int index) override
    {
        remerges.push_back(index);
        return 0;
    }
    int GetHybridBuildMode() const override { return buildMode; }
    void SetHybridBuildMode(int mode) override { buildMode = mode; }
    std::vector<int> modified;
    std::vector<int> remerges;
    // Starts at 1 so that a dialog writing 0 leaves a visible trace.
    int buildMode = 1;
};

// Model 0 is the base and model 1 the one being edited. A value copy of model 1's trim database is
// taken at the start and later shows whether an edit slipped through before OK.
class TrimDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog remembers the last cavity and shell beyond its own lifetime, so one test's
        // choice would carry over into the next unless it is cleared here and in TearDown.
        CDlgModifyTrim::ForgetChoices();
        ASSERT_NE(m_doc.AddSampleModel(QStringLiteral("Base Model")), nullptr);
        ASSERT_NE(m_doc.AddSampleModel(QStringLiteral("Modified 1")), nullptr);
        m_db = m_doc.projects[1]->GetASEAData()->GetTrimDatabase();
        ASSERT_NE(m_db, nullptr);
        ASSERT_NE(m_db->GetTrimSet(kTrimFloor), nullptr);
        m_before = std::make_unique<CZoTrimDatabase>();
        *m_before = *m_db;
    }
    void TearDown() override { CDlgModifyTrim::ForgetChoices(); }

    /// The trim dialog on the second model, on the floor's face towards the footwell.
    std::unique_ptr<CDlgModifyTrim> OpenOnFloor(bool symmetric = false)
    {
        // The option is set before the dialog is built, so the dialog sees it from the start.
        m_doc.options.m_symmetricCopy = symmetric ? 1 : 0;
        auto dlg = std::make_unique<CDlgModifyTrim>(1, false);
        // The cavity is chosen first because it decides which face of the shell is shown.
        dlg->SelectCavity(kCavity);
        dlg->SelectShell(kTrimFloor);
        return dlg;
    }
    // Compares contents and not addresses. A test that changes the model on purpose has to refresh
    // m_before, or this would report the test's own change.
    bool ModelUnchanged() const { return *m_db == *m_before; }
    QString LastMessage() const { return m_doc.ui.messages.isEmpty() ? QString() : m_doc.ui.messages.last(); }

    TrimCommitDocument m_doc;
    CZoTrimDatabase* m_db = nullptr;
    std::unique_ptr<CZoTrimDatabase> m_before;
};

// Runs the dialog twice, first leaving without OK and then with it. The scope ending the first
// dialog is what plays the part of Cancel.
TEST_F(TrimDialogsTest, EditsStayInTheCopyUntilOkCommitsThem)
{
    {
        auto dlg = OpenOnFloor();
        ASSERT_TRUE(dlg->IsValid());
        EXPECT_TRUE(dlg->GetCavities().contains(kCavity));
        ASSERT_NE(dlg->GetCurrentMap(), nullptr);
        EXPECT_FALSE(dlg->IsOkEnabled());
        const int trims = dlg->GetCurrentMap()->GetTrimCount();
        ASSERT_GT(trims, 0);
        EXPECT_TRUE(dlg->AddTrim());
        EXPECT_TRUE(dlg->IsOkEnabled());
        EXPECT_EQ(dlg->GetCurrentMap()->GetTrimCount(), trims + 1);
        // The dialog goes without OK (Cancel): the model and the document are as they were.
    }
    EXPECT_TRUE(ModelUnchanged());
    EXPECT_TRUE(m_doc.modified.empty());
    EXPECT_TRUE(m_doc.added.empty());
    // The next opening shows the last cavity and shell with the model's trims.
    auto dlg = std::make_unique<CDlgModifyTrim>(1, false);
    // These choices were made in the dialog that was cancelled, so they are kept apart from the
    // trim edits it dropped.
    EXPECT_EQ(dlg->GetCavity(), kCavity);
    EXPECT_EQ(dlg->GetShell(), kTrimFloor);
    // Count before the new trim, and so also the index of the row that AddTrim appends.
    const int trims = dlg->GetCurrentMap()->GetTrimCount();
    ASSERT_TRUE(dlg->AddTrim());
    const double massBefore = m_db->GetTrimSet(kTrimFloor)->GetMass();
    // Column 1 takes percent. An area of zero keeps the new trim without weight, which is why the
    // mass is expected to stay the same.
    ASSERT_TRUE(dlg->SetAppliedArea(trims, 1, QStringLiteral("0")));
    ASSERT_TRUE(dlg->OnOK());
    // The face is looked up by cavity again, because the maps of the working copy are not those of
    // the model.
    EXPECT_EQ(m_db->GetTrimSet(kTrimFloor)->GetTrimMap(m_db->GetTrimSet(kTrimFloor)->GetFace(kCavity))->GetTrimCount(),
              trims + 1);
    EXPECT_DOUBLE_EQ(m_db->GetTrimSet(kTrimFloor)->GetMass(), massBefore);
    EXPECT_EQ(m_doc.modified, std::vector<int>{1});
    EXPECT_EQ(m_doc.remerges, std::vector<int>{1});
    // The project window let go of the old database's elements and shows the new ones.
    ASSERT_EQ(m_doc.removed.size(), 1u);
    // The model's database object itself stays in place; m_db is still used after the commit and
    // now shows the new contents.
    EXPECT_EQ(m_doc.removed[0].element, m_db);
    // The base model is not touched.
    EXPECT_TRUE(m_doc.projects[0]->GetASEAData()->GetTrimDatabase()->GetTrimSet(kTrimFloor)->GetTrimMap(0)->GetTrimCount()
                + m_doc.projects[0]->GetASEAData()->GetTrimDatabase()->GetTrimSet(kTrimFloor)->GetTrimMap(1)->GetTrimCount()
                < m_db->GetTrimSet(kTrimFloor)->GetTrimMap(0)->GetTrimCount()
                      + m_db->GetTrimSet(kTrimFloor)->GetTrimMap(1)->GetTrimCount());
}

TEST_F(TrimDialogsTest, AreasAreKeptOnBothFacesAndWithinTheShell)
{
    auto dlg = OpenOnFloor();
    CZoTrimMap* face = dlg->GetCurrentMap();
    ASSERT_NE(face, nullptr);
    CZoTrimMapSet* set = dlg->GetCurrentSet();
    // Faces are numbered 0 and 1, so 1 minus the index is the opposite one.
    CZoTrimMap* other = set->GetTrimMap(1 - set->GetFace(kCavity));
    // Adding keeps both faces at the same count, with area 0, also at a full face.
    ASSERT_TRUE(face->SetAppliedArea(0, 1.0 - face->GetTotalTrimArea() + face->GetTrim(0)->GetAppliedArea()));
    // The face is full here, because trim 0 was given all the area the others leave: with a total
    // of 0.7 and trim 0 at 0.3 it gets 1 - 0.7 + 0.3 = 0.6. Adding must still work.
    EXPECT_TRUE(dlg->AddTrim());
    EXPECT_EQ(face->GetTrimCount(), other->GetTrimCount());
    const int last = face->GetTrimCount() - 1;
    EXPECT_EQ(face->GetTrim(last)->GetAppliedArea(), 0.0);
    // A new trim takes the previous trim's make-up.
    EXPECT_TRUE(face->GetTrim(last)->GetLayers().size() == face->GetTrim(last - 1)->GetLayers().size());

    // Cutting trim 0 to 10 % makes room for the 25 % that follows.
    ASSERT_TRUE(dlg->SetAppliedArea(0, 1, QStringLiteral("10")));
    const double shellArea = dlg->GetShellArea();
    ASSERT_GT(shellArea, 0.0);
    // Column 2 takes square metres, so a quarter of the shell's area must be stored as the
    // fraction 0.25.
    ASSERT_TRUE(dlg->SetAppliedArea(last, 2, QString::number(0.25 * shellArea)));
    EXPECT_NEAR(face->GetTrim(last)->GetAppliedArea(), 0.25, 1e-12);
    // The value was typed for one face only, yet the opposite face must carry the same area.
    EXPECT_NEAR(other->GetTrim(last)->GetAppliedArea(), 0.25, 1e-12);
    EXPECT_NEAR(other->GetTrim(0)->GetAppliedArea(), 0.10, 1e-12);

    // Refused values name their field and change nothing.
    const struct {
        // Column 1 is read as percent and column 2 as square metres. The 95 % is refused because
        // trim 0 already holds 10 %, which would make 105 % in total.
        int column;
        QString text;
        int message;
        QString field;
    } refused[] = {
        {1, QStringLiteral("ten"), RevoModifyStr::MsgNotANumber, QStringLiteral("Area(%)")},
        {2, QStringLiteral("-0.1"), RevoModifyStr::MsgNegativeValue, QStringLiteral("Area(m^2)")},
        {1, QStringLiteral("95"), RevoModifyStr::MsgTrimAreaOver, QString()},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(dlg->SetAppliedArea(last, r.column, r.text)) << qPrintable(r.text);
        EXPECT_EQ(LastMessage(), RevoModifyText(r.message, {r.field})) << qPrintable(r.text);
        // The area set earlier must survive each refusal, so the check comes before anything is
        // stored.
        EXPECT_NEAR(face->GetTrim(last)->GetAppliedArea(), 0.25, 1e-12);
    }
    EXPECT_FALSE(dlg->SetSpace(QStringLiteral("-3"), QStringLiteral("0")));
    EXPECT_EQ(LastMessage(), RevoModifyText(RevoModifyStr::MsgNegativeValue, {QStringLiteral("Space thickness (mm)")}));
    EXPECT_FALSE(dlg->SetExcludedShare(QStringLiteral("x")));
    EXPECT_EQ(LastMessage(), RevoModifyText(RevoModifyStr::MsgNotANumber, {QStringLiteral("Excluded area (%)")}));
    // A change of the excluded share below 0.1 points is ignored.
    const double exclude = set->GetExcludeTrimArea();
    EXPECT_FALSE(dlg->SetExcludedShare(QString::number(exclude * 100.0 + 0.05)));
    EXPECT_TRUE(dlg->SetExcludedShare(QString::number(exclude * 100.0 + 1.0)));
    // The set is fetched again from the dialog instead of going through the earlier pointer.
    EXPECT_NEAR(dlg->GetCurrentSet()->GetExcludeTrimArea(), exclude + 0.01, 1e-12);

    // Deleting removes the same row on both faces.
    const int count = face->GetTrimCount();
    EXPECT_TRUE(dlg->DeleteTrim(0));
    EXPECT_EQ(face->GetTrimCount(), count - 1);
    EXPECT_EQ(other->GetTrimCount(), count - 1);
    // A row beyond the end is refused and must not reach the trims.
    EXPECT_FALSE(dlg->DeleteTrim(count + 3));
}

// Restoring works per shell. The first half undoes the only shell that was edited, the second
// leaves an edit on another shell standing.
TEST_F(TrimDialogsTest, RestoreTakesTheModelBackWithoutTouchingIt)
{
    auto dlg = OpenOnFloor();
    ASSERT_TRUE(dlg->AddTrim());
    // Another shell changed too: OK stays enabled after the floor's restore.
    dlg->SelectShell(kTrimFloor);
    ASSERT_TRUE(dlg->SetSpace(QStringLiteral("2"), QStringLiteral("0")));
    ASSERT_TRUE(dlg->RestoreShell());
    // Both edits so far were made on the floor, so nothing differs from the model any more and OK
    // has to go off.
    EXPECT_FALSE(dlg->IsOkEnabled());
    EXPECT_TRUE(*dlg->Session().GetWorkingDatabase() == *m_db);
    EXPECT_TRUE(ModelUnchanged());

    // Edits the floor again and then a shell of another cavity, so that two shells differ before
    // only the second is restored.
    ASSERT_TRUE(dlg->AddTrim());
    dlg->SelectCavity(QStringLiteral("Cabin front"));
    dlg->SelectShell(QStringLiteral("Floor seat-L"));
    ASSERT_NE(dlg->GetCurrentMap(), nullptr);
    ASSERT_TRUE(dlg->AddTrim());
    ASSERT_TRUE(dlg->RestoreShell());
    EXPECT_TRUE(dlg->IsOkEnabled()); // the floor's edit is still there
    EXPECT_TRUE(ModelUnchanged());
}

TEST_F(TrimDialogsTest, LockedShellsRefuseEveryEditAndAreNotReadOut)
{
    // The locks are set in the model before the dialog opens, so its working copy takes them over.
    // The reference copy is renewed afterwards, because otherwise the locks themselves would count
    // as a change.
    m_db->GetTrimSet(kTrimFloor)->SetLockNum(1);
    m_db->GetTrimSet(kTrimPartner)->SetLockNum(1);
    *m_before = *m_db;
    auto dlg = OpenOnFloor();
    ASSERT_NE(dlg->GetCurrentMap(), nullptr);
    EXPECT_FALSE(dlg->CanEdit());
    // A locked shell stays selectable and listed, but its trims are not given out.
    EXPECT_TRUE(dlg->GetTrimRows().empty());
    ASSERT_FALSE(dlg->GetShellRows().empty());
    for (const auto& row : dlg->GetShellRows())
        if (row.name == kTrimFloor)
            EXPECT_EQ(row.mark, QStringLiteral("L"));
    const QString lock = RevoModifyText(RevoModifyStr::MsgPanelLocked, {kTrimFloor});
    // Collected as callables so that one loop can hold every edit to the same rule: it returns
    // false and gives exactly one message naming the shell.
    const std::function<bool()> edits[] = {
        [&] { return dlg->AddTrim(); },
        [&] { return dlg->DeleteTrim(0); },
        [&] { return dlg->SetAppliedArea(0, 1, QStringLiteral("5")); },
        [&] { return dlg->SetSpace(QStringLiteral("3"), QStringLiteral("0")); },
        [&] { return dlg->SetExcludedShare(QStringLiteral("12")); },
        [&] { return dlg->RestoreShell(); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        // Cleared before each edit, so that a missing or doubled message is noticed for that very
        // edit.
        m_doc.ui.messages.clear();
        EXPECT_FALSE(edits[i]()) << i;
        EXPECT_EQ(m_doc.ui.messages, QStringList{lock}) << i;
    }
    // The layer and damping dialogs get their trims from these targets, so an empty one keeps them
    // away from a locked shell too.
    EXPECT_EQ(dlg->GetTrimTargets(0).trim, nullptr);
    EXPECT_FALSE(dlg->IsOkEnabled());

    // The face swap of the application table refuses the locked shell as well.
    CDlgModifyTrimAppli table(dlg->Session().GetWorkingDatabase());
    EXPECT_FALSE(table.SwapFaceTrims(kTrimFloor));

    // A copy that changed a locked set anyway is not committed.
    dlg->Session().GetWorkingDatabase()->GetTrimSet(kTrimFloor)->SetExcludeTrimArea(0.2);
    // The change above went straight to the working database and past the dialog's checks. Commit
    // has to detect it by itself and refuse the whole copy, not just the locked set.
    EXPECT_FALSE(dlg->Session().Commit());
    EXPECT_TRUE(ModelUnchanged());
    EXPECT_TRUE(m_doc.modified.empty());
}

TEST_F(TrimDialogsTest, SymmetricCopyRepeatsEditsButSkipsALockedPartner)
{
    for (bool partnerLocked : {false, true}) {
        // Written to the model before each dialog opens. The dialog goes without OK, so both
        // rounds start from the same trims.
        m_db->GetTrimSet(kTrimPartner)->SetLockNum(partnerLocked ? 2 : 0);
        auto dlg = OpenOnFloor(true);
        CZoTrimMapSet* partner = dlg->Session().GetWorkingDatabase()->GetTrimSet(kTrimPartner);
        // Both faces are summed, so the test need not know which face of the partner matches the
        // floor's.
        const int before = partner->GetTrimMap(0)->GetTrimCount() + partner->GetTrimMap(1)->GetTrimCount();
        const double exclude = partner->GetExcludeTrimArea();
        ASSERT_TRUE(dlg->AddTrim());
        // Seven percent, expected on the partner as 0.07.
        ASSERT_TRUE(dlg->SetExcludedShare(QStringLiteral("7")));
        const int after = partner->GetTrimMap(0)->GetTrimCount() + partner->GetTrimMap(1)->GetTrimCount();
        // The edits on the floor itself succeed in both rounds; a locked partner is left out and
        // does not block them.
        if (partnerLocked) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(partner->GetExcludeTrimArea(), exclude);
            // Without a partner trim, the dialogs opened from these targets cannot write to the
            // locked shell either.
            EXPECT_EQ(dlg->GetTrimTargets(0).partner, nullptr);
        } else {
            EXPECT_GT(after, before);
            EXPECT_NEAR(partner->GetExcludeTrimArea(), 0.07, 1e-12);
        }
    }
}

TEST_F(TrimDialogsTest, CalcOptionsChangeTestsAndCheckedValues)
{
    const struct {
        // The limit lies at 0.999: 0.9989 still counts as a reduced factor and selects choice 1,
        // while 0.999 itself counts as 1 and selects choice 0.
        double factor;
        int choice;
    } factors[] = {{0.8, 1}, {0.9989, 1}, {0.999, 0}, {1.0, 0}};
    for (const auto& f : factors) {
        CDlgTrimCalcOption options;
        options.m_factor = f.factor;
        options.OnInit();
        EXPECT_EQ(options.m_factorChoice, f.choice) << f.factor;
    }
    // The fields are filled before OnInit, as the trim dialog does through FillCalcOptions. The
    // changes tested below are made after it.
    auto fresh = [] {
        CDlgTrimCalcOption o;
        o.m_maxFieldAngle = 78;
        o.m_fieldAngleRes = 100;
        o.m_calcMethod = 1;
        o.m_initCavityIDlf = 0.00123;
        o.OnInit();
        return o;
    };
    CDlgTrimCalcOption rebuild = fresh();
    // Choosing another rebuild mode counts as a change and as a change of the factor, but not as
    // one of the calculation options.
    rebuild.m_hybridRebuildChoice = 1;
    EXPECT_TRUE(rebuild.IsModified());
    EXPECT_TRUE(rebuild.IsFactorChanged());
    EXPECT_FALSE(rebuild.AreOptionsChanged());
    CDlgTrimCalcOption idlf = fresh();
    // 0.00123 and 0.0012301 both round to 1.23e-3 at three significant digits, so retyping the
    // shown value does not count as an edit.
    ASSERT_TRUE(idlf.OnOK(QStringLiteral("78"), QStringLiteral("100"), QStringLiteral("0.0012301")));
    EXPECT_FALSE(idlf.IsModified()); // beyond the third digit
    CDlgTrimCalcOption plate;
    plate.m_plateDefaults = true;
    plate.OnInit();
    // With the plate defaults preset, the options already count as changed although nothing has
    // been typed, and the switch for them is disabled.
    EXPECT_TRUE(plate.AreOptionsChanged());
    EXPECT_FALSE(plate.IsPlateDefaultsEnabled());

    const struct {
        // 91 and 9 lie one step outside the allowed ranges of 0 to 90 and 10 to 1000. "7x" must be
        // refused as a whole and not read as 7, and an IDLF of zero fails because it must be
        // positive.
        QString angle, resolution, idlf;
        QString message;
    } refused[] = {
        {"91", "100", "1e-3", RevoModifyText(RevoModifyStr::MsgValueOutOfRange, {"Max field angle", "0", "90"})},
        {"78", "9", "1e-3", RevoModifyText(RevoModifyStr::MsgValueOutOfRange, {"Field angle resolution", "10", "1000"})},
        {"7x", "100", "1e-3", RevoModifyText(RevoModifyStr::MsgNotANumber, {"Max field angle"})},
        {"78", "100", "none", RevoModifyText(RevoModifyStr::MsgNotANumber, {"Initial cavity IDLF"})},
        {"78", "100", "0", RevoModifyText(RevoModifyStr::MsgNotPositive, {"Initial cavity IDLF"})},
    };
    for (const auto& r : refused) {
        CDlgTrimCalcOption o = fresh();
        m_doc.ui.messages.clear();
        EXPECT_FALSE(o.OnOK(r.angle, r.resolution, r.idlf)) << qPrintable(r.angle + r.resolution + r.idlf);
        EXPECT_EQ(m_doc.ui.messages, QStringList{r.message});
        // The fields keep their opening values after a refusal, also where the angle was valid and
        // only a later field was not.
        EXPECT_EQ(o.m_maxFieldAngle, 78);
        EXPECT_EQ(o.m_initCavityIDlf, 0.00123);
    }

    // The trim dialog writes the options into its copy and the rebuild choice only with OK.
    auto dlg = OpenOnFloor();
    CDlgTrimCalcOption o;
    dlg->FillCalcOptions(o);
    o.OnInit();
    o.m_calcMethod = 0;
    o.m_hybridRebuildChoice = 0;
    // Passing the dialog's own IDLF text back leaves that option as it was.
    ASSERT_TRUE(o.OnOK(QStringLiteral("60"), QStringLiteral("50"), o.m_initCavityIDlfText));
    dlg->ApplyCalcOptions(o);
    EXPECT_EQ(dlg->Session().GetWorkingDatabase()->GetTrimCalcMethod(), 0);
    EXPECT_EQ(dlg->Session().GetWorkingDatabase()->GetFieldAngleRes(), 50);
    // The options are already in the working copy here, but the rebuild choice belongs to the
    // document and must wait for OK.
    EXPECT_EQ(m_doc.buildMode, 1);
    EXPECT_TRUE(ModelUnchanged());
    ASSERT_TRUE(dlg->OnOK());
    // Only the commit passes on the rebuild choice and brings the options into the model.
    EXPECT_EQ(m_doc.buildMode, 0);
    EXPECT_EQ(m_db->GetMaxFieldAngle(), 60.0);
}

TEST_F(TrimDialogsTest, LayerDialogChecksTypedValuesByTypeAndMethod)
{
    auto dlg = OpenOnFloor();
    // Row 0 on the floor. The layer dialog gets this trim of the working copy and edits a copy of
    // its layers.
    CDlgModifyTrim::TrimTargets targets = dlg->GetTrimTargets(0);
    ASSERT_NE(targets.trim, nullptr);
    CZoTrimDatabase* work = dlg->Session().GetWorkingDatabase();
    CDlgModifyLayer layers(dlg->Session().GetModelData(), work, kCavity, kTrimFloor, targets.trim, nullptr);
    using L = CDlgModifyLayer;
    // Puts the dialog into a known state for one case. The type is chosen first and the texts are
    // written afterwards, so they replace whatever the choice left in the fields.
    auto set = [&](int type, std::initializer_list<std::pair<int, const char*>> values) {
        layers.ChooseType(type);
        // Fields not listed in a case count as zero. That is how the fibre without a porosity is
        // made.
        for (int f : L::Fields())
            layers.m_text[f] = QStringLiteral("0");
        for (const auto& [field, text] : values)
            layers.m_text[field] = QString::fromLatin1(text);
    };
    const struct {
        // The same fibre passes under method 1 but is refused under method 0, which wants a
        // positive porosity. The gap rows show the opposite: a negative flow resistivity is
        // refused under both.
        int method;
        int type;
        std::initializer_list<std::pair<int, const char*>> values;
        int message; ///< 0: accepted
        // The field the message must name; 0 means that the message names none.
        int field;
    } cases[] = {
        {1, L::kFibre, {{L::kThickness, "10"}, {L::kDensity, "50"}, {L::kFlowRes, "20000"}}, 0, 0},
        {0, L::kFibre, {{L::kThickness, "10"}, {L::kDensity, "50"}, {L::kFlowRes, "20000"}},
         RevoModifyStr::MsgInvalidProperties, L::kPorosity},
        {1, L::kFoam, {{L::kThickness, "10"}, {L::kDensity, "50"}, {L::kYoung, "-3e5"}},
         RevoModifyStr::MsgInvalidProperties, L::kYoung},
        {0, L::kGap, {{L::kThickness, "5"}, {L::kDensity, "1.2"}, {L::kFlowRes, "-1"}}, RevoModifyStr::MsgNegativeValue, L::kFlowRes},
        {1, L::kGap, {{L::kThickness, "5"}, {L::kDensity, "1.2"}, {L::kFlowRes, "-1"}}, RevoModifyStr::MsgNegativeValue, L::kFlowRes},
        {1, L::kPlate, {{L::kThickness, "2"}, {L::kDensity, "1800"}, {L::kYoung, "2e11"}, {L::kPoisson, "0.3"}, {L::kLossFactor, "-0.01"}},
         RevoModifyStr::MsgNegativeValue, L::kLossFactor},
        {1, L::kPlate, {{L::kThickness, "2"}, {L::kDensity, "-1800"}, {L::kYoung, "2e11"}, {L::kPoisson, "0.3"}},
         RevoModifyStr::MsgNegativeValue, L::kDensity},
        {1, L::kPlate, {{L::kThickness, "two"}, {L::kDensity, "1800"}, {L::kYoung, "2e11"}, {L::kPoisson, "0.3"}},
         RevoModifyStr::MsgNotANumber, L::kThickness},
        {1, L::kPlate, {{L::kThickness, "-2"}, {L::kDensity, "1800"}, {L::kYoung, "2e11"}, {L::kPoisson, "0.3"}},
         RevoModifyStr::MsgNegativeValue, L::kThickness},
        {1, L::kPlate, {{L::kThickness, "2"}, {L::kDensity, "1800"}, {L::kYoung, "2e11"}, {L::kPoisson, "0.6"}},
         RevoModifyStr::MsgLayersNotComputable, 0},
        {1, L::kNoType, {{L::kThickness, "2"}}, RevoModifyStr::MsgChooseLayerType, 0},
    };
    for (const auto& c : cases) {
        // The method is read from the working database, so it has to be set there before each Add.
        work->SetTrimCalcMethod(c.method);
        set(c.type, c.values);
        m_doc.ui.messages.clear();
        // Read afresh in every round, because an accepted layer stays in the copy and raises the
        // count for the cases after it.
        const int count = layers.GetCopy().GetLayerCount();
        const bool added = layers.Add();
        EXPECT_EQ(added, c.message == 0) << c.type << " method " << c.method;
        // A refused layer must not remain in the copy.
        EXPECT_EQ(layers.GetCopy().GetLayerCount(), count + (added ? 1 : 0));
        if (c.message == 0)
            continue;
        // One message per refusal, even where several fields could be faulted. It must exist
        // before its text is read.
        ASSERT_EQ(m_doc.ui.messages.size(), 1) << c.type;
        if (c.message == RevoModifyStr::MsgInvalidProperties) // the rule's text, then the first field that breaks it
            EXPECT_EQ(m_doc.ui.messages[0], RevoModifyText(c.message) + QLatin1Char('\n')
                                                + RevoModifyText(RevoModifyStr::MsgNotPositive, {L::FieldName(c.field)}));
        else if (c.field)
            EXPECT_EQ(m_doc.ui.messages[0], RevoModifyText(c.message, {L::FieldName(c.field)}));
        else if (c.message != RevoModifyStr::MsgLayersNotComputable)
            EXPECT_EQ(m_doc.ui.messages[0], RevoModifyText(c.message));
        else
            EXPECT_TRUE(m_doc.ui.messages[0].startsWith(QStringLiteral("The layers cannot be computed")));
    }
    // A plate stores G = E / (2 (1 + nu)).
    work->SetTrimCalcMethod(1);
    set(L::kPlate, {{L::kThickness, "2"}, {L::kDensity, "7800"}, {L::kYoung, "2.0e11"}, {L::kPoisson, "0.3"}});
    ASSERT_TRUE(layers.Add());
    const CZoTrimLayer* plate = layers.GetCopy().GetLayer(layers.GetCopy().GetLayerCount() - 1);
    // 2.0e11 * 0.5 / 1.3 is about 7.69e10 Pa. The shear modulus is derived from the two typed
    // values and not asked for.
    EXPECT_DOUBLE_EQ(plate->m_dG, 2.0e11 * 0.5 / 1.3);
    // Thickness is typed in millimetres and stored in metres.
    EXPECT_DOUBLE_EQ(plate->m_dThickness, 0.002);
    // Up on the first and down on the last layer do nothing.
    EXPECT_FALSE(layers.MoveUp(0));
    // Taken with the copy's current layer count, since the accepted layers have moved the last
    // index.
    EXPECT_FALSE(layers.MoveDown(layers.GetCopy().GetLayerCount() - 1));
    // The trims of the copy are untouched until OK.
    EXPECT_NE(targets.trim->GetLayerCount(), layers.GetCopy().GetLayerCount());
    // With this switch on, OK gives each layer other than a plate an offset of 0.001 and sets
    // plates to 0, as the loop below checks.
    layers.m_tDist = true;
    ASSERT_TRUE(layers.OnOK());
    EXPECT_EQ(targets.trim->GetLayerCount(), layers.GetCopy().GetLayerCount());
    for (const auto& layer : targets.trim->GetLayers())
        EXPECT_EQ(layer->m_dUnpeakOffset, layer->GetType() == CZoTrimLayer::plate ? 0.0 : 0.001);
}

TEST_F(TrimDialogsTest, LockedLayersAreNeitherShownNorChanged)
{
    auto dlg = OpenOnFloor();
    CDlgModifyTrim::TrimTargets targets = dlg->GetTrimTargets(0);
    ASSERT_NE(targets.trim, nullptr);
    // Moving layer 0 down and layer 1 up both need a second layer.
    ASSERT_GT(targets.trim->GetLayerCount(), 1);
    CZoTrimDatabase* work = dlg->Session().GetWorkingDatabase();
    // Turns the first layer into one that belongs to a locked part. Its first two name lines are
    // the number and name under which the part is added to the list below.
    CZoTrimLayer* first = targets.trim->GetLayer(0);
    first->SetNameLine(0, QStringLiteral("901"));
    first->SetNameLine(1, QStringLiteral("Locked foam"));
    // A value other than zero, so that the "0" shown later is known to be hidden and not simply
    // the real density.
    first->m_dDensity = 33.0;
    CZoTrimPartsList& parts = work->GetTrimPartsList();
    // The lock sits on the part in the parts list, not on the layer, so the dialog has to find it
    // through the layer's number and name.
    parts.GetTrimPart(parts.AddPart(901, QStringLiteral("Locked foam")))->SetLockNum(3);

    CDlgModifyLayer layers(dlg->Session().GetModelData(), work, kCavity, kTrimFloor, targets.trim, nullptr);
    using L = CDlgModifyLayer;
    ASSERT_TRUE(layers.ShowLayer(0));
    EXPECT_TRUE(layers.IsShownLayerLocked());
    // Number and name stay readable, while the properties are shown as zero and the type as
    // "Locked".
    EXPECT_EQ(layers.m_layerText, QStringLiteral("901;Locked foam"));
    EXPECT_EQ(layers.m_text[L::kDensity], QStringLiteral("0"));
    EXPECT_EQ(layers.GetGridRows()[0].type, QStringLiteral("Locked"));
    // Moving the unlocked layer 1 up is refused too, because it would push the locked layer 0
    // down.
    const std::function<bool()> edits[] = {
        [&] { return layers.Delete(0); },
        [&] { return layers.MoveDown(0); },
        [&] { return layers.MoveUp(1); },
        [&] { return layers.Apply(0); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        m_doc.ui.messages.clear();
        EXPECT_FALSE(edits[i]()) << i;
        EXPECT_EQ(m_doc.ui.messages, QStringList{RevoModifyText(RevoModifyStr::MsgLayerLocked)}) << i;
    }
    // Apply was among the refused edits; had it gone through, the zeros shown in the fields would
    // have overwritten the real density.
    EXPECT_EQ(layers.GetCopy().GetLayer(0)->m_dDensity, 33.0);
}

TEST_F(TrimDialogsTest, DampingDialogKeepsTwoLayersAndItsPercentage)
{
    // Symmetric copying is switched on so that the targets include the partner shell's two trims.
    auto dlg = OpenOnFloor(true);
    // A new trim has its row on all four faces.
    ASSERT_TRUE(dlg->AddTrim());
    // The new trim is the last row.
    const int row = dlg->GetCurrentMap()->GetTrimCount() - 1;
    CDlgModifyTrim::TrimTargets t = dlg->GetTrimTargets(row);
    ASSERT_NE(t.trim, nullptr);
    ASSERT_NE(t.otherFace, nullptr);
    ASSERT_NE(t.partner, nullptr);
    ASSERT_NE(t.partnerOtherFace, nullptr);
    using D = CDlgModifyDampingLayers;
    // All four trims are passed in, so one OK has to write the same damping to each of them.
    auto damping = std::make_unique<D>(dlg->Session().GetWorkingDatabase(), kTrimFloor, t.trim, t.otherFace, t.partner,
                                       t.partnerOtherFace);
    // Only the plate: two layers may be added, a third is refused.
    while (damping->GetEntryCount() > 1)
        ASSERT_TRUE(damping->Delete(damping->GetEntryCount() - 1));
    // Entry 0 is the plate itself and cannot be deleted, which is why the loop above stops at one
    // entry.
    EXPECT_FALSE(damping->Delete(0));
    // These texts stay in the fields, so both calls of Add below take a layer with the same
    // values, 2 mm thick.
    const std::pair<int, QString> values[] = {{D::kThickness, "2"}, {D::kDensity, "1500"}, {D::kYoung, "1e9"},
                                              {D::kShear, "4e8"},   {D::kLossFactor, "0.2"}};
    for (const auto& [f, text] : values)
        damping->m_text[f] = text;
    EXPECT_TRUE(damping->Add());
    EXPECT_TRUE(damping->Add());
    m_doc.ui.messages.clear();
    // The limit is two damping layers on the plate, and the message names the shell.
    EXPECT_FALSE(damping->Add());
    EXPECT_EQ(m_doc.ui.messages, QStringList{RevoModifyText(RevoModifyStr::MsgTooManyDampingLayers, {kTrimFloor})});
    // Entry 1 is the first damping layer. A refused Apply leaves the invalid text in the field but
    // not in the layer.
    damping->m_text[D::kDensity] = QStringLiteral("-1");
    EXPECT_FALSE(damping->Apply(1));
    EXPECT_EQ(m_doc.ui.messages.last(), RevoModifyText(RevoModifyStr::MsgNegativeValue, {D::FieldName(D::kDensity)}));
    damping->m_percentOn = true;
    // Half a percent is refused and 1 % is accepted, so the smallest value shown to pass is 1.
    damping->m_text[D::kPercent] = QStringLiteral("0.5");
    EXPECT_FALSE(damping->OnOK());
    damping->m_text[D::kPercent] = QStringLiteral("1");
    ASSERT_TRUE(damping->OnOK());
    for (CZoTrim* trim : {t.trim, t.otherFace, t.partner, t.partnerOtherFace}) {
        if (!trim)
            continue;
        // Three base layers: the plate and the two damping layers added above.
        EXPECT_EQ(trim->GetBaseLayerCount(), 3);
        EXPECT_EQ(trim->GetDampingPercent(), 1.0);
    }
    // A setting of 1 % opens set again and survives an OK.
    damping = std::make_unique<D>(dlg->Session().GetWorkingDatabase(), kTrimFloor, t.trim, nullptr, nullptr, nullptr);
    // Reading 1 % back must not be mistaken for a switched-off setting, or the next OK would lose
    // it.
    EXPECT_TRUE(damping->m_percentOn);
    ASSERT_TRUE(damping->OnOK());
    EXPECT_EQ(t.trim->GetDampingPercent(), 1.0);
    // The damping dialog wrote to the trims directly, so the trim dialog is told that this row
    // changed before its rows are read.
    dlg->TrimEdited(row, true);
    const auto rows = dlg->GetTrimRows();
    // Two layers of 2 mm each; the plate's own thickness is not counted.
    EXPECT_NEAR(rows[size_t(row)].dampingMm, 4.0, 1e-9);
}

// A swap exchanges what the faces carry, not the faces themselves. Doing it twice must therefore
// give back the start, and the cavity of each face index stays the same throughout.
TEST_F(TrimDialogsTest, SwappingFacesTwiceRestoresThem)
{
    auto dlg = OpenOnFloor();
    CDlgModifyTrimAppli table(dlg->Session().GetWorkingDatabase());
    const auto rows = table.GetRows();
    ASSERT_FALSE(rows.empty());
    // Without this flag the check inside the loop would pass silently if the floor were not in the
    // table.
    bool floorListed = false;
    for (const auto& row : rows)
        if (row.shell == kTrimFloor) {
            floorListed = true;
            EXPECT_TRUE(row.faces[0].carriesTrims || row.faces[1].carriesTrims);
        }
    EXPECT_TRUE(floorListed);
    // The set of the working copy, which both the trim dialog and the table act on.
    CZoTrimMapSet* set = dlg->Session().GetWorkingDatabase()->GetTrimSet(kTrimFloor);
    // Make the faces differ, so that the swap shows.
    ASSERT_TRUE(dlg->AddTrim());
    // Gives the footwell face a 4 mm space; the opposite face is reset just below so that the two
    // are sure to differ.
    ASSERT_TRUE(dlg->SetSpace(QStringLiteral("4"), QStringLiteral("0")));
    const int face = set->GetFace(kCavity);
    set->GetTrimMap(1 - face)->ResetSpace();
    // Copies by value are needed because the swap changes the set's own maps, and pointers to them
    // would show the new state.
    CZoTrimMap before0(set->GetTrimMap(0)->GetName());
    before0 = *set->GetTrimMap(0);
    CZoTrimMap before1(set->GetTrimMap(1)->GetName());
    before1 = *set->GetTrimMap(1);
    const QString cavity0 = set->GetCavity(0);
    ASSERT_TRUE(table.SwapFaceTrims(kTrimFloor));
    EXPECT_EQ(set->GetCavity(0), cavity0);
    // GetSpace fills both arguments. The share is fetched only because the call needs it and is
    // not compared.
    double t0 = 0, t1 = 0, share = 0;
    set->GetTrimMap(0)->GetSpace(t0, share);
    before1.GetSpace(t1, share);
    // After one swap face 0 must have the space that face 1 had before.
    EXPECT_EQ(t0, t1);
    ASSERT_TRUE(table.SwapFaceTrims(kTrimFloor));
    EXPECT_EQ(set->GetCavity(0), cavity0);
    for (int f = 0; f < 2; ++f) {
        // After the second swap each face is compared with its own earlier copy, no longer with
        // the opposite one.
        const CZoTrimMap& before = f == 0 ? before0 : before1;
        EXPECT_EQ(set->GetTrimMap(f)->GetTrimCount(), before.GetTrimCount());
        double a = 0, b = 0;
        set->GetTrimMap(f)->GetSpace(a, share);
        before.GetSpace(b, share);
        EXPECT_EQ(a, b) << f;
    }
    // A shell whose faces carry no trims is not swapped.
    for (const auto& row : table.GetRows())
        if (!row.faces[0].carriesTrims && !row.faces[1].carriesTrims) {
            // One such shell is enough, so the loop stops after the first; if the sample had none,
            // nothing would be checked here.
            EXPECT_FALSE(table.SwapFaceTrims(row.shell)) << qPrintable(row.shell);
            break;
        }
}

} // namespace
