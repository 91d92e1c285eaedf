// The new-model import's dialogs, offscreen: which sources the new-model dialog offers when a
// model is added, the model-file page that takes the analytical text along when there is one, the
// file pages that put the last chosen file first, the project-file dialog's OK and the
// energy-ratio wizard's project page.
#include "ui/CDlgImportProjectFileWnd.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CPSheetNewModelWnd.h"
#include "ui/CPSheetSelectCavExpResWnd.h"
#include "ui/CDlgTrimCalcOptionWnd.h"

#include "exchange/CDlgImportProjectFile.h"
#include "exchange/CModelImporter.h"
#include "exchange/CPSheetSelectCavExpRes.h"

#include "model/CHSEAProject.h"
#include "trim/CZoTrimDatabase.h"

#include "framework/ui/CZoModalDialogs.h"

#include "SeaTestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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
        EXPECT_TRUE(dlg.GetChoices()->button(CModelImporter::kBexVaOne)->isEnabled());
        // The SEA modeller's hybrid model makes only a base model: disabled, with the reason, when adding.
        EXPECT_EQ(dlg.GetChoices()->button(CModelImporter::kCorvelProject)->isEnabled(), newDocument);
        EXPECT_EQ(dlg.GetChoices()->button(CModelImporter::kCorvelProject)->toolTip().isEmpty(), newDocument);
        EXPECT_EQ(dlg.GetTrimOptionsButton()->isVisibleTo(&dlg), newDocument); // hidden when adding
        dlg.SetChoice(CModelImporter::kCorvelProject);
        EXPECT_EQ(dlg.GetChoice(), newDocument ? CModelImporter::kCorvelProject : -1);
        // Its measured-data option goes with that source only, the first one by default.
        EXPECT_EQ(dlg.GetExperimentalOption(), newDocument ? 0 : -1);
        dlg.SetChoice(CModelImporter::kModelFiles);
        EXPECT_EQ(dlg.GetChoice(), CModelImporter::kModelFiles);
        EXPECT_EQ(dlg.GetExperimentalOption(), -1);
        EXPECT_TRUE(dlg.GetOkButton()->isEnabled());
    }
}

// The trim options button edits the options the new model will take and the document's hybrid
// build mode; Cancel leaves both as they were.
TEST(ImportDialogsTest, NewModelTrimOptionsEditTheTemplateTheImportUses)
{
    CZoTrimDatabase templateDb;
    templateDb.SetMaxFieldAngle(78.0);
    templateDb.SetFieldAngleRes(100);
    templateDb.SetTrimCalcMethod(0);
    int hybridMode = 1;
    CDlgNewModelWnd dlg(true);
    EXPECT_FALSE(dlg.GetTrimOptionsButton()->isEnabled()) << "nothing to edit yet";
    dlg.SetTrimTemplate(&templateDb, [&] { return hybridMode; }, [&](int mode) { hybridMode = mode; });
    ASSERT_TRUE(dlg.GetTrimOptionsButton()->isEnabled());

    // Answers the options dialog when the program waits for it, through its modal seam.
    const auto answer = [](bool ok, QString& shownAngle, bool& plateDefaultsGreyed) {
        CZoModalDialogs::SetAnswer([ok, &shownAngle, &plateDefaultsGreyed](QDialog& dialog) {
            auto* options = qobject_cast<CDlgTrimCalcOptionWnd*>(&dialog);
            ASSERT_NE(options, nullptr) << "not the trim calculation options: " << dialog.metaObject()->className();
            shownAngle = options->GetEdit(4566)->text();
            plateDefaultsGreyed = !options->GetCheckBox(1014)->isEnabled();
            options->GetEdit(4566)->setText(QStringLiteral("60"));
            options->GetEdit(4567)->setText(QStringLiteral("250"));
            options->GetGroup(4305)->button(1)->click();
            options->GetCheckBox(1007)->setChecked(true);
            options->GetGroup(1011)->button(0)->click();
            if (ok)
                options->accept();
            else
                options->reject();
        });
    };

    QString shown;
    bool greyed = false;
    answer(false, shown, greyed);
    dlg.GetTrimOptionsButton()->click();
    CZoModalDialogs::SetAnswer({});
    EXPECT_EQ(shown, QStringLiteral("78"));
    EXPECT_TRUE(greyed) << "a model not made yet has no plates to reset";
    EXPECT_EQ(templateDb.GetMaxFieldAngle(), 78.0);
    EXPECT_EQ(templateDb.GetTrimCalcMethod(), 0);
    EXPECT_EQ(hybridMode, 1);

    answer(true, shown, greyed);
    dlg.GetTrimOptionsButton()->click();
    CZoModalDialogs::SetAnswer({});
    EXPECT_EQ(templateDb.GetMaxFieldAngle(), 60.0);
    EXPECT_EQ(templateDb.GetFieldAngleRes(), 250);
    EXPECT_EQ(templateDb.GetTrimCalcMethod(), 1);
    EXPECT_TRUE(templateDb.DoILUnpeak());
    EXPECT_TRUE(templateDb.DoTDist()) << "the unpeak choice also sets the thickness distribution";
    EXPECT_EQ(hybridMode, 0);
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
    // The post-processor's workbooks are listed like the experimental texts.
    ASSERT_TRUE(sheet.GetQuillPage()->GetList()->isEnabled());
    sheet.GetQuillPage()->AddFiles({QStringLiteral("q1.xlsx"), QStringLiteral("q2.xls")});

    page->GetFileEdit()->setText(SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf"));
    const CModelFilesChoice choice = sheet.GetChoice();
    EXPECT_TRUE(choice.readText);
    EXPECT_EQ(choice.experimentalTexts, (QStringList{"b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(choice.quillWorkbooks, (QStringList{"q2.xls", "q1.xlsx"}));

    CPSheetNewModelWnd adding(false);
    EXPECT_TRUE(adding.GetModelPage()->GetTrimsCheck()->isChecked());
    EXPECT_FALSE(adding.GetChoice().readText);
}

TEST(ImportDialogsTest, ProjectFileDialogNeedsAProjectAndRunsItsChecksOnOk)
{
    CDlgImportProjectFile logic(CDlgImportProjectFile::kBexProject);
    CDlgImportProjectFileWnd dlg(logic);
    EXPECT_FALSE(dlg.GetOkButton()->isEnabled());
    EXPECT_TRUE(dlg.GetEdit(4567)->isEnabled()); // the post-processor project
    dlg.GetEdit(4566)->setText(QStringLiteral("/data/car.bex"));
    EXPECT_TRUE(dlg.GetOkButton()->isEnabled());
    dlg.GetEdit(4568)->setText(QStringLiteral("/data/clf.xml"));
    CDlgImportProjectFile other(CDlgImportProjectFile::kCorvelProject);
    CDlgImportProjectFileWnd corvel(other);
    corvel.GetEdit(4566)->setText(QStringLiteral("/data/car.cvl"));
    corvel.accept(); // no hybrid model can be chosen without the model dialog: it stays open
    EXPECT_NE(corvel.result(), QDialog::Accepted);
    EXPECT_EQ(other.m_projectPath, QStringLiteral("/data/car.cvl"));
    EXPECT_FALSE(other.GetLastError().isEmpty());

    // With a VA One model the second file is that model, and no CLF magnification is asked for.
    CDlgImportProjectFile vaOneLogic(CDlgImportProjectFile::kBexVaOne);
    CDlgImportProjectFileWnd vaOne(vaOneLogic);
    EXPECT_TRUE(vaOne.GetEdit(4567)->isEnabled());
    EXPECT_FALSE(vaOne.GetEdit(4568)->isVisibleTo(&vaOne));
    vaOne.GetEdit(4567)->setText(QStringLiteral(" /data/car-vaone.xml "));
    vaOneLogic.m_secondPath = vaOne.GetEdit(4567)->text();
    EXPECT_EQ(vaOneLogic.GetVaOneXmlPath(), QStringLiteral("/data/car-vaone.xml"));
}

TEST(ImportDialogsTest, EnergyRatioWizardListsTheCavitiesAndStaysWithoutOne)
{
    CHSEAProject base(QStringLiteral("Base Model"));
    ASSERT_NE(base.ImportASEAData(SeaSourceDir() + QStringLiteral("/revo/exchange/tests/data/two-cavity-vaone.xml"),
                                  nullptr, false, 0, 0, 1),
              nullptr);
    CPSheetSelectCavExpResWnd wizard(&base);
    wizard.restart();
    QStringList cavities;
    for (int i = 0; i < wizard.GetCavityCombo()->count(); ++i)
        cavities << wizard.GetCavityCombo()->itemText(i);
    EXPECT_EQ(cavities, (QStringList{QStringLiteral("Cabin"), QStringLiteral("Trunk")}));
    EXPECT_EQ(wizard.GetCavityCombo()->currentIndex(), -1);
    EXPECT_FALSE(wizard.validateCurrentPage()); // no cavity: the project page stays
    wizard.GetCavityCombo()->setCurrentIndex(1);
    EXPECT_FALSE(wizard.validateCurrentPage()); // no project file either
    EXPECT_EQ(wizard.Logic().m_cavityName, QStringLiteral("Trunk"));
    EXPECT_FALSE(wizard.Updated());
}

} // namespace
