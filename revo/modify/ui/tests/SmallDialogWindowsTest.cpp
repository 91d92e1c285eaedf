// The small model-program dialogs' windows, offscreen, on the sample car: the part definition
// with its modeless picker and the number-and-name dialog, the cavity volume points, the band
// layout of a new model and the trim calculation options; each leaves a picture in the build
// folder.
#include "../../tests/ModifyTestSupport.h"

#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgConfigFreq.h"
#include "ui/CDlgDefinePartWnd.h"
#include "ui/CDlgTrimCalcOptionWnd.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CCVPoint.h"

#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace modify_test;

namespace {

// The cavity shared by the sample parts, the part dialog and the volume points. SetUp() asserts
// that the model has a function for it, so a name unknown to the sample model fails there and not
// in the middle of a dialog test.
const QString kFootwell = QStringLiteral("Footwell front-C-L");

// Saves the window's picture under the current directory. Pending events run first so that the
// picture shows the finished layout, and a failed save is reported with its full path while the
// test goes on.
void Shoot(QWidget* window, const QString& name)
{
    QDir().mkpath(QStringLiteral("dialog-shots"));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("dialog-shots/") + name + QStringLiteral(".png"));
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(path)) << qPrintable(path);
}

// The sample model with exactly two parts in one cavity: number 10 "Dash" with one plate at index
// 0, and number 20 "Floor" with two plates at index 1. The tests address the parts by these
// indexes, so the order in which they are added matters.
class SmallDialogWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_doc.AddSampleModel(QStringLiteral("Base Model"));
        ASSERT_NE(m_project, nullptr);
        ASSERT_NE(m_project->GetASEAData()->UpdateCavityFunc(kFootwell), nullptr);
        m_db = m_project->GetASEAData()->GetTrimDatabase();
        // Any parts the sample model brings are removed first, otherwise the two added below would
        // not be at indexes 0 and 1.
        m_db->DeleteAllSheetMetals();
        for (auto [number, name, plates] : {std::tuple{10, "Dash", QStringList{"Dash lower-L"}},
                                            std::tuple{20, "Floor", QStringList{"Floor front-L", "Sill-L"}}}) {
            auto* part = new CZoSheetMetal;
            part->SetPartNo(number);
            part->SetPartName(QString::fromLatin1(name));
            part->SetCavity(kFootwell);
            part->SetSufaceCavityList({kFootwell});
            part->SetPlateList(plates);
            // The database is handed the raw pointer; the fixture keeps none and deletes none.
            m_db->AddSheetMetal(part);
        }
    }
    TestDocument m_doc;
    CHSEAProject* m_project = nullptr;
    CZoTrimDatabase* m_db = nullptr;
};

} // namespace

TEST_F(SmallDialogWindowsTest, PartDefinitionPicksASubsystemAndCommitsOnOk)
{
    CDlgDefinePartWnd dlg(m_project, 0);
    dlg.show();
    // OK stays disabled until there is a change to commit; it is enabled only after the picker's
    // Add below.
    EXPECT_FALSE(dlg.GetOkButton()->isEnabled());
    EXPECT_FALSE(dlg.GetButton(1029)->isEnabled()); // no cavity yet
    dlg.GetCavityBox()->setCurrentText(kFootwell);
    ASSERT_EQ(dlg.GetPartList()->count(), 2);
    EXPECT_TRUE(dlg.GetButton(1029)->isEnabled());
    EXPECT_FALSE(dlg.GetButton(1041)->isEnabled());
    // Row 1 is "Floor", whose two plates fill the subsystem list. Choosing a part enables button
    // 1041, which opens the picker, but not yet 1042.
    dlg.GetPartList()->setCurrentRow(1);
    EXPECT_EQ(dlg.GetSubsystemList()->count(), 2);
    EXPECT_TRUE(dlg.GetButton(1041)->isEnabled());
    EXPECT_FALSE(dlg.GetButton(1042)->isEnabled());

    dlg.GetButton(1041)->click();
    CDlgPartPicker* picker = dlg.GetPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    const auto dash = picker->GetList()->findItems(QStringLiteral("Dash lower-L"), Qt::MatchExactly);
    ASSERT_EQ(dash.size(), 1);
    EXPECT_EQ(dash[0]->foreground().color(), QColor(0xCE, 0xCE, 0xCE)); // held by the other part
    picker->GetList()->setCurrentItem(dash[0]);
    Shoot(&dlg, QStringLiteral("define-trim-parts"));
    Shoot(picker, QStringLiteral("define-trim-parts-picker"));
    // Adding a plate held by another part moves it: "Floor" grows from two to three, and "Dash"
    // loses its only one, though the database sees neither until OK.
    picker->GetAddButton()->click();
    EXPECT_EQ(dlg.GetSubsystemList()->count(), 3);
    EXPECT_EQ(m_doc.ui.messages.size(), 1); // the move is reported
    EXPECT_TRUE(dlg.GetOkButton()->isEnabled());
    EXPECT_EQ(m_db->GetSheetMetal(0)->GetPlateList(), QStringList{QStringLiteral("Dash lower-L")}) << "nothing before OK";

    // A cavity choice closes the picker.
    dlg.GetCavityBox()->setCurrentIndex(0);
    // The picker's closing is checked only after the pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(dlg.GetPicker(), nullptr);
    dlg.GetOkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The move made before the cavity was switched is still written: "Dash" ends with no plates
    // and "Floor" with three, so changing the cavity does not drop pending edits.
    EXPECT_TRUE(m_db->GetSheetMetal(0)->GetPlateList().isEmpty());
    EXPECT_EQ(m_db->GetSheetMetal(1)->GetPlateList().size(), 3);
}

TEST_F(SmallDialogWindowsTest, PartNumberAndNameDialog)
{
    CDlgDefinePart rules(m_project, 0);
    // Index -1 opens the dialog for a new part; an index into the parts list, as with 0 further
    // down, opens it for that part with its values filled in.
    CDlgAddPartWnd add(rules.GetParts(), -1);
    add.show();
    EXPECT_FALSE(add.GetOkButton()->isEnabled());
    add.GetNumberEdit()->setText(QStringLiteral("20"));
    // A number alone is not enough; the button waits for a name as well.
    EXPECT_FALSE(add.GetOkButton()->isEnabled());
    add.GetNameEdit()->setText(QStringLiteral("Floor"));
    ASSERT_TRUE(add.GetOkButton()->isEnabled());
    Shoot(&add, QStringLiteral("add-part"));
    // 20 and "Floor" repeat the second sample part. The button is enabled, as both fields have
    // text, and the duplicate is only refused on the click.
    add.GetOkButton()->click();
    EXPECT_TRUE(add.isVisible()) << "a part of that number and name exists";
    add.GetNumberEdit()->setText(QStringLiteral("thirty"));
    add.GetOkButton()->click();
    EXPECT_TRUE(add.isVisible());
    EXPECT_TRUE(m_doc.ui.messages.last().startsWith(QStringLiteral("Part No."))) << qPrintable(m_doc.ui.messages.last());
    // The name is still "Floor" here, so a repeated name is accepted as long as the number
    // differs.
    add.GetNumberEdit()->setText(QStringLiteral("30"));
    add.GetOkButton()->click();
    EXPECT_EQ(add.result(), QDialog::Accepted);
    EXPECT_EQ(add.GetPartNo(), 30);

    CDlgAddPartWnd edit(rules.GetParts(), 0);
    EXPECT_EQ(edit.GetNumberEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(edit.GetNameEdit()->text(), QStringLiteral("Dash"));
    EXPECT_TRUE(edit.GetOkButton()->isEnabled());
}

TEST_F(SmallDialogWindowsTest, CavityPointsAreTypedAndWrittenOnOkOnly)
{
    {
        CDlgCavityVolWnd dlg(m_project);
        dlg.show();
        dlg.GetCavityBox()->setCurrentText(kFootwell);
        // The first two texts show that blanks after the commas are optional. The third is refused
        // with a message and adds no row, so two points remain.
        for (const char* text : {"1.4, 0.4, 0.5", "1.3,0.35,0.3", "no point"}) {
            dlg.GetPointEdit()->setText(QString::fromLatin1(text));
            dlg.AddPoint();
        }
        ASSERT_EQ(dlg.GetPointList()->topLevelItemCount(), 2);
        EXPECT_EQ(dlg.GetPointList()->topLevelItem(1)->text(0), QStringLiteral("2"));
        // Column 0 is the running number from 1 and the coordinates follow it, so column 2 is the
        // y of "1.3,0.35,0.3".
        EXPECT_EQ(dlg.GetPointList()->topLevelItem(1)->text(2), QStringLiteral("0.35"));
        EXPECT_EQ(m_doc.ui.messages, QStringList{QStringLiteral("Invalid (x,y,z) values.")});
        Shoot(&dlg, QStringLiteral("cavity-volume-points"));
        dlg.reject();
    }
    // The two points lived in the dialog only; after reject() the project has none.
    EXPECT_EQ(m_project->GetCVPointCount(), 0);

    CDlgCavityVolWnd dlg(m_project);
    dlg.GetCavityBox()->setCurrentText(kFootwell);
    dlg.GetPointEdit()->setText(QStringLiteral("1,2,3"));
    dlg.AddPoint();
    // DeletePoint() works on the current item, so the row has to be made current first.
    dlg.GetPointList()->setCurrentItem(dlg.GetPointList()->topLevelItem(0));
    dlg.DeletePoint();
    EXPECT_EQ(dlg.GetPointList()->topLevelItemCount(), 0);
    // No text is typed again, yet the accepted point is "1,2,3": the edit field still offers the
    // point after it was deleted from the list.
    dlg.AddPoint();
    dlg.accept();
    ASSERT_NE(m_project->FindCVPoint(kFootwell), nullptr);
    EXPECT_EQ(m_project->FindCVPoint(kFootwell)->GetPoints().GetAt(0), QStringLiteral("1,2,3"));
}

TEST(SmallDialogWindows, BandDialogOffersTheSettingsBandsAndKeepsTheLastAboveTheFirst)
{
    // With no settings text the boxes offer 100 to 10000 and start out at 100 and 5000 in third
    // octaves.
    CDlgConfigFreq defaults(QString(), nullptr);
    EXPECT_EQ(defaults.GetFirstBox()->itemText(0), QStringLiteral("100"));
    EXPECT_EQ(defaults.GetFirstBox()->itemText(defaults.GetFirstBox()->count() - 1), QStringLiteral("10000"));
    EXPECT_EQ(defaults.GetFirstBox()->currentText(), QStringLiteral("100"));
    EXPECT_EQ(defaults.GetLastBox()->currentText(), QStringLiteral("5000"));
    EXPECT_EQ(defaults.GetDomainChoice()->checkedId(), COctaveManager::kThirdOctave);
    defaults.show();
    Shoot(&defaults, QStringLiteral("new-model-bands"));

    // Here the list starts at the text's second number, 50, while its fourth, 63, is the first
    // band chosen.
    CDlgConfigFreq dlg(QStringLiteral("1,50,8000,63,4000"), nullptr);
    EXPECT_EQ(dlg.GetFirstBox()->itemText(0), QStringLiteral("50"));
    EXPECT_EQ(dlg.GetFirstBox()->currentText(), QStringLiteral("63"));
    // The last band is lowered to 1000 before the first is raised to 2000; the first would then
    // lie above the last, so the dialog pulls the last up to 2000 as well.
    dlg.GetLastBox()->setCurrentText(QStringLiteral("1000"));
    dlg.GetFirstBox()->setCurrentText(QStringLiteral("2000"));
    EXPECT_EQ(dlg.GetLastBox()->currentText(), QStringLiteral("2000"));
    dlg.GetDomainChoice()->button(COctaveManager::kOctave)->click();
    dlg.accept();
    EXPECT_EQ(dlg.GetDomainType(), COctaveManager::kOctave);
    // The tolerance of 20 is one percent of 2000, since a band's exact centre can differ from its
    // nominal name; in the base-ten series it is about 1995.3.
    EXPECT_NEAR(dlg.GetStartFreq(), 2000.0, 20.0);
    EXPECT_NEAR(dlg.GetEndFreq(), 2000.0, 20.0);
}

// The options window shows what its caller gave (the 0.8 factor as the second choice, IL unpeak
// greyed for method 0), refuses an angle or resolution out of range naming the field and stays
// open, and on OK returns the typed values with the chosen factor.
TEST(SmallDialogWindows, TrimCalcOptionsShowTheCallersValuesAndRefuseOutOfRange)
{
    // Stands in for the application's document and collects the dialog's messages, which the
    // refused cases below compare.
    TestDocument doc;
    CDlgTrimCalcOptionWnd dlg;
    // A reference to the dialog's own option values: they are filled in before Init(), which
    // copies them to the controls, and read back from the same object after accept().
    CDlgTrimCalcOption& o = dlg.Logic();
    o.m_maxFieldAngle = 78;
    o.m_fieldAngleRes = 100;
    o.m_calcMethod = 0;
    o.m_ilUnpeak = true;
    o.m_initCavityIDlf = 0.00123;
    o.m_factor = 0.8;
    o.m_hybridRebuildChoice = 1;
    dlg.Init();
    EXPECT_EQ(dlg.GetEdit(4566)->text(), QStringLiteral("78"));
    // The value is shown in scientific form with two decimals, so 0.00123 reads "1.23e-03".
    EXPECT_EQ(dlg.GetEdit(4568)->text(), QStringLiteral("1.23e-03"));
    EXPECT_EQ(dlg.GetGroup(4309)->checkedId(), 1);
    EXPECT_EQ(dlg.GetGroup(1011)->checkedId(), 1);
    EXPECT_FALSE(dlg.GetCheckBox(1007)->isEnabled());
    EXPECT_TRUE(dlg.GetCheckBox(1014)->isEnabled());
    // Group 4305 chooses the method. Check box 1007 follows the click at once, without waiting for
    // OK, and the choice arrives in m_calcMethod as 1 at the end.
    dlg.GetGroup(4305)->button(1)->click();
    EXPECT_TRUE(dlg.GetCheckBox(1007)->isEnabled());
    dlg.show();
    Shoot(&dlg, QStringLiteral("trim-calc-options"));

    // Each text lies one step outside a limit: 91 and -1 for the range 0 to 90, 9 and 1001 for 10
    // to 1000.
    const struct {
        int edit;
        QString text, field, low, high;
    } refused[] = {{4566, "91", "Max field angle", "0", "90"},
                   {4566, "-1", "Max field angle", "0", "90"},
                   {4567, "9", "Field angle resolution", "10", "1000"},
                   {4567, "1001", "Field angle resolution", "10", "1000"}};
    for (const auto& r : refused) {
        // Both fields are set to valid texts first, so only the one under test is wrong and
        // exactly one message is expected.
        dlg.GetEdit(4566)->setText(QStringLiteral("78"));
        dlg.GetEdit(4567)->setText(QStringLiteral("100"));
        dlg.GetEdit(r.edit)->setText(r.text);
        doc.ui.messages.clear();
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible()) << qPrintable(r.text);
        EXPECT_EQ(doc.ui.messages,
                  QStringList{RevoModifyText(RevoModifyStr::MsgValueOutOfRange, {r.field, r.low, r.high})});
        // A refused accept() leaves the caller's values as they were, with nothing partly written.
        EXPECT_EQ(o.m_maxFieldAngle, 78);
        EXPECT_EQ(o.m_fieldAngleRes, 100);
    }

    // The limits themselves are taken; the first factor choice stands for 1.0.
    dlg.GetEdit(4566)->setText(QStringLiteral("90"));
    dlg.GetEdit(4567)->setText(QStringLiteral("10"));
    dlg.GetGroup(4309)->button(0)->click();
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(o.m_maxFieldAngle, 90);
    EXPECT_EQ(o.m_fieldAngleRes, 10);
    EXPECT_EQ(o.m_calcMethod, 1);
    EXPECT_EQ(o.m_factor, 1.0);
    EXPECT_TRUE(o.AreOptionsChanged());
    // The factor went from the caller's 0.8 to 1.0, yet it does not count as changed, so
    // IsFactorChanged() does not compare with the value the dialog was opened with.
    EXPECT_FALSE(o.IsFactorChanged());

    // Plate defaults asked for by the caller: shown set and greyed.
    CDlgTrimCalcOptionWnd asked;
    // Has to be set before Init(), which is where the check box takes its state from the flag.
    asked.Logic().m_plateDefaults = true;
    asked.Init();
    EXPECT_TRUE(asked.GetCheckBox(1014)->isChecked());
    EXPECT_FALSE(asked.GetCheckBox(1014)->isEnabled());
}
