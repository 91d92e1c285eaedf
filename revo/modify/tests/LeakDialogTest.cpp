// The leak dialog's rules without windows, on the sample car: the typed sizes refused with the
// field's name, the cavity pair and its shells, new, changed and deleted leaks on the working copy
// and on the symmetric shell (paired by the edited leak's own position), user locks, Cancel that
// leaves the model as it was and OK that recomputes the model's leak couplings.
#include "ModifyTestSupport.h"

#include "modify/CDlgLeakClf.h"
#include "modify/CDlgLeakProps.h"
#include "modify/RevoModifyStringIds.h"

#include "model/CSEAModelData.h"

#include "trim/CZoLeak.h"
#include "trim/CZoTrimDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace modify_test;

namespace {

// kFloor is a shell between kFootwell and kUnderbody, and kPartner is the shell that the symmetric
// copy pairs with it. The tests rely on these names existing in the sample model.
const QString kFootwell = QStringLiteral("Footwell front-C-L");
const QString kUnderbody = QStringLiteral("Underbody");
const QString kFloor = QStringLiteral("Floor front-L");
const QString kPartner = QStringLiteral("Floor front-R");

// Records each SetModelModified call before passing it on, so a test can tell an edit that stayed
// in the dialog's copy (no entry) from one that reached the model.
class CommitDocument : public TestDocument {
public:
    void SetModelModified(int index, bool recalc) override
    {
        modified.push_back({index, recalc});
        TestDocument::SetModelModified(index, recalc);
    }
    std::vector<std::pair<int, bool>> modified;
};

// Builds properties directly, without PrepareNewLeak, so the four texts reach Read or ApplyProps
// exactly as given and no default depth or name is filled in from the model.
CDlgLeakProps Props(int kind, const QString& d, const QString& w, const QString& l, const QString& r)
{
    CDlgLeakProps props(kFloor);
    props.m_kind = kind;
    props.m_text[CDlgLeakProps::kDepth] = d;
    props.m_text[CDlgLeakProps::kFirstSize] = w;
    props.m_text[CDlgLeakProps::kSecondSize] = l;
    props.m_text[CDlgLeakProps::kResistance] = r;
    return props;
}

class LeakDialogTest : public ::testing::Test {
protected:
    // Two copies of the sample car are loaded: the dialogs edit index 1, and index 0 serves to
    // show that the other model stays as it was. The floor must start without leaks, since the
    // tests count from zero.
    void SetUp() override
    {
        ASSERT_NE(m_doc.AddSampleModel(QStringLiteral("Base Model")), nullptr);
        ASSERT_NE(m_doc.AddSampleModel(QStringLiteral("Modified 1")), nullptr);
        m_db = m_doc.projects[1]->GetASEAData()->GetTrimDatabase();
        ASSERT_NE(m_db, nullptr);
        ASSERT_NE(m_db->GetTrimSet(kFloor), nullptr);
        ASSERT_EQ(m_db->GetTrimSet(kFloor)->GetLeakCount(), 0);
        // A copy by value, taken before any dialog exists. A test that changes m_db directly has
        // to assign it to m_before again, or ModelUnchanged would report the test's own setup as a
        // change.
        m_before = std::make_unique<CZoTrimDatabase>();
        *m_before = *m_db;
    }
    // The selections go from first cavity to second cavity to shell, because the second list
    // depends on the first cavity and the shells depend on the pair. The symmetric option is set
    // before the dialog is made.
    std::unique_ptr<CDlgLeakClf> OpenOnFloor(bool symmetric = false)
    {
        m_doc.options.m_symmetricCopy = symmetric ? 1 : 0;
        auto dlg = std::make_unique<CDlgLeakClf>(1);
        dlg->SelectFirstCavity(kFootwell);
        dlg->SelectSecondCavity(kUnderbody);
        dlg->SelectShell(kFloor);
        return dlg;
    }
    /// A new leak of the chosen shell with the given kind and sizes.
    bool AddLeak(CDlgLeakClf& dlg, int kind, const QString& w = QStringLiteral("0.002"),
                 const QString& l = QStringLiteral("0.3"))
    {
        // PrepareNewLeak fills in shell, name and depth for the chosen shell. Only kind and the
        // two sizes are replaced below, so depth and resistance go to ApplyProps as prepared. A
        // refusal, as for a locked shell, ends the helper with false.
        CDlgLeakProps props;
        if (!dlg.PrepareNewLeak(props))
            return false;
        props.m_kind = kind;
        props.m_text[CDlgLeakProps::kFirstSize] = w;
        props.m_text[CDlgLeakProps::kSecondSize] = l;
        return dlg.ApplyProps(props);
    }
    // Reads the set from the session's working database, where edits land before OK; m_db would
    // still show the old state.
    CZoTrimMapSet* Work(CDlgLeakClf& dlg, const QString& shell) const
    {
        return dlg.Session().GetWorkingDatabase()->GetTrimSet(shell);
    }
    bool ModelUnchanged() const { return *m_db == *m_before; }
    QString LastMessage() const { return m_doc.ui.messages.isEmpty() ? QString() : m_doc.ui.messages.last(); }

    CommitDocument m_doc;
    CZoTrimDatabase* m_db = nullptr;
    std::unique_ptr<CZoTrimDatabase> m_before;
};

TEST_F(LeakDialogTest, TypedSizesAreCheckedByKindAndRefusalsNameTheField)
{
    using P = CDlgLeakProps;
    // The texts stand in the order depth, first size, second size, resistance. The cases fix the
    // limits: depth and first size must be above zero, the second size too unless the leak is a
    // circle, while a resistance of 0 passes and -1 does not. Units in the text and "nan" are
    // refused.
    struct Case {
        int kind;
        const char *d, *w, *l, *r;
        bool ok;
        QString field; // named in the message when refused
    } cases[] = {
        {P::kSlit, "0.001", "0.002", "0.3", "0", true, {}},
        {P::kRectangle, "0.001", "0.01", "0.02", "5", true, {}},
        {P::kCircle, "0.001", "0.01", "0", "0", true, {}},       // a hole has no second size
        {P::kCircle, "0.001", "0.01", "abc", "0", true, {}},     // ... not even a typed one
        {P::kSlit, "0.001", "0.002", "0", "0", false, P::FieldName(P::kSecondSize)},
        {P::kRectangle, "0", "0.01", "0.02", "0", false, P::FieldName(P::kDepth)},
        {P::kCircle, "0.001", "-0.01", "0", "0", false, QStringLiteral("Diameter (m)")},
        {P::kSlit, "0.001", "0.002", "0.3", "-1", false, P::FieldName(P::kResistance)},
        {P::kSlit, "1mm", "0.002", "0.3", "0", false, P::FieldName(P::kDepth)},
        {P::kRectangle, "0.001", "nan", "0.02", "0", false, P::FieldName(P::kFirstSize)},
    };
    for (const Case& c : cases) {
        m_doc.ui.messages.clear();
        P::Values v;
        const bool ok = Props(c.kind, c.d, c.w, c.l, c.r).Read(v);
        EXPECT_EQ(ok, c.ok) << c.kind << " " << c.d << " " << c.w << " " << c.l << " " << c.r;
        if (c.ok) {
            EXPECT_TRUE(m_doc.ui.messages.isEmpty());
            // Read hands back the number as typed, so for a circle typed as 0.01 this is still the
            // diameter and not the radius.
            EXPECT_DOUBLE_EQ(v.first, QString::fromLatin1(c.w).toDouble());
        } else {
            ASSERT_EQ(m_doc.ui.messages.size(), 1);
            // One message per refusal, opening with the field's name and a colon. The first size
            // of a circle goes by "Diameter (m)" there.
            EXPECT_TRUE(m_doc.ui.messages[0].startsWith(c.field + QLatin1Char(':'))) << qPrintable(m_doc.ui.messages[0]);
        }
    }
}

TEST_F(LeakDialogTest, CavityPairListsItsShellsAndNewLeaksTakeThePlatesDepth)
{
    auto dlg = OpenOnFloor();
    ASSERT_TRUE(dlg->IsValid());
    EXPECT_TRUE(dlg->GetCavities().contains(kFootwell));
    EXPECT_TRUE(dlg->GetSecondCavities().contains(kUnderbody));
    EXPECT_FALSE(dlg->GetSecondCavities().contains(kFootwell));
    EXPECT_FALSE(dlg->GetSecondCavities().contains(QStringLiteral("Trunk"))); // not connected
    ASSERT_EQ(dlg->GetShell(), kFloor);
    EXPECT_TRUE(dlg->GetLeakRows().empty());
    // Nothing has been edited yet, so there is nothing for OK to store; the first changes below
    // enable it.
    EXPECT_FALSE(dlg->IsOkEnabled());

    CDlgLeakProps props;
    ASSERT_TRUE(dlg->PrepareNewLeak(props));
    // The number is the leak count plus one: 0 leaks give "Leak1", and the next new leak becomes
    // "Leak2".
    EXPECT_EQ(props.m_name, QStringLiteral("Leak1"));
    EXPECT_EQ(props.GetShell(), kFloor);
    EXPECT_TRUE(props.IsNew());
    EXPECT_DOUBLE_EQ(props.m_text[CDlgLeakProps::kDepth].toDouble(), 0.0033); // the damped floor, all through
    props.m_kind = CDlgLeakProps::kCircle;
    props.m_text[CDlgLeakProps::kFirstSize] = QStringLiteral("0.02");
    ASSERT_TRUE(dlg->ApplyProps(props));
    ASSERT_TRUE(AddLeak(*dlg, CDlgLeakProps::kSlit));

    const auto rows = dlg->GetLeakRows();
    ASSERT_EQ(rows.size(), 2u);
    // A hole shows its radius as W; the properties show its diameter.
    EXPECT_EQ(rows[0].type, QStringLiteral("Circ"));
    // The typed diameter of 0.02 is kept as a radius of 0.01, and PrepareEditLeak doubles it
    // again, so the edit text below reads 0.02.
    EXPECT_EQ(rows[0].width, QStringLiteral("0.01"));
    EXPECT_EQ(rows[0].length, QStringLiteral("0"));
    EXPECT_EQ(rows[1].name, QStringLiteral("Leak2"));
    EXPECT_EQ(rows[1].type, QStringLiteral("Slit"));
    CDlgLeakProps edit;
    CMElement* il = nullptr;
    ASSERT_TRUE(dlg->PrepareEditLeak(0, edit, il));
    EXPECT_EQ(il, nullptr);
    // The kind is fixed once a leak exists; only a new leak can choose it. The second size is off
    // because this leak is a circle.
    EXPECT_FALSE(edit.IsKindEnabled());
    EXPECT_FALSE(edit.IsSecondSizeEnabled());
    EXPECT_DOUBLE_EQ(edit.m_text[CDlgLeakProps::kFirstSize].toDouble(), 0.02);

    // Names count the leaks: after a deletion two leaks may share a name.
    ASSERT_TRUE(dlg->DeleteLeak(0));
    // Deleting "Leak1" leaves one leak, "Leak2", so the count plus one names the new leak "Leak2"
    // as well. Leaks therefore cannot be told apart by name, only by position.
    ASSERT_TRUE(AddLeak(*dlg, CDlgLeakProps::kRectangle));
    EXPECT_EQ(dlg->GetLeakRows()[1].name, QStringLiteral("Leak2"));
    EXPECT_FALSE(dlg->DeleteLeak(5)); // outside the list
    EXPECT_TRUE(dlg->IsOkEnabled());
    EXPECT_TRUE(ModelUnchanged()); // all of it in the copy
    EXPECT_TRUE(m_doc.modified.empty());
}

TEST_F(LeakDialogTest, TheSymmetricShellFollowsByTheEditedLeaksOwnPosition)
{
    auto dlg = OpenOnFloor(true);
    ASSERT_TRUE(AddLeak(*dlg, CDlgLeakProps::kSlit));
    ASSERT_TRUE(AddLeak(*dlg, CDlgLeakProps::kSlit, QStringLiteral("0.004")));
    // This pointer is used until the end of the test, which relies on the session editing its sets
    // in place rather than replacing them.
    CZoTrimMapSet* partner = Work(*dlg, kPartner);
    ASSERT_EQ(partner->GetLeakCount(), 2);
    EXPECT_TRUE(*partner->GetLeak(1) == *Work(*dlg, kFloor)->GetLeak(1));

    // The properties of the second leak stay open while the user goes to another pair.
    CDlgLeakProps props;
    CMElement* il = nullptr;
    // The properties remember the leak they were opened for. When ApplyProps runs further down,
    // the dialog shows kPartner, yet the change must still go to position 1 of both shells and
    // leave position 0 at its width of 0.002.
    ASSERT_TRUE(dlg->PrepareEditLeak(1, props, il));
    dlg->SelectFirstCavity(QStringLiteral("Footwell front-C-R"));
    dlg->SelectSecondCavity(kUnderbody);
    dlg->SelectShell(kPartner);
    props.m_name = QStringLiteral("Seal gap");
    props.m_text[CDlgLeakProps::kFirstSize] = QStringLiteral("0.005");
    ASSERT_TRUE(dlg->ApplyProps(props));
    for (const QString& shell : {kFloor, kPartner}) {
        CZoTrimMapSet* set = Work(*dlg, shell);
        EXPECT_EQ(set->GetLeak(0)->GetName(), QStringLiteral("Leak1")) << qPrintable(shell);
        EXPECT_DOUBLE_EQ(set->GetLeak(0)->GetWidth(), 0.002) << qPrintable(shell);
        EXPECT_EQ(set->GetLeak(1)->GetName(), QStringLiteral("Seal gap")) << qPrintable(shell);
        EXPECT_DOUBLE_EQ(set->GetLeak(1)->GetWidth(), 0.005) << qPrintable(shell);
    }

    // Deleting acts on the same position of both shells; properties of a deleted leak write
    // nothing anywhere.
    ASSERT_TRUE(dlg->PrepareEditLeak(0, props, il));
    // The dialog now shows kPartner, so this deletion starts there and is carried back to kFloor:
    // the pairing works in both directions.
    ASSERT_TRUE(dlg->DeleteLeak(0));
    EXPECT_EQ(Work(*dlg, kFloor)->GetLeakCount(), 1);
    ASSERT_EQ(partner->GetLeakCount(), 1);
    EXPECT_EQ(partner->GetLeak(0)->GetName(), QStringLiteral("Seal gap"));
    props.m_text[CDlgLeakProps::kFirstSize] = QStringLiteral("0.009");
    // "Seal gap" has moved up to position 0, where the deleted leak was. Applying by position
    // alone would give it the width 0.009, so ApplyProps has to notice that its leak is gone and
    // refuse.
    EXPECT_FALSE(dlg->ApplyProps(props));
    EXPECT_DOUBLE_EQ(partner->GetLeak(0)->GetWidth(), 0.005);
}

TEST_F(LeakDialogTest, LockedShellsAreNeitherShownNorChanged)
{
    // Put straight into the model before a dialog opens, so the working copy starts with one leak
    // on the floor and none on its partner.
    m_db->GetTrimSet(kFloor)->AddLeak(new CZoCircLeak);
    m_db->GetTrimSet(kPartner)->SetLockNum(2);
    *m_before = *m_db;
    {
        // A locked partner keeps its leaks.
        auto dlg = OpenOnFloor(true);
        // The floor itself is not locked, so adding and deleting succeed there. The locked partner
        // is passed over without a message, unlike a direct edit of a locked shell.
        ASSERT_TRUE(AddLeak(*dlg, CDlgLeakProps::kSlit));
        ASSERT_TRUE(dlg->DeleteLeak(0));
        EXPECT_EQ(Work(*dlg, kPartner)->GetLeakCount(), 0);
        EXPECT_TRUE(m_doc.ui.messages.isEmpty());
    }
    m_db->GetTrimSet(kFloor)->SetLockNum(1);
    *m_before = *m_db;
    // The lock was set on the model itself, so a new dialog is opened to start from that state.
    auto dlg = OpenOnFloor();
    ASSERT_FALSE(dlg->GetShellRows().empty());
    for (const auto& row : dlg->GetShellRows()) {
        if (row.name == kFloor)
            EXPECT_EQ(row.mark, QStringLiteral("L"));
    }
    // The model does hold a leak on this shell, the circle added at the start or the slit's
    // neighbour on a copy, yet the list stays empty while the shell is locked.
    EXPECT_TRUE(dlg->GetLeakRows().empty()); // not read out
    const QString lock = RevoModifyText(RevoModifyStr::MsgPanelLocked, {kFloor});
    CDlgLeakProps props;
    CMElement* il = nullptr;
    EXPECT_FALSE(dlg->PrepareNewLeak(props));
    EXPECT_FALSE(dlg->PrepareEditLeak(0, props, il));
    EXPECT_FALSE(dlg->DeleteLeak(0));
    // The sizes are valid, so only the lock can cause this refusal. ApplyProps checks it on its
    // own and does not depend on PrepareNewLeak having refused first.
    EXPECT_FALSE(dlg->ApplyProps(Props(CDlgLeakProps::kSlit, "0.001", "0.002", "0.3", "0")));
    // Comparing the whole list shows that each of the four refused actions gave the lock message
    // exactly once.
    EXPECT_EQ(m_doc.ui.messages, (QStringList{lock, lock, lock, lock}));
    EXPECT_FALSE(dlg->IsOkEnabled());
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_TRUE(ModelUnchanged());
}

TEST_F(LeakDialogTest, CancelLeavesTheModelAndOkRecomputesItsLeakCouplings)
{
    CSEAModelData* data = m_doc.projects[1]->GetASEAData();
    // No leak coupling exists for this pair at the start, so the data found after OK must come
    // from the recomputation.
    ASSERT_EQ(data->GetLeakClfData(kFootwell, kUnderbody), nullptr);
    {
        // The dialog is destroyed at the end of this block without OnOK, which has to act as
        // Cancel even with the symmetric shell edited too.
        auto dlg = OpenOnFloor(true);
        ASSERT_TRUE(AddLeak(*dlg, CDlgLeakProps::kSlit));
    } // closed without OK
    EXPECT_TRUE(ModelUnchanged());
    EXPECT_TRUE(m_doc.modified.empty());
    EXPECT_TRUE(m_doc.added.empty());

    // Opened without the symmetric copy, so the partner must still have no leaks after OK.
    auto dlg = OpenOnFloor();
    ASSERT_TRUE(AddLeak(*dlg, CDlgLeakProps::kRectangle, QStringLiteral("0.01"), QStringLiteral("0.02")));
    ASSERT_TRUE(dlg->OnOK());
    // Read through the pointer taken in SetUp, so the test expects OK to write into the same
    // database object rather than put another in its place.
    ASSERT_EQ(m_db->GetTrimSet(kFloor)->GetLeakCount(), 1);
    EXPECT_EQ(m_db->GetTrimSet(kFloor)->GetLeak(0)->GetKind(), int(CZoLeak::rectangular));
    EXPECT_EQ(m_db->GetTrimSet(kPartner)->GetLeakCount(), 0);
    ASSERT_EQ(m_doc.modified.size(), 1u);
    EXPECT_EQ(m_doc.modified[0], std::make_pair(1, true)); // recomputed at once
    ASSERT_EQ(m_doc.removed.size(), 1u); // the project window lets go of the old database first
    ASSERT_EQ(m_doc.added.size(), 1u);
    EXPECT_EQ(m_doc.added[0].index, 1);
    EXPECT_NE(data->GetLeakClfData(kFootwell, kUnderbody), nullptr);
    // The other model is untouched.
    EXPECT_EQ(m_doc.projects[0]->GetASEAData()->GetTrimDatabase()->GetTrimSet(kFloor)->GetLeakCount(), 0);
}

} // namespace
