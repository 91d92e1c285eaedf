// The options property sheet: pages show and apply the document's options, the default-target
// text becomes the target table, a cell width outside 1 to 50 keeps the sheet open, and the
// save button writes the defaults (kept even when the sheet is cancelled).
#include "../../../model/tests/ModelCoreTestSupport.h"

#include "ui/CPPageDataView.h"
#include "ui/CPPageModel.h"
#include "ui/CPSheetOptions.h"
#include "ui/CRevoDialogMessages.h"

#include "model/CHSEAOptions.h"
#include "model/RevoStringIds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Copies the table's names, in the order the table returns them, into a list that one EXPECT_EQ
// can compare for count, order and spelling.
QStringList Names(const CZoSubsystemTable& t)
{
    QStringList out;
    for (const QString& n : t.Names())
        out << n;
    return out;
}

// GoogleTest builds a new fixture for each test, so `messages` starts empty and counts only that
// test's messages.
class OptionsSheetTest : public ::testing::Test {
protected:
    OptionsSheetTest()
    {
        // Records each message and answers OK at once, so a refused input or a failed save can be
        // checked from its text without a user.
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned) {
            messages << text;
            return IRevoUserInteraction::kIdOk;
        });
    }
    // The installed handler captures `this`, so it has to be taken out before the fixture goes
    // away; a later message would otherwise reach a destroyed object.
    ~OptionsSheetTest() override { CRevoDialogMessages::SetHandler({}); }

    CTestRevoContext context; // settings in a temporary folder
    QStringList messages;
};

TEST_F(OptionsSheetTest, PagesShowAndApplyTheOptions)
{
    CHSEAOptions options;
    // Set explicitly because a new options object takes its values from the settings. Each value
    // differs from the one applied further down, so a field that Apply() skipped would show.
    options.m_decimalPlaces = 3;
    options.m_tableCellWidth = 12;
    options.m_weightingFilter = 0;
    options.m_useDefaultTarget = 1;
    options.SetDefaultTargets(QStringLiteral("Driver;Rear;"));
    options.m_symmetricCopy = 0;

    // The third argument is the page to open on. The data view page is tab 0, so its fields are
    // checked here while another tab is in front.
    CPSheetOptions sheet(QStringLiteral("Options"), options, 1);
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 1);
    CPPageDataView* page = sheet.GetDataViewPage();
    // The combo's index is the number of decimals itself: 3 places select index 3, and index 1 is
    // applied below as 1.
    EXPECT_EQ(page->GetDecimalPlaces()->currentIndex(), 3);
    EXPECT_EQ(page->GetCellWidth()->text(), QStringLiteral("12"));
    EXPECT_EQ(page->GetWeightingFilter()->checkedId(), 0);
    EXPECT_TRUE(page->GetUseDefaultTarget()->isChecked());
    EXPECT_EQ(page->GetDefaultTargets()->text(), QStringLiteral("Driver;Rear;"));
    EXPECT_FALSE(sheet.GetModelPage()->GetSymmetricCopy()->isChecked());

    page->GetDecimalPlaces()->setCurrentIndex(1);
    // 50 is the upper end of the permitted range, so accept() must let it pass.
    page->GetCellWidth()->setText(QStringLiteral("50"));
    page->GetWeightingFilter()->button(1)->setChecked(true);
    page->GetUseDefaultTarget()->setChecked(false);
    page->GetDefaultTargets()->setText(QStringLiteral("A;B"));
    sheet.GetModelPage()->GetSymmetricCopy()->setChecked(true);
    sheet.accept();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    // OK only closes; the command applies.
    EXPECT_EQ(options.m_decimalPlaces, 3);
    sheet.Apply();
    EXPECT_EQ(options.m_decimalPlaces, 1);
    EXPECT_EQ(options.m_tableCellWidth, 50);
    EXPECT_EQ(options.m_weightingFilter, 1);
    EXPECT_EQ(options.m_useDefaultTarget, 0);
    EXPECT_EQ(Names(options.m_defaultTargets), QStringList({"A", "B"}));
    EXPECT_EQ(options.m_symmetricCopy, 1);
}

TEST_F(OptionsSheetTest, DefaultTargetTexts)
{
    // A closing semicolon adds no empty name, a missing one loses no name, and empty text gives an
    // empty table.
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {{"A;B;", {"A", "B"}}, {"A;B", {"A", "B"}}, {"", {}}};
    for (const auto& c : cases) {
        CHSEAOptions options;
        CPSheetOptions sheet(QStringLiteral("Options"), options);
        sheet.GetDataViewPage()->GetDefaultTargets()->setText(QString::fromLatin1(c.text));
        sheet.accept();
        sheet.Apply();
        EXPECT_EQ(Names(options.m_defaultTargets), c.names) << c.text;
    }
}

TEST_F(OptionsSheetTest, CellWidthOutsideTheRangeKeepsTheSheetOpen)
{
    // 51 and 0 lie just outside the two ends; the others are a negative number, a word and an
    // empty field.
    for (const char* width : {"51", "0", "-3", "ten", ""}) {
        CHSEAOptions options;
        CPSheetOptions sheet(QStringLiteral("Options"), options);
        sheet.GetDataViewPage()->GetCellWidth()->setText(QString::fromLatin1(width));
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << width;
        // Leaving the page is refused too.
        sheet.GetTabs()->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetTabs()->currentIndex(), 0) << width;
    }
    // Five widths, each refused twice, once by accept() and once by the tab change, with one
    // message each time: 5 x 2 = 10.
    EXPECT_EQ(messages.size(), 10);
    CHSEAOptions options;
    CPSheetOptions sheet(QStringLiteral("Options"), options);
    // 1 is the lower end of the range and closes the sheet.
    sheet.GetDataViewPage()->GetCellWidth()->setText(QStringLiteral("1"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(OptionsSheetTest, SavedDefaultsSurviveCancel)
{
    CHSEAOptions options;
    {
        // The inner block destroys the sheet first, so the checks after it see only what outlives
        // it.
        CPSheetOptions sheet(QStringLiteral("Options"), options);
        CPPageDataView* page = sheet.GetDataViewPage();
        page->GetCellWidth()->setText(QStringLiteral("17"));
        page->GetDefaultTargets()->setText(QStringLiteral("Driver;"));
        page->OnSaveDefaults();
        EXPECT_FALSE(page->GetSaveButton()->isEnabled());
        // A changed width enables the button again.
        page->GetCellWidth()->setText(QStringLiteral("18"));
        // QLineEdit::setText() does not emit textEdited, which Qt keeps for typing by the user, so
        // the test emits it.
        emit page->GetCellWidth()->textEdited(QStringLiteral("18"));
        EXPECT_TRUE(page->GetSaveButton()->isEnabled());
        sheet.reject();
    }
    EXPECT_TRUE(messages.isEmpty());
    // 17 was saved and stays; 18 was typed after the save and goes with the cancel.
    EXPECT_EQ(options.m_tableCellWidth, 17);
    CHSEAOptions reread; // the defaults come from the settings
    EXPECT_EQ(reread.m_tableCellWidth, 17);
    EXPECT_EQ(Names(reread.m_defaultTargets), QStringList({"Driver"}));
}

TEST_F(OptionsSheetTest, UnwritableDefaultsShowTheMessage)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    {
        // Opening for writing creates the file, and the block closes it again. No folder can be
        // made beneath a plain file, so the save has to fail.
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Options and sheet are built before the settings root is moved, so the bad path is met first
    // by the save.
    CHSEAOptions options;
    CPSheetOptions sheet(QStringLiteral("Options"), options);
    // The settings folder would have to live below a plain file.
    CSettingsStore::SetRootPath(blocker + QStringLiteral("/settings"));
    sheet.GetDataViewPage()->OnSaveDefaults();
    // Must stop the test here, because last() may not be called on an empty list.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), CRevoDialogMessages::Text(RevoStr::MsgOptionsNotSaved));
    // After a failed save the button stays enabled, unlike after a successful one, so the user can
    // try again.
    EXPECT_TRUE(sheet.GetDataViewPage()->GetSaveButton()->isEnabled());
}

} // namespace
