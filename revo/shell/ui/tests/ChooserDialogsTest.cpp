// The model program's choice dialogs: the subsystem choosers (wave marks, remembered name,
// modeless protocol, pair lists), the input-subsystem editor, and the small band, limit,
// group, replacement and table-search dialogs.
#include "../../../model/tests/ModelCoreTestSupport.h"

#include "ui/CColorComboBox.h"
#include "ui/CDlgReplaceSubsystem.h"
#include "ui/CDlgSelectFreq.h"
#include "ui/CDlgSelectMode.h"
#include "ui/CDlgSelectPowerLimit.h"
#include "ui/CDlgSelectSrc.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgSelectSubsystemPair.h"
#include "ui/CDlgSelectUDGroup.h"
#include "ui/CRevoDialogMessages.h"
#include "ui/CSearchDataInMatrixDlg.h"
#include "ui/CSearchDataInVectorDlg.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/CSubsystemChoice.h"
#include "shell/RevoShellStringIds.h"

#include "gfx/COctaveManager.h"
#include "model/RevoStringIds.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// Drives the subsystem choosers and the small selection dialogs without a user: each test builds a
// dialog, sets its combo, list or buttons from code, calls its handlers and accept() or reject(),
// and reads the outcome from the getters. ChooserTest cases share a fixture with a test project, a
// recorder that answers message boxes, and a cleared remembered name. That name is static in
// CSubsystemChoice, so a choice accepted in one dialog can preselect an item in the next. Choosers
// that a test shows get their kind or table before show(). SmallDialogsTest cases stand alone and
// create a context or recorder only where they need one.
QStringList Items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

CZoSubsystemTable Table(const QStringList& names)
{
    CZoSubsystemTable t;
    for (const QString& n : names)
        t.Add(n);
    return t;
}

/// Records the message boxes and answers them from a queue (OK when empty).
class MessageRecorder {
public:
    // The handler captures this, so the recorder must stay alive and in place while it is
    // installed. The destructor replaces it with an empty handler, so no later message box calls
    // into a dead object.
    MessageRecorder()
    {
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned) {
            texts << text;
            if (answers.empty())
                return IRevoUserInteraction::kIdOk;
            // Answers are used up from the front. With a queue of just kIdNo the first box gets No
            // and a second box would fall back to OK.
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    ~MessageRecorder() { CRevoDialogMessages::SetHandler({}); }
    QStringList texts;
    std::vector<int> answers;
};

// Members are destroyed in reverse order: the project goes first, then the message handler, and
// the context last, so the project never outlives the context it was made in. Dialogs are locals
// of the test bodies and are gone before TearDown runs.
class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project.reset(MakeTestProject());
        // The name is static and survives the fixture, so it is cleared before and after each
        // test. A leftover name could preselect an item and enable OK where a test expects no
        // selection.
        CSubsystemChoice::SetRememberedName(QString());
    }
    void TearDown() override { CSubsystemChoice::SetRememberedName(QString()); }
    CTestRevoContext context;
    MessageRecorder messages;
    std::unique_ptr<CHSEAProject> project;
};

TEST_F(ChooserTest, WaveChoiceMarksTheChosenName)
{
    // A radio of -1 leaves the buttons alone. For A and B the radio picks the mark: 0 gives -E, 1
    // gives -S and 2 gives -F. C gets a bare dash even with radio 2, and with the wave choice off
    // A comes back without a mark.
    const struct {
        bool wave;
        const char* chosen;
        int radio;
        const char* result;
    } cases[] = {
        {true, "A", 2, "A-F"}, {true, "C", 2, "C-"}, {true, "A", 0, "A-E"}, {true, "B", 1, "B-S"}, {false, "A", -1, "A"},
    };
    for (const auto& c : cases) {
        // The accept() of the round before has stored its name, so it must be cleared again or
        // this round's dialog could open with an item selected and OK enabled.
        CSubsystemChoice::SetRememberedName(QString());
        CDlgSelectSubsystem dialog(project.get());
        dialog.SetSubsystemKind(CSubsystemChoice::kKindAll);
        dialog.EnableWaveChoice(c.wave);
        dialog.show();
        // Radio 2 is the default when the wave choice is on, and -1 is reported when it is off.
        EXPECT_EQ(dialog.GetWaveRadio(), c.wave ? 2 : -1);
        EXPECT_FALSE(dialog.IsOkEnabled()); // nothing remembered, nothing selected
        dialog.GetCombo()->setCurrentIndex(dialog.GetCombo()->findText(QString::fromLatin1(c.chosen)));
        if (c.radio >= 0)
            dialog.SetWaveRadio(c.radio);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetSubsystemName(), QString::fromLatin1(c.result)) << c.chosen << " " << c.radio;
    }
    // The last choice is remembered without its mark.
    EXPECT_EQ(CSubsystemChoice::RememberedName(), QStringLiteral("A"));
}

TEST_F(ChooserTest, TableLosesWaveMarksAndRememberedNameSelectsByPrefix)
{
    CDlgSelectSubsystem first(nullptr);
    first.SetSubsystemTable(Table({"P1-F", "P1-E", "C1-"}));
    // P1-F and P1-E lose their marks and fall together as one subsystem, so three names leave two
    // entries.
    EXPECT_EQ(first.GetSubsystemTable().GetCount(), 2);

    // The remembered name carries a mark that none of the items has, so it can match only once the
    // mark is cut off. What remains, Roof, is the beginning of item 1 and, apart from case, of
    // item 0.
    CSubsystemChoice::SetRememberedName(QStringLiteral("Roof-F"));
    CDlgSelectSubsystem dialog(nullptr);
    dialog.SetSubsystemTable(Table({"roof front", "Roof rear", "Floor"}));
    dialog.show();
    EXPECT_EQ(dialog.GetCombo()->currentIndex(), 1); // item 1 wins over item 0
    EXPECT_TRUE(dialog.IsOkEnabled());
    // Without a model the name comes back unmarked.
    dialog.accept();
    EXPECT_EQ(dialog.GetSubsystemName(), QStringLiteral("Roof rear"));
}

TEST_F(ChooserTest, MarkItemsGreysTheNamedItems)
{
    CDlgSelectSubsystem dialog(project.get());
    dialog.SetSubsystemKind(CSubsystemChoice::kKindShells);
    dialog.show();
    // B is the second item of the list, so index 1 turns grey while A at index 0 keeps colour 0.
    dialog.MarkItems(Table({"B"}));
    EXPECT_EQ(dialog.GetCombo()->GetItemColor(1), 0xCECECEu);
    EXPECT_EQ(dialog.GetCombo()->GetItemColor(0), 0u);
}

// The second argument of SetModeless comes back as the last value of each notification, and the
// third changes what accept() sends. With 7 and false it sends 1, with 8 and true it sends 4801,
// and reject() sends 2 in the second mode. Neither accept() nor reject() hides the dialog; that is
// left to the parent.
TEST_F(ChooserTest, ModelessChooserTellsItsParentAndStaysOpen)
{
    CDlgSelectSubsystem dialog(project.get());
    std::vector<std::tuple<int, int, int>> told;
    QObject::connect(&dialog, &CDlgSelectSubsystem::Notify,
                     [&told](int m, int w, int l) { told.emplace_back(m, w, l); });
    dialog.SetModeless(true, 7, false);
    dialog.SetSubsystemKind(CSubsystemChoice::kKindShells);
    dialog.show();
    dialog.GetCombo()->setCurrentIndex(0);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    dialog.SetModeless(true, 8, true);
    dialog.accept();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    const std::vector<std::tuple<int, int, int>> expected = {{5071, 1, 7}, {5071, 4801, 8}, {5071, 2, 8}};
    EXPECT_EQ(told, expected);
    // The chosen name can still be read after reject(). The wave choice was never set here, yet
    // the name carries the F mark.
    EXPECT_EQ(dialog.GetSubsystemName(), QStringLiteral("A-F"));
}

TEST_F(ChooserTest, PairChooserOffersConnectedSecondNames)
{
    CASEAModelData* data = project->GetASEAData();
    // The test project's own connections are dropped first, so A to C and A to D are the only ones
    // and the second list is known exactly.
    data->ClearConnections();
    const CZoSubsystemTable& conn = data->GetConnectionTable();
    // SetConnection works with indexes into the connection table, so they are looked up by name
    // instead of being assumed to match the order of the combo.
    data->SetConnection(conn.GetIndex(QStringLiteral("A")), conn.GetIndex(QStringLiteral("C")), 0, 1);
    data->SetConnection(conn.GetIndex(QStringLiteral("A")), conn.GetIndex(QStringLiteral("D")), 0, 1);

    CDlgSelectSubsystemPair dialog(project.get());
    dialog.SetSubsystemKind(CSubsystemChoice::kKindAll);
    dialog.EnableWaveChoice(true);
    dialog.show();
    EXPECT_EQ(Items(dialog.GetCombo(0)), QStringList({"A", "B", "C", "D"}));
    EXPECT_FALSE(dialog.GetCombo(1)->isEnabled());
    EXPECT_FALSE(dialog.IsOkEnabled());
    // The handler is called directly with index 0, which is A. Only then is the second list filled
    // with A's partners and enabled; OK still waits for the second choice.
    dialog.OnFirstChanged(0);
    EXPECT_EQ(Items(dialog.GetCombo(1)), QStringList({"C", "D"}));
    EXPECT_TRUE(dialog.GetCombo(1)->isEnabled());
    EXPECT_FALSE(dialog.IsOkEnabled());
    // The index counts in the filtered list, where 1 is D; in the first list the same index would
    // be B.
    dialog.OnSecondChanged(1);
    EXPECT_TRUE(dialog.IsOkEnabled());
    // The first argument picks the list and the second the radio, so A ends as A-S. D gets the
    // bare dash, as C does in the single chooser.
    dialog.SetWaveRadio(0, 1);
    dialog.accept();
    EXPECT_EQ(dialog.GetSubsystemName1(), QStringLiteral("A-S"));
    EXPECT_EQ(dialog.GetSubsystemName2(), QStringLiteral("D-"));
}

TEST_F(ChooserTest, PairChooserWithPresetNamesOffersExactlyThem)
{
    CDlgSelectSubsystemPair dialog(project.get());
    dialog.SetSubsystemKind(CSubsystemChoice::kKindAll);
    dialog.EnableWaveChoice(false);
    dialog.SetSubsystemNames(QStringLiteral("B"), QStringLiteral("C"));
    dialog.show();
    EXPECT_EQ(Items(dialog.GetCombo(0)), QStringList({"B"}));
    EXPECT_EQ(Items(dialog.GetCombo(1)), QStringList({"C"}));
    // Nothing is selected by the test, so the one item in each list must already count as chosen.
    dialog.accept();
    EXPECT_EQ(dialog.GetSubsystemName1(), QStringLiteral("B"));
    EXPECT_EQ(dialog.GetSubsystemName2(), QStringLiteral("C"));
}

TEST_F(ChooserTest, InputSubsystemEditorAddsOnceAndDeletesAfterYes)
{
    // This test works on the model project inside its own document, not on the fixture's project.
    // The document owns what is appended, and base only borrows it.
    CRevoDoc doc;
    CHSEAProject* base = doc.GetProject().AppendModelProject(std::unique_ptr<CHSEAProject>(MakeTestProject()));
    ASSERT_TRUE(base);
    base->FillSubsystemTable();
    // A must be listed before the dialog is built, because the constructor already fills the list:
    // its count is read without show().
    doc.GetProject().GetInputSubsystems().Add(QStringLiteral("A"));

    CDlgSelectSrc dialog(&doc.GetProject());
    EXPECT_EQ(dialog.GetList()->count(), 1);
    dialog.OnAdd();
    CDlgSelectSubsystem* chooser = dialog.GetChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(Items(chooser->GetCombo()), QStringList({"B", "C", "D"})); // A is listed already
    dialog.OnAdd(); // a chooser is open: nothing
    EXPECT_EQ(dialog.GetChooser(), chooser);

    chooser->GetCombo()->setCurrentIndex(1);
    // The chooser is modeless, so accept() adds the name and leaves it open. That allows the
    // second accept(), which must not list C twice.
    chooser->accept(); // C, unmarked
    chooser->accept(); // again: nothing new
    EXPECT_EQ(dialog.GetList()->count(), 2);
    EXPECT_EQ(dialog.GetList()->item(1)->text(), QStringLiteral("C"));
    chooser->reject();
    EXPECT_EQ(dialog.GetChooser(), nullptr);
    // No event loop runs in the test, so pending deferred deletions are carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    dialog.GetList()->item(0)->setSelected(true);
    // The first delete is answered No and must leave both rows, the second Yes. Each OnDelete asks
    // once, which gives the two recorded texts.
    messages.answers = {IRevoUserInteraction::kIdNo};
    dialog.OnDelete();
    EXPECT_EQ(dialog.GetList()->count(), 2);
    messages.answers = {IRevoUserInteraction::kIdYes};
    dialog.OnDelete();
    ASSERT_EQ(dialog.GetList()->count(), 1);
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[0], CRevoDialogMessages::Text(RevoShellStr::AskDeleteInputSubsystems));

    // The project changes only on OK.
    EXPECT_EQ(doc.GetProject().GetInputSubsystems().GetCount(), 1);
    // The dialog edits its own list: A is already gone from it and C is left, while the project
    // still holds A until accept() writes the list back.
    EXPECT_EQ(doc.GetProject().GetInputSubsystems().GetAt(0), QStringLiteral("A"));
    dialog.accept();
    ASSERT_EQ(doc.GetProject().GetInputSubsystems().GetCount(), 1);
    EXPECT_EQ(doc.GetProject().GetInputSubsystems().GetAt(0), QStringLiteral("C"));
}

TEST(SmallDialogsTest, PowerLimitUDGroupAndMode)
{
    CDlgSelectPowerLimit limit;
    // The limits lie 5 % apart: index 3 gives 15 and index 20 gives 100. Accepting without a
    // choice gives 80.
    EXPECT_EQ(limit.GetCombo()->count(), 21);
    EXPECT_EQ(limit.GetCombo()->itemText(20), QStringLiteral("100 %"));
    limit.accept();
    EXPECT_EQ(limit.GetPowerLimit(), 80.0);
    CDlgSelectPowerLimit other;
    other.GetCombo()->setCurrentIndex(3);
    other.accept();
    EXPECT_EQ(other.GetPowerLimit(), 15.0);

    // The data type is 58 plus the button id, so id 2 gives 60. An empty name is replaced by the
    // default text, which is also written back into the edit field.
    const struct {
        const char* name;
        int radio;
        const char* result;
        int type;
    } groups[] = {{"", 0, "User defined data", 58}, {"Mine", 1, "Mine", 59}, {"Mine", 2, "Mine", 60}};
    for (const auto& g : groups) {
        CDlgSelectUDGroup group;
        group.GetNameEdit()->setText(QString::fromLatin1(g.name));
        group.GetTypeGroup()->button(g.radio)->setChecked(true);
        group.accept();
        EXPECT_EQ(group.GetGroupName(), QString::fromLatin1(g.result));
        EXPECT_EQ(group.GetNameEdit()->text(), QString::fromLatin1(g.result));
        EXPECT_EQ(group.GetDataType(), g.type);
    }

    CDlgSelectMode mode({QStringLiteral("One"), QStringLiteral("Two")});
    EXPECT_EQ(mode.GetMode(), 0);
    mode.GetGroup()->button(1)->setChecked(true);
    mode.accept();
    EXPECT_EQ(mode.GetMode(), 1);
}

TEST(SmallDialogsTest, FrequencyNeedsAChoice)
{
    const COctaveManager bands(1, 125.0, 1000.0);
    CDlgSelectFreq dialog(bands);
    // The test later picks index 2, so it stops here if there are fewer than three bands.
    ASSERT_GE(bands.GetFreqCount(), 3);
    ASSERT_EQ(dialog.GetCombo()->count(), bands.GetFreqCount());
    EXPECT_EQ(dialog.GetCombo()->itemText(0), bands.GetFreqAsString(0) + QStringLiteral(" Hz"));
    EXPECT_FALSE(dialog.IsOkEnabled());
    dialog.OnSelectionChange(2);
    EXPECT_TRUE(dialog.IsOkEnabled());
    // Its title bar shows the whole caption: the bold text, the icon and three buttons.
    dialog.show();
    // Lets the pending show and layout events run before the width is measured.
    QCoreApplication::processEvents();
    QFont bold = dialog.font();
    bold.setBold(true);
    // Four bold line heights leave roughly a square each for the icon and the three buttons beside
    // the caption.
    EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Select Frequency"))
                                  + 4 * QFontMetrics(bold).height());
    dialog.accept();
    EXPECT_EQ(dialog.GetFreqIndex(), 2);
}

TEST(SmallDialogsTest, ReplacementTakesTheChosenCandidate)
{
    CTestRevoContext context;
    CDlgReplaceSubsystem dialog;
    dialog.SetSubsystemTable(Table({"Roof", "Floor"}));
    // The option has to follow SetSubsystemTable, because setting a table resets it.
    dialog.SetCancelOption(true);
    dialog.SetSubsystemName(QStringLiteral("Rooof"));
    EXPECT_EQ(dialog.GetNameLabel()->text(), QStringLiteral("Rooof"));
    EXPECT_EQ(dialog.GetCancelText(), CRevoDialogMessages::Text(RevoStr::ReplaceCancelCaption));
    // A new table clears the option.
    dialog.SetSubsystemTable(Table({"Roof", "Floor"}));
    EXPECT_NE(dialog.GetCancelText(), CRevoDialogMessages::Text(RevoStr::ReplaceCancelCaption));
    EXPECT_FALSE(dialog.IsOkEnabled());
    // accept() must hold back by itself when nothing is selected; a disabled OK button does not
    // stop a direct call.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.OnSelectionChange(1);
    EXPECT_TRUE(dialog.IsOkEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetNewSubsystemName(), QStringLiteral("Floor"));
}

TEST(SmallDialogsTest, SearchDialogsListTheTableAndNeedChoices)
{
    CTestRevoContext context;
    MessageRecorder messages;
    const CZoSubsystemTable rows = Table({"R1", "R2", "R3"});
    const CZoSubsystemTable cols = Table({"C1", "C2", "C3", "C4", "C5"});
    // Three rows against five columns, so swapped combos would show in the counts.
    CZoMatFunc matrix(QStringLiteral("M"), rows, cols, 2, nullptr, 2);
    CSearchDataInMatrixDlg search(matrix);
    EXPECT_EQ(search.GetRowCombo()->count(), 3);
    EXPECT_EQ(search.GetColCombo()->count(), 5);
    // Only the row is chosen. The missing column must bring up the message and keep the dialog
    // from being accepted.
    search.GetRowCombo()->setCurrentIndex(1);
    search.accept();
    EXPECT_NE(search.result(), QDialog::Accepted);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], CRevoDialogMessages::Text(RevoShellStr::MsgNoSubsystemChosen));
    search.GetColCombo()->setCurrentIndex(4);
    search.accept();
    EXPECT_EQ(search.result(), QDialog::Accepted);
    EXPECT_EQ(search.GetRowName(), QStringLiteral("R2"));
    EXPECT_EQ(search.GetColName(), QStringLiteral("C5"));

    // The vector runs over the same five names as the matrix columns, so index 0 is C1.
    CZoVecFunc vector(QStringLiteral("V"), cols, 2, nullptr, 4);
    CSearchDataInVectorDlg find(vector);
    EXPECT_EQ(find.GetCombo()->count(), 5);
    find.accept();
    // The recorder still holds the message of the matrix dialog, so one more refusal makes two.
    EXPECT_EQ(messages.texts.size(), 2);
    find.GetCombo()->setCurrentIndex(0);
    find.accept();
    EXPECT_EQ(find.GetSubsystemName(), QStringLiteral("C1"));
}

} // namespace
