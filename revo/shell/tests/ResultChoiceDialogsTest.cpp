// The logic of the result windows' small choice dialogs: the source check list of the
// input-contribution viewer and the user-contribution inputs.
#include "shell/CDlgSelectSPLsSrc.h"
#include "shell/CDlgUserCont.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Drives the two small dialogs through their public handlers, without simulating any mouse input.
// For the source check list, the fixture fills a table, opens the one shared dialog with a
// recording callback and attaches the table. The tests then call the click, selection and box
// handlers and compare both the entry states and the recorded message triples. The callback
// captures the recorder's address, so the recorder has to stay in place while the dialog can still
// notify. The user-contribution inputs are plain objects whose members are set directly before
// validation and the disabled-control query.
struct Told {
    std::vector<std::tuple<int, int, int>> messages;
    CDlgSelectSPLsSrc::Notify Notify()
    {
        return [this](int m, int w, int l) { messages.emplace_back(m, w, l); };
    }
};

class SelectSPLsSrcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three entries make 0 to 2 the valid indices, which is why the tests below use -1 and 3
        // as the ones outside.
        for (const char* name : {"Engine bay-", "Roof-F", "Floor front-F"})
            m_table.Add(QString::fromLatin1(name));
        m_dialog = OpenSelectSPLsSrcDialog(m_told.Notify());
        ASSERT_TRUE(m_dialog);
        m_dialog->SetSubsystemTable(&m_table);
    }
    // The dialog is shared beyond the fixture, and a second open returns null while one exists, so
    // a list left open would make the next SetUp fail.
    void TearDown() override { CloseSelectSPLsSrcDialog(); }

    CZoSubsystemTable m_table;
    Told m_told;
    CDlgSelectSPLsSrc* m_dialog = nullptr;
};

TEST_F(SelectSPLsSrcTest, OneListAtATime)
{
    Told other;
    EXPECT_EQ(OpenSelectSPLsSrcDialog(other.Notify()), nullptr);
    EXPECT_EQ(GetSelectSPLsSrcDialog(), m_dialog);
    CloseSelectSPLsSrcDialog();
    EXPECT_EQ(GetSelectSPLsSrcDialog(), nullptr);
    CloseSelectSPLsSrcDialog(); // nothing open: nothing happens
    EXPECT_NE(OpenSelectSPLsSrcDialog(other.Notify()), nullptr);
}

TEST_F(SelectSPLsSrcTest, FilledCheckedAndIndicesOutsideAreUnchecked)
{
    EXPECT_TRUE(m_dialog->AllBox());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_dialog->IsSubsystemChecked(i), CDlgSelectSPLsSrc::kChecked);
    // An index outside the table gives the same 0 as an unchecked entry, so callers cannot tell
    // the two apart by this result.
    EXPECT_EQ(m_dialog->IsSubsystemChecked(-1), 0);
    EXPECT_EQ(m_dialog->IsSubsystemChecked(3), 0);
    EXPECT_FALSE(m_dialog->SelectSubsystem(3));
    EXPECT_TRUE(m_dialog->SelectSubsystem(1));
    EXPECT_EQ(m_dialog->Selection(), 1);
}

TEST_F(SelectSPLsSrcTest, ClicksToggleOnlyTheBoxGivesTheThirdState)
{
    m_dialog->OnEntryClicked(0);
    EXPECT_EQ(m_dialog->EntryState(0), 0);
    m_dialog->OnEntryClicked(0);
    EXPECT_EQ(m_dialog->EntryState(0), 1);
    m_dialog->OnEntryClicked(0); // never 2 by a click
    EXPECT_EQ(m_dialog->EntryState(0), 0);

    m_dialog->OnSelectionChange(1);
    // Entry 1 is still plainly checked (1) here, so selecting it leaves the box off; only state 2
    // turns it on.
    EXPECT_FALSE(m_dialog->ThirdStateBox());
    m_dialog->OnThirdStateBox(true);
    EXPECT_EQ(m_dialog->EntryState(1), 2);
    // The "all" box leaves the third state alone.
    m_dialog->OnAllBox(false);
    EXPECT_EQ(m_dialog->EntryState(0), 0);
    EXPECT_EQ(m_dialog->EntryState(1), 2);
    EXPECT_EQ(m_dialog->EntryState(2), 0);
    // Moving to entry 0 and back makes the dialog load the box again from entry 1, whose state is
    // still 2.
    m_dialog->OnSelectionChange(0);
    m_dialog->OnSelectionChange(1);
    EXPECT_TRUE(m_dialog->ThirdStateBox());
    m_dialog->OnClearSelection();
    EXPECT_EQ(m_dialog->Selection(), -1);

    // Each triple is message, entry index and new state or 0. The nine calls above give nine
    // triples: clearing all boxes sends a single {1234, 0, 0}, not one per entry, and clearing the
    // selection sends 1236.
    const std::vector<std::tuple<int, int, int>> expected = {
        {1234, 0, 0}, {1234, 0, 1}, {1234, 0, 0}, {1235, 1, 0}, {1234, 1, 2},
        {1234, 0, 0}, {1235, 0, 0}, {1235, 1, 0}, {1236, 0, 0}};
    EXPECT_EQ(m_told.messages, expected);
}

TEST(UserContTest, PercentRangeAndDisabledChoices)
{
    CDlgUserCont plain;
    CDlgUserCont1 one;
    CDlgUserCont2 two;
    EXPECT_EQ(plain.m_value, 1.0);
    EXPECT_EQ(plain.m_percent, 0.0f);
    EXPECT_TRUE(plain.m_name.isEmpty());
    // The same 101 goes to both kinds: the plain dialog accepts it, while the second variant
    // refuses it and fills the message. Its upper limit is inclusive, as 100 passes below.
    plain.m_percent = two.m_percent = 101.0f;
    EXPECT_TRUE(plain.Validate(nullptr));
    QString message;
    EXPECT_FALSE(two.Validate(&message));
    EXPECT_FALSE(message.isEmpty());
    two.m_percent = 100.0f;
    EXPECT_TRUE(two.Validate(nullptr));
    EXPECT_FALSE(two.HasChoice());

    // Each row gives a name and the control ids expected to be disabled for it. Of these names
    // only the one ending in a bare dash disables anything: 4306 and 4309 in the plain dialog,
    // 4306 alone in the first variant.
    const struct {
        const char* name;
        std::vector<int> plain, one;
    } cases[] = {{"Cabin front-", {4306, 4309}, {4306}}, {"Roof-F", {}, {}}, {"Roof", {}, {}}};
    for (const auto& c : cases) {
        plain.m_name = one.m_name = two.m_name = QString::fromLatin1(c.name);
        EXPECT_EQ(plain.DisabledControls(), c.plain) << c.name;
        EXPECT_EQ(one.DisabledControls(), c.one) << c.name;
        EXPECT_TRUE(two.DisabledControls().empty()) << c.name;
    }
}

} // namespace
