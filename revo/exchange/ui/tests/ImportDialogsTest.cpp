// The new-model import's dialogs, offscreen: which sources the new-model dialog offers when a
// model is added, the model-file page that takes the analytical text along when there is one, the
// file pages that put the last chosen file first, and the project-file dialog's OK.
#include "ui/CDlgImportProjectFileWnd.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CPSheetNewModelWnd.h"

#include "exchange/CDlgImportProjectFile.h"
#include "exchange/CModelImporter.h"

#include "SeaTestPaths.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(ImportDialogsTest, NewModelDialogOffersTheSourcesItCanRead)
{
    for (bool newDocument : {true, false}) {
        CDlgNewModelWnd dlg(newDocument);
        EXPECT_EQ(dlg.GetChoice(), -1);
        EXPECT_FALSE(dlg.GetOkButton()->isEnabled()); // a choice first
        EXPECT_TRUE(dlg.GetChoices()->button(CModelImporter::kModelFiles)->isEnabled());
        EXPECT_TRUE(dlg.GetChoices()->button(CModelImporter::kBexProject)->isEnabled());
        // The SEA modeller's projects and VA One models cannot be read: disabled, with the reason.
        EXPECT_FALSE(dlg.GetChoices()->button(CModelImporter::kCorvelProject)->isEnabled());
        EXPECT_FALSE(dlg.GetChoices()->button(CModelImporter::kBexVaOne)->toolTip().isEmpty());
        EXPECT_EQ(dlg.GetTrimOptionsButton()->isVisibleTo(&dlg), newDocument); // hidden when adding
        dlg.SetChoice(CModelImporter::kCorvelProject);
        EXPECT_EQ(dlg.GetChoice(), -1);
        dlg.SetChoice(CModelImporter::kModelFiles);
        EXPECT_EQ(dlg.GetChoice(), CModelImporter::kModelFiles);
        EXPECT_TRUE(dlg.GetOkButton()->isEnabled());
    }
}

TEST(ImportDialogsTest, ModelFileSheetTakesTheTextAlongAndListsFilesNewestFirst)
{
    CPSheetNewModelWnd sheet(true);
    CPPageImportModelWnd* page = sheet.GetModelPage();
    EXPECT_TRUE(page->GetTextCheck()->isVisibleTo(page));
    EXPECT_FALSE(page->GetTrimsCheck()->isVisibleTo(page));
    EXPECT_FALSE(page->GetTextCheck()->isEnabled());
    page->GetFileEdit()->setText(SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf")); // .dat beside it
    EXPECT_TRUE(page->GetTextCheck()->isEnabled());
    EXPECT_TRUE(page->GetTextCheck()->isChecked());
    page->GetFileEdit()->setText(QStringLiteral("/nowhere/model.ntf"));
    EXPECT_FALSE(page->GetTextCheck()->isChecked());

    CPPageImportDatabaseWnd* experimental = sheet.GetExperimentalPage();
    experimental->AddFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    experimental->AddFiles({QStringLiteral("c.txt")});
    ASSERT_EQ(experimental->GetList()->count(), 3);
    EXPECT_EQ(experimental->GetList()->item(0)->text(), QStringLiteral("c.txt"));
    experimental->GetList()->setCurrentRow(0);
    experimental->GetButton(4535)->click(); // up at the top: nothing
    experimental->GetButton(4536)->click();
    EXPECT_EQ(experimental->GetList()->item(1)->text(), QStringLiteral("c.txt"));
    EXPECT_EQ(experimental->GetList()->currentRow(), 1);
    // The post-processor's workbooks cannot be read yet: their page is disabled.
    EXPECT_FALSE(sheet.GetQuillPage()->GetList()->isEnabled());

    page->GetFileEdit()->setText(SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf"));
    const CModelFilesChoice choice = sheet.GetChoice();
    EXPECT_TRUE(choice.readText);
    EXPECT_EQ(choice.experimentalTexts, (QStringList{"b.txt", "c.txt", "a.txt"}));
    EXPECT_TRUE(choice.quillWorkbooks.isEmpty());

    CPSheetNewModelWnd adding(false);
    EXPECT_TRUE(adding.GetModelPage()->GetTrimsCheck()->isChecked());
    EXPECT_FALSE(adding.GetChoice().readText);
}

TEST(ImportDialogsTest, ProjectFileDialogNeedsAProjectAndRunsItsChecksOnOk)
{
    CDlgImportProjectFile logic(CDlgImportProjectFile::kBexProject);
    CDlgImportProjectFileWnd dlg(logic);
    EXPECT_FALSE(dlg.GetOkButton()->isEnabled());
    EXPECT_FALSE(dlg.GetEdit(4567)->isEnabled()); // no live post-processor import yet
    dlg.GetEdit(4566)->setText(QStringLiteral("/data/car.bex"));
    EXPECT_TRUE(dlg.GetOkButton()->isEnabled());
    dlg.GetEdit(4568)->setText(QStringLiteral("/data/clf.xml"));
    CDlgImportProjectFile other(CDlgImportProjectFile::kCorvelProject);
    CDlgImportProjectFileWnd corvel(other);
    corvel.GetEdit(4566)->setText(QStringLiteral("/data/car.cvl"));
    corvel.accept(); // the SEA modeller's projects cannot be read: it stays open
    EXPECT_NE(corvel.result(), QDialog::Accepted);
    EXPECT_EQ(other.m_projectPath, QStringLiteral("/data/car.cvl"));
    EXPECT_FALSE(other.GetLastError().isEmpty());
}

} // namespace
