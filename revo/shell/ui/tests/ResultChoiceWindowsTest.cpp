// The result windows' choice dialogs as windows: the show-data choice with its comparison
// columns and their reuse, and the source check list's three states. The user-contribution
// dialogs are the contribution viewers' and are tested with them.
#include "SeaTestPaths.h"

#include "views/ui/CDlgSelectSPLsSrcWnd.h"
#include "ui/CDlgShowDataWnd.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "model/CASEAModelData.h"
#include "model/CDBFunc.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"
#include "settings/CSettingsStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// Drives two result dialogs through their widgets and checks what they leave in the model or
// report. The first fixture solves two results on a copy of the sample car; its tests pick a
// choice button and a list row, call accept and read the function the dialog produced. The second
// opens the single source list window with a callback that records every notice, so a test can
// compare the whole sequence. Settings path and source window are shared across tests, so each
// TearDown resets its own.
const QString kCabin = QStringLiteral("Cabin front-");

/// The sample car's base model with two results of different input powers.
class ShowDataWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before the document exists, so that settings used from here on are those in the
        // temporary folder.
        CSettingsStore::SetRootPath(m_dir.filePath(QStringLiteral("settings")));
        // Both files get the same base name in one folder, although only the .ntf path is passed
        // on below.
        for (const char* ext : {"ntf", "dat"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext, m_dir.filePath(QStringLiteral("car.") + ext)));
        doc = std::make_unique<CRevoDoc>();
        base = doc->GetProject().CreateBaseModelProject(m_dir.filePath(QStringLiteral("car.ntf")), 1, 0, 0);
        ASSERT_NE(base, nullptr);
        CASEAModelData* data = base->GetASEAData();
        // 1e-3 and 4e-3 in every band: with equal powers, a comparison that mixed up the two
        // results would go unnoticed.
        for (double scale : {1.0, 4.0}) {
            // The raw pointers are not deleted here: base is passed as the parent, and tests
            // remove a result through its DeleteChild.
            auto* inputs = new CHSEAGeneralData(scale == 1.0 ? "Inputs" : "Inputs x4", base, ElementType::InputPowerData,
                                                data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
            CZoPowerFunc* f = inputs->CreateInputPowerFunc("Hood-F", CHSEAGeneralData::kInputPower);
            ASSERT_NE(f, nullptr);
            for (int b = 0; b < f->GetDataCount(); ++b)
                f->DataValue(b) = 1e-3 * scale;
            auto* result = new CHSEAResultData(data, scale == 1.0 ? "R1" : "R2", base, nullptr);
            // The input set is attached before Update solves with it, and only a return of 1
            // counts as solved.
            ASSERT_TRUE(result->SetInputPower(inputs, 0));
            ASSERT_EQ(result->Update(data, 0, 0, 0), 1);
            (scale == 1.0 ? r1 : r2) = result;
        }
    }
    void TearDown() override
    {
        // The document goes first, while the settings path still points into the temporary folder;
        // base, r1 and r2 dangle from here.
        doc.reset();
        CSettingsStore::SetRootPath(QString());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CRevoDoc> doc;
    CHSEAProject* base = nullptr;
    CHSEAResultData* r1 = nullptr;
    CHSEAResultData* r2 = nullptr;
};

// The names come in the order of the value index, so entry 1 labels DataValue(b, 1).
QStringList Columns(const CMultiDBFunc* f)
{
    QStringList out;
    for (const QString& n : f->GetSubsystemTable().Names())
        out << n;
    return out;
}

TEST_F(ShowDataWndTest, ComparisonColumnsAndReuse)
{
    CDlgShowDataWnd first(&doc->GetProject(), CDlgShowData::kSpl, r1, kCabin);
    ASSERT_EQ(first.GetList()->count(), 2);
    EXPECT_EQ(first.GetList()->item(1)->text(), QStringLiteral("R2"));
    // No choice: the dialog stays open.
    first.accept();
    EXPECT_NE(first.result(), QDialog::Accepted);
    // click() sends the clicked signals of a user's press, which setChecked does not; where a row
    // matters after setChecked, the tests set it themselves.
    first.GetChoice()->button(1)->click(); // radio 4306 also selects the own name
    EXPECT_EQ(first.GetList()->currentRow(), 0);
    first.accept();
    ASSERT_EQ(first.result(), QDialog::Accepted);
    auto* ext = dynamic_cast<CMultiDBFunc*>(first.GetResultFunction());
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->GetParent(), r1);
    EXPECT_EQ(Columns(ext), QStringList({"This Result", "Ext. Result", "Diff.", "Ext. Diff."}));
    // With 0 the caller owns the returned function, hence the unique_ptr; with 1, as in the next
    // test, repeated calls give the same object.
    std::unique_ptr<CDBFunc> own(r1->GetSPLData(kCabin, 0));
    std::unique_ptr<CDBFunc> theirs(r2->GetSPLData(kCabin, 0));
    ASSERT_TRUE(own && theirs);
    for (int b = 0; b < ext->GetDataCount(); ++b) {
        EXPECT_DOUBLE_EQ(ext->DataValue(b, 0), own->DataValue(b));
        // Choice 1 fills in the own level only: the compared level and both differences stay at
        // -307.
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(ext->DataValue(b, c), -307.0);
    }

    CDlgShowDataWnd second(&doc->GetProject(), CDlgShowData::kSpl, r1, kCabin);
    second.GetChoice()->button(2)->setChecked(true);
    second.GetList()->setCurrentRow(1);
    second.accept();
    ASSERT_EQ(second.result(), QDialog::Accepted);
    // A pointer kept from the first dialog therefore stays valid, but its former contents are
    // overwritten.
    EXPECT_EQ(second.GetResultFunction(), ext); // the same element, renamed and refilled
    EXPECT_EQ(Columns(ext), QStringList({"This Result", "Base Result", "Diff.", "Ext. Diff."}));
    for (int b = 0; b < ext->GetDataCount(); ++b) {
        EXPECT_DOUBLE_EQ(ext->DataValue(b, 1), theirs->DataValue(b));
        // Own minus compared: R2 has four times the power of R1, 10 log10(4) = 6.02 dB more, so
        // this column is about -6.02.
        EXPECT_NEAR(ext->DataValue(b, 2), own->DataValue(b) - theirs->DataValue(b), 1e-9);
        EXPECT_EQ(ext->DataValue(b, 3), -307.0);
    }
}

TEST_F(ShowDataWndTest, ChoiceZeroKeepsTheOwnFunctionAndAGoneResultKeepsTheDialogOpen)
{
    CDlgShowDataWnd dialog(&doc->GetProject(), CDlgShowData::kSpl, r1, kCabin);
    dialog.GetChoice()->button(0)->setChecked(true);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Equal pointers: choice 0 hands back the result's own function, not a copy or a comparison
    // element.
    EXPECT_EQ(dialog.GetResultFunction(), r1->GetSPLData(kCabin, 1));

    CDlgShowDataWnd gone(&doc->GetProject(), CDlgShowData::kSpl, r1, kCabin);
    gone.GetChoice()->button(2)->setChecked(true);
    gone.GetList()->setCurrentRow(1);
    // Deleted after its row was chosen and without a removal notice, so accept itself has to find
    // out that R2 is gone.
    base->DeleteChild(r2);
    r2 = nullptr;
    gone.accept();
    EXPECT_NE(gone.result(), QDialog::Accepted);
}

TEST_F(ShowDataWndTest, TheShownResultDeletedMeanwhileCancels)
{
    CDlgShowDataWnd dialog(&doc->GetProject(), CDlgShowData::kSpl, r2, kCabin);
    dialog.show();
    dialog.GetChoice()->button(0)->setChecked(true);
    // The notice comes before the deletion, while the pointer it carries is still valid.
    doc->NotifyElementRemoving(0, r2);
    base->DeleteChild(r2);
    r2 = nullptr;
    // A dialog that was never closed also reports Rejected, which is 0, so it is the visibility
    // check, after the show above, that proves the closing.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    // A late OK must neither turn the result into Accepted nor reach for the deleted R2.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetResultFunction(), nullptr);
}

class SourceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Engine bay-", "Roof-F", "Floor front-F"})
            table.Add(QString::fromLatin1(name));
        window = OpenSelectSPLsSrcWindow(&viewer, [this](int m, int w, int l) { told.emplace_back(m, w, l); });
        ASSERT_TRUE(window);
        window->SetSubsystemTable(&table);
    }
    // The window was given pointers to viewer and table and a callback into this fixture, so it is
    // closed before those members are destroyed.
    void TearDown() override { CloseSelectSPLsSrcWindow(); }

    QWidget viewer;
    CZoSubsystemTable table;
    std::vector<std::tuple<int, int, int>> told;
    CDlgSelectSPLsSrcWnd* window = nullptr;
};

TEST_F(SourceListTest, OneWindowThatOnlyHidesOnClose)
{
    // A second open is refused with null instead of returning the existing window; callers get
    // that one from GetSelectSPLsSrcWindow.
    EXPECT_EQ(OpenSelectSPLsSrcWindow(&viewer, {}), nullptr);
    EXPECT_EQ(GetSelectSPLsSrcWindow(), window);
    EXPECT_EQ(GetSelectSPLsSrcDialog(), &window->GetLogic());
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(GetSelectSPLsSrcWindow(), window);
    CloseSelectSPLsSrcWindow();
    EXPECT_EQ(GetSelectSPLsSrcWindow(), nullptr);
    EXPECT_EQ(GetSelectSPLsSrcDialog(), nullptr);
    // The old pointer is stale after the explicit close, so the member takes the new window, which
    // TearDown then closes.
    window = OpenSelectSPLsSrcWindow(&viewer, {});
    EXPECT_NE(window, nullptr);
}

TEST_F(SourceListTest, ClicksNeverGiveTheThirdStateAndTheAllBoxLeavesIt)
{
    QListWidget* list = window->GetList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(window->GetAllBox()->isChecked());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
    // A user's click on a checked box: the list would go on to the third state, the logic says 0.
    list->item(0)->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(window->GetLogic().EntryState(0), 0);

    // The third-state box acts on the current row, so row 1 is selected first; this selection
    // sends a notice of its own.
    list->setCurrentRow(1);
    window->GetThirdStateBox()->click();
    EXPECT_EQ(list->item(1)->checkState(), Qt::PartiallyChecked);
    // Only row 2 changes here: row 0 is already unchecked and row 1 keeps its third state.
    window->GetAllBox()->click(); // off: leaves the third state alone
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    window->OnClearSelection();
    EXPECT_EQ(window->GetLogic().Selection(), -1);

    // One notice per step, in order: row 0 unchecked, row 1 selected, row 1 set to the third
    // state, the All box switched off, the selection cleared. The third state is 2 here, while
    // Qt::PartiallyChecked is 1, so the two numberings must not be mixed.
    const std::vector<std::tuple<int, int, int>> expected = {
        {1234, 0, 0}, {1235, 1, 0}, {1234, 1, 2}, {1234, 0, 0}, {1236, 0, 0}};
    EXPECT_EQ(told, expected);
}

} // namespace
