// The ETL dialogs and the user-defined ETL window as a user goes through them (offscreen) on the
// small car of the engine's tests: what they show, what a click changes, what Escape does not,
// and that a window on the user-definition model never outlives it.
#include "EtlFixture.h"

#include "automation/IDesignSheetTable.h"
#include "etl/ui/CDlgExchangeEtl.h"
#include "etl/ui/CDlgExchangedModelInfo.h"
#include "etl/ui/CDlgIDlfCheck.h"
#include "etl/ui/CDlgPostProcessing.h"
#include "etl/ui/CDlgSelOutputLevel.h"
#include "etl/ui/CExchangeEtlPanelListCtrl.h"
#include "etl/ui/CEtlGraphWindow.h"
#include "etl/ui/CUserEtlWindow.h"
#include "etl/ui/EtlWindows.h"

#include "etl/CExchangeEtl.h"
#include "etl/EtlFuncTypes.h"
#include "automation/CProjectManager.h"
#include "graph/CGraphChart.h"
#include "core/CHarloDoc.h"
#include "workbook/CWorkbook.h"

#include "framework/ui/CInPlaceList.h"

#include "SeaWindowCloses.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QShortcut>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QWindow>

#include <functional>

using namespace EtlFixture;

namespace {

class EtlDialogsTest : public EtlTest {
protected:
    void SetUp() override
    {
        EtlTest::SetUp();
        for (int i = 1; i < Project().GetModelCount(); ++i)
            for (const char* name : {"Dash", "Path"})
                Project().GetNameList(0, i)->Add(QLatin1String(name));
    }
    void TearDown() override
    {
        CloseExchangeEtlAcDialog();
        CloseExchangeEtlStDialog();
        CloseUserEtlWindows(kHarloKindAcoustic);
        CloseUserEtlWindows(kHarloKindStructural);
        CloseIDlfCheckDialog();
        ClosePostProcessingDialog();
        CloseExchangedModelInfoDialog();
        if (CEtlGraphWindow* graph = GetEtlGraphWindow())
            graph->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EtlTest::TearDown();
    }
    CZoFunc* Level2(CHarloModelData* model, CHarloSystem* system, int type, double first)
    {
        CZoFunc* etl = system->GetOrAddSystemEtl(false, model->GetOctaveManager());
        auto* f = new CZoFunc(QStringLiteral("L2"), model->GetFreqCount(), etl, type);
        for (int k = 0; k < f->GetDataCount(); ++k) {
            f->DataIndex(k) = model->GetOctaveManager()->GetFreq(k);
            f->DataValue(k) = first + k;
        }
        return f;
    }
    static void PressEscape(QWidget* w)
    {
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(EtlDialogsTest, IDlfCheckShowsTheReportWithCoveredBandCells)
{
    const QString path = m_dir.filePath(QStringLiteral("m_NegIDlf.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("100Hz\tTDLF/CLFs\nDash\t-0.125\nFloor\t-1.500\n\n125Hz\tTDLF/CLFs\n\n160Hz\tTDLF/CLFs\nRoof\t-2.000\n\n");
    file.close();
    CDlgIDlfCheck* dialog = ShowIDlfCheckDialog(nullptr);
    EXPECT_EQ(ShowIDlfCheckDialog(nullptr), dialog) << "one at a time";
    dialog->LoadReport(path);
    QTableWidget* table = dialog->GetTable();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("100Hz"));
    EXPECT_EQ(table->rowSpan(0, 0), 2);
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Floor"));
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("160Hz"));
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("-2.000"));
    EXPECT_EQ(dialog->GetFileLabel()->text(), QStringLiteral("m_NegIDlf.txt"));
    EXPECT_TRUE(dialog->TableText().contains(QStringLiteral("\tFreq.[Hz]\tError Subsystems\tTDLF/CLFs\n1\t100Hz\tDash\t-0.125\n")));
    // A missing file: its error, the table stays. Escape keeps the dialog.
    dialog->LoadReport(m_dir.filePath(QStringLiteral("none.txt")));
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_FALSE(m_doc->shown.isEmpty());
    PressEscape(dialog);
    EXPECT_TRUE(dialog->isVisible());

    // A replacement hands its report to the dialog that the windows installed: a closed dialog
    // opens again with it.
    CloseIDlfCheckDialog();
    ASSERT_FALSE(GetIDlfCheckDialog());
    const CExchangeEtl::ReportViewer viewer = CExchangeEtl::SetReportViewer({});
    CExchangeEtl::SetReportViewer(viewer);
    ASSERT_TRUE(viewer);
    viewer(path);
    ASSERT_TRUE(GetIDlfCheckDialog());
    EXPECT_TRUE(GetIDlfCheckDialog()->isVisible());
    EXPECT_EQ(GetIDlfCheckDialog()->GetTable()->rowCount(), 3);
}

TEST_F(EtlDialogsTest, OutputLevelGridAndItsOk)
{
    CDlgSelOutputLevel dialog({2, 1});
    QTableWidget* grid = dialog.GetGrid();
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Model"));
    EXPECT_EQ(grid->columnSpan(0, 0), 2);
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("L2"));
    EXPECT_EQ(grid->item(1, 0)->text(), QString::number(mod->GetModelId()));
    EXPECT_EQ(dialog.LevelCell(1, 4)->text(), QStringLiteral("X"));
    dialog.GetCheckAll()->setChecked(false);
    EXPECT_EQ(dialog.LevelCell(0, 0)->text(), QStringLiteral(" "));
    dialog.show();
    dialog.accept();
    EXPECT_EQ(m_doc->shown.last(), QStringLiteral("No selected Output Level."));
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
    QTest::mouseClick(dialog.GetGrid()->viewport(), Qt::LeftButton, {},
                      dialog.GetGrid()->visualItemRect(dialog.LevelCell(0, 1)).center());
    EXPECT_EQ(dialog.LevelCell(0, 1)->text(), QStringLiteral("X"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(mod->GetOutputLevelFlag(1), 1);
    EXPECT_EQ(base->GetOutputLevelFlags().GetSize(), 5);
}

TEST_F(EtlDialogsTest, PostProcessingRangesAndTheirOwnDialog)
{
    // The summary shows 160 to 315 Hz (its stored end may lie past the bands, the start not).
    Project().SetFreqRange(2, 2, 5);
    CZoArray<int> flags;
    CDlgPostProcessing* dialog = ShowPostProcessingDialog({QStringLiteral("Dash"), QStringLiteral("Path")}, &flags, nullptr);
    dialog->SetModels({1, 2});
    dialog->CheckOnlySystem(1);
    EXPECT_EQ(dialog->GetGrid()->item(1, 1)->text(), QStringLiteral("X"));
    EXPECT_EQ(dialog->GetGrid()->item(0, 1)->text(), QStringLiteral(" "));
    // That range is the output's range from the start: the output goes ahead with it.
    ASSERT_EQ(dialog->GetRangeList()->rowCount(), 1);
    EXPECT_EQ(dialog->GetRangeList()->item(0, 0)->text(), QStringLiteral("160"));
    EXPECT_EQ(dialog->GetRangeList()->item(0, 1)->text(), QStringLiteral("315"));
    dialog->OutputToExcel();
    EXPECT_EQ(m_doc->shown.last(), CDlgPostProcessing::kNotAvailable);
    // Deleted, no range is left and the output says so.
    dialog->GetRangeList()->selectRow(0);
    dialog->GetDeleteButton()->click();
    EXPECT_EQ(dialog->GetRangeList()->rowCount(), 0);
    dialog->OutputToExcel();
    EXPECT_EQ(m_doc->shown.last(), QStringLiteral("Average frequency is not set."));

    QTest::mouseClick(dialog->GetAddButton(), Qt::LeftButton);
    CDlgSelAveFreq* ave = GetAveFreqDialog();
    ASSERT_TRUE(ave);
    EXPECT_EQ(ave->GetStartBox()->currentText(), QStringLiteral("100"));
    ave->GetStartBox()->setCurrentIndex(4);
    ave->GetEndBox()->setCurrentIndex(1);
    ave->AddRange();
    ASSERT_EQ(dialog->GetRangeList()->rowCount(), 1);
    EXPECT_EQ(dialog->GetRangeList()->item(0, 0)->text(), QStringLiteral("125"));
    ave->AddRange();
    EXPECT_TRUE(m_doc->shown.last().startsWith(QStringLiteral("Registered average frequency")));
    EXPECT_EQ(dialog->GetRangeList()->rowCount(), 1);
    dialog->OutputToExcel();
    EXPECT_EQ(m_doc->shown.last(), CDlgPostProcessing::kNotAvailable);

    // With the design sheets' tables the chosen SYSTEM gets its sheet.
    struct Sheets : IDesignSheetTable {
        bool CopyTable(int kind, const QString& system, const QList<int>& models, QString& text, int& rows,
                       int& columns) override
        {
            asked << QStringLiteral("%1 %2 %3").arg(kind).arg(system).arg(models.size());
            text = QStringLiteral("a\tb\nc\td\n");
            rows = 2;
            columns = 2;
            return true;
        }
        QStringList asked;
    } sheets;
    SetDesignSheetTable(&sheets);
    QTemporaryDir out;
    m_doc->saveAnswer = out.filePath(QStringLiteral("systems.xlsx"));
    dialog->OutputToExcel();
    SetDesignSheetTable(nullptr);
    EXPECT_EQ(m_doc->shown.last(), CHarloDoc::kProcessComplete);
    EXPECT_EQ(sheets.asked, QStringList{QStringLiteral("2 Path 2")});
    // The chosen SYSTEM's sheet alone, no empty "Sheet1" before it.
    auto book = CWorkbook::Open(m_doc->saveAnswer);
    ASSERT_EQ(book->GetSheetCount(), 1);
    EXPECT_EQ(book->GetSheet(1)->GetName(), QStringLiteral("Path"));
    EXPECT_EQ(book->GetSheet(1)->GetText(2, 2), QStringLiteral("Path SYSTEM"));
    EXPECT_EQ(book->GetSheet(1)->GetText(4, 3), QStringLiteral("d"));
    // Reopened from the summary: the same dialog, its ranges kept.
    EXPECT_EQ(ShowPostProcessingDialog({}, &flags, nullptr), dialog);
    ClosePostProcessingDialog();
    EXPECT_EQ(GetPostProcessingDialog(), nullptr);
    EXPECT_EQ(GetAveFreqDialog(), nullptr) << "closed with its parent";
}

TEST_F(EtlDialogsTest, ReplacementDialogChoicesAndTheUserEtlWindow)
{
    Level2(mod, SystemOf(mod, QStringLiteral("Dash")), EtlType::Insulation, 20.0);
    CDlgExchangeEtl* dialog = ShowExchangeEtlAcDialog(nullptr);
    EXPECT_EQ(ShowExchangeEtlAcDialog(nullptr), dialog);
    EXPECT_FALSE(dialog->GetFromCombo()->isEnabled());
    EXPECT_FALSE(dialog->GetDefineButton()->isEnabled());
    PressEscape(dialog);
    EXPECT_TRUE(dialog->isVisible()) << "Escape does not close it";

    dialog->GetReplacedCombo()->setCurrentIndex(2);
    emit dialog->GetReplacedCombo()->activated(2);
    ASSERT_EQ(dialog->GetSystemList()->count(), 2);
    EXPECT_EQ(dialog->GetFromCombo()->count(), 2);
    dialog->GetSystemList()->setCurrentRow(0);
    ASSERT_EQ(dialog->GetPlateList()->rowCount(), 1);
    EXPECT_EQ(dialog->GetPlateList()->item(0, 2)->text(), QStringLiteral("Cab-C"));
    dialog->GetCheckAll()->setChecked(true);
    EXPECT_EQ(mod->GetSubsystemList(1).GetAt(kDash)->nReserved, 1) << "written at once";

    dialog->GetUserRadio()->setChecked(true);
    EXPECT_TRUE(dialog->GetDefineButton()->isEnabled());
    EXPECT_FALSE(dialog->GetFromCombo()->isEnabled());
    QTest::mouseClick(dialog->GetDefineButton(), Qt::LeftButton);
    ASSERT_EQ(Project().GetModelCount(), 4);
    CUserEtlWindow* window = GetUserEtlWindow(kHarloKindAcoustic);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->GetDocument().IsEditable());
    ASSERT_EQ(window->GetSystemCombo()->count(), 2);
    QTableWidget* table = window->GetTable(0);
    ASSERT_GT(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Curent [dB]"));
    // Typing a difference writes the new value into the user-definition model.
    table->item(2, 3)->setText(QStringLiteral("-3"));
    const CZoFunc* user = window->GetDocument().GetFunc(1, 0);
    ASSERT_TRUE(user);
    EXPECT_DOUBLE_EQ(user->DataValue(2), 19.0);
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("19.0"));
    // Dropping a dragged point does the same.
    emit window->GetChart(0)->PointDropped(1, 3, 30.0);
    EXPECT_DOUBLE_EQ(user->DataValue(3), 30.0);
    EXPECT_EQ(table->item(3, 3)->text(), QStringLiteral("7.0"));
    // "Both" shows both rows; leaving it shows Insulation alone.
    window->GetBothBox()->setChecked(true);
    EXPECT_FALSE(window->GetRow(1)->isHidden());
    window->GetBothBox()->setChecked(false);
    EXPECT_TRUE(window->GetRow(1)->isHidden());
    EXPECT_FALSE(window->GetRow(0)->isHidden());

    // Another model to replace: the user-definition model goes, and its window first.
    dialog->GetReplacedCombo()->setCurrentIndex(1);
    emit dialog->GetReplacedCombo()->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(GetUserEtlWindow(kHarloKindAcoustic), nullptr);
    EXPECT_EQ(Project().GetModelCount(), 3);
    EXPECT_EQ(dialog->GetSelection().GetFromModel(), -1);
    // OK without a source does nothing; the dialog stays.
    EXPECT_FALSE(dialog->RunReplacement().ran);
    EXPECT_TRUE(dialog->isVisible());
}

// "Check All" tells the plates shown: a SYSTEM ticked before it is selected shows its own
// unticked plates with the box clear, and ticking them one by one ticks the box.
// Set As Default moves the models while the replacement dialog is open: it keeps the models the
// user chose, shows them where they stand now, and its OK works on them, not on their old places.
TEST_F(EtlDialogsTest, ReplacementDialogKeepsItsModelsThroughSetAsDefault)
{
    auto* third = static_cast<CHarloModelData*>(mod->Duplicate(nullptr));
    third->SetName(QStringLiteral("Third"));
    Project().AddModel(third);
    CDlgExchangeEtl* dialog = ShowExchangeEtlAcDialog(nullptr);
    QComboBox* replaced = dialog->GetReplacedCombo();
    QComboBox* from = dialog->GetFromCombo();
    replaced->setCurrentIndex(replaced->findText(QStringLiteral("Mod")));
    emit replaced->activated(replaced->currentIndex());
    dialog->GetFromModelRadio()->setChecked(true);
    from->setCurrentIndex(from->findText(QStringLiteral("Third")));
    emit from->activated(from->currentIndex());

    Project().SwapModels(Project().FindModel(QStringLiteral("Mod")), 1);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(dialog, &activate);

    const auto shownModel = [this](const QComboBox* combo) {
        const CHarloModelData* model = Project().GetModel(combo->currentData().toInt());
        return model ? model->GetName() : QString();
    };
    EXPECT_EQ(replaced->currentText(), QStringLiteral("Mod"));
    EXPECT_EQ(shownModel(replaced), QStringLiteral("Mod"));
    EXPECT_EQ(from->currentText(), QStringLiteral("Third"));
    EXPECT_EQ(shownModel(from), QStringLiteral("Third"));
    EXPECT_EQ(from->findText(QStringLiteral("Mod")), -1) << "the model to replace is no source";
    EXPECT_EQ(dialog->GetSelection().GetReplacedModel(), Project().FindModel(QStringLiteral("Mod")));
    EXPECT_EQ(dialog->GetSelection().GetFromModel(), Project().FindModel(QStringLiteral("Third")));
}

// Define SYSTEM deletes a SYSTEM while the replacement dialog is open: the list drops it, the
// SYSTEM shown keeps its plates, and OK acts only on ticked SYSTEMs that are still there.
TEST_F(EtlDialogsTest, ReplacementDialogFollowsTheDeletionOfASystem)
{
    CDlgExchangeEtl* dialog = ShowExchangeEtlAcDialog(nullptr);
    dialog->GetReplacedCombo()->setCurrentIndex(2);
    emit dialog->GetReplacedCombo()->activated(2);
    QListWidget* systems = dialog->GetSystemList();
    ASSERT_EQ(systems->count(), 2);
    ASSERT_EQ(systems->item(0)->text(), QStringLiteral("Dash"));
    systems->item(0)->setCheckState(Qt::Checked);
    systems->setCurrentRow(1);
    ASSERT_EQ(dialog->GetPlateList()->rowCount(), 2);
    const QString firstPlate = dialog->GetPlateList()->item(0, 0)->text();

    CProjectManager(&Project()).RemoveMappingName(QStringLiteral("Dash"), true, kHarloKindAcoustic);
    QApplication::processEvents();
    ASSERT_EQ(systems->count(), 1) << "the deleted SYSTEM is still offered";
    EXPECT_EQ(systems->item(0)->text(), QStringLiteral("Path"));
    EXPECT_EQ(systems->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(systems->currentRow(), 0);
    ASSERT_EQ(dialog->GetPlateList()->rowCount(), 2);
    EXPECT_EQ(dialog->GetPlateList()->item(0, 0)->text(), firstPlate);

    // The one ticked SYSTEM went: OK asks for a SYSTEM instead of working on the one now at its
    // place.
    dialog->GetFromModelRadio()->setChecked(true);
    dialog->GetFromCombo()->setCurrentIndex(0);
    emit dialog->GetFromCombo()->activated(0);
    ASSERT_GE(dialog->GetSelection().GetFromModel(), 0);
    EXPECT_FALSE(dialog->RunReplacement().ran);
    EXPECT_EQ(m_doc->shown.last(), CExchangeEtlSelection::kNoSystem);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(EtlDialogsTest, CheckAllFollowsThePlatesShown)
{
    for (int plate : {kDash, kFloor, kToe})
        mod->GetSubsystemList(1).GetAt(plate)->nReserved = 0;
    CDlgExchangeEtl* dialog = ShowExchangeEtlAcDialog(nullptr);
    dialog->GetReplacedCombo()->setCurrentIndex(2);
    emit dialog->GetReplacedCombo()->activated(2);
    QListWidget* systems = dialog->GetSystemList();
    ASSERT_EQ(systems->count(), 2);
    systems->setCurrentRow(0);
    dialog->GetCheckAll()->setChecked(true);
    EXPECT_EQ(mod->GetSubsystemList(1).GetAt(kDash)->nReserved, 1);

    systems->item(1)->setCheckState(Qt::Checked);
    systems->setCurrentRow(1);
    QTableWidget* plates = dialog->GetPlateList();
    ASSERT_EQ(plates->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(plates->item(r, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dialog->GetCheckAll()->isChecked());
    plates->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(dialog->GetCheckAll()->isChecked());
    plates->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog->GetCheckAll()->isChecked());
    // Back on the first SYSTEM, whose plate is ticked.
    systems->setCurrentRow(0);
    EXPECT_TRUE(dialog->GetCheckAll()->isChecked());
    EXPECT_EQ(mod->GetSubsystemList(1).GetAt(kToe)->nReserved, 1);
    EXPECT_EQ(mod->GetSubsystemList(1).GetAt(kFloor)->nReserved, 1);
}

// A paste into the differences fills from the top of the selected cells, not from the current
// cell at their bottom.
TEST_F(EtlDialogsTest, PasteFillsFromTheTopOfTheSelection)
{
    Level2(base, SystemOf(base, QStringLiteral("Dash")), EtlType::Insulation, 20.0);
    Level2(mod, SystemOf(mod, QStringLiteral("Dash")), EtlType::Insulation, 20.0);
    CUserEtlWindow* window = OpenUserEtls(nullptr, 1, 2, kHarloKindAcoustic, true);
    QTableWidget* table = window->GetTable(0);
    ASSERT_GT(table->rowCount(), 4);
    table->setCurrentCell(3, 3);
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(2, 3, 3, 3), true);
    QApplication::clipboard()->setText(QStringLiteral("-1\n-2\n"));
    QShortcut* paste = nullptr;
    for (QShortcut* s : table->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(QKeySequence::Paste))
            paste = s;
    ASSERT_TRUE(paste);
    emit paste->activated();
    const CZoFunc* user = window->GetDocument().GetFunc(1, 0);
    ASSERT_TRUE(user);
    EXPECT_DOUBLE_EQ(user->DataValue(2), 22.0 - 1.0);
    EXPECT_DOUBLE_EQ(user->DataValue(3), 23.0 - 2.0);
    EXPECT_DOUBLE_EQ(user->DataValue(4), 24.0);
    EXPECT_EQ(table->item(2, 3)->text(), QStringLiteral("-1.0"));
    EXPECT_EQ(table->item(3, 3)->text(), QStringLiteral("-2.0"));
}

// The flanking pair and the source pair are two choices: clicking one pair, in either order,
// leaves the other pair's choice as the user made it, and OK hands on that flanking choice.
TEST_F(EtlDialogsTest, FlankingAndSourceAreIndependentChoices)
{
    struct Case {
        bool with;        // "with flanking" clicked, else "without flanking"
        bool user;        // user-defined values clicked, else another model
        bool sourceFirst; // the source pair clicked before the flanking pair
    };
    const Case cases[] = {
        {true, false, false}, {true, true, false}, {true, false, true},
        {true, true, true},   {false, false, false}, {false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "with " << c.with << " user " << c.user << " source first " << c.sourceFirst);
        CDlgExchangeEtl* dialog = ShowExchangeEtlAcDialog(nullptr);
        dialog->GetReplacedCombo()->setCurrentIndex(2);
        emit dialog->GetReplacedCombo()->activated(2);
        QRadioButton* flanking = c.with ? dialog->GetWithFlankingRadio() : dialog->GetWithoutFlankingRadio();
        QRadioButton* otherFlanking = c.with ? dialog->GetWithoutFlankingRadio() : dialog->GetWithFlankingRadio();
        QRadioButton* source = c.user ? dialog->GetUserRadio() : dialog->GetFromModelRadio();
        QRadioButton* otherSource = c.user ? dialog->GetFromModelRadio() : dialog->GetUserRadio();
        ASSERT_TRUE(flanking && source);
        ASSERT_TRUE(source->isEnabled());
        if (c.sourceFirst) {
            QTest::mouseClick(source, Qt::LeftButton);
            QTest::mouseClick(flanking, Qt::LeftButton);
        } else {
            QTest::mouseClick(flanking, Qt::LeftButton);
            QTest::mouseClick(source, Qt::LeftButton);
        }
        EXPECT_TRUE(flanking->isChecked());
        EXPECT_FALSE(otherFlanking->isChecked());
        EXPECT_TRUE(source->isChecked());
        EXPECT_FALSE(otherSource->isChecked());
        EXPECT_EQ(dialog->GetDefineButton()->isEnabled(), c.user);
        EXPECT_EQ(dialog->GetFromCombo()->isEnabled(), !c.user);
        EXPECT_EQ(dialog->IsWithoutFlanking(), !c.with);
        CloseExchangeEtlAcDialog();
    }
    // The structural dialog offers no flanking choice: it replaces without flanking.
    CDlgExchangeEtl* structural = ShowExchangeEtlStDialog(nullptr);
    EXPECT_EQ(structural->GetWithFlankingRadio(), nullptr);
    EXPECT_TRUE(structural->IsWithoutFlanking());
}

TEST_F(EtlDialogsTest, StructuralUserEtlRowsFollowTheirBoxes)
{
    for (int i = 1; i < Project().GetModelCount(); ++i)
        Project().GetNameList(5, i)->Add(QStringLiteral("Body"));
    CUserEtlWindow* window = OpenUserEtls(nullptr, 1, 2, kHarloKindStructural, true);
    ASSERT_EQ(window->GetRowCount(), 4);
    const QList<QAbstractButton*> boxes = window->GetItemButtons();
    ASSERT_EQ(boxes.size(), 4);
    boxes[1]->click();
    EXPECT_TRUE(window->GetRow(1)->isHidden());
    EXPECT_FALSE(window->GetRow(2)->isHidden());
    for (int i : {0, 2, 3})
        boxes[i]->click();
    // None ticked: the rows stay as the last tick left them (Dissipation (Source) alone).
    EXPECT_FALSE(window->GetRow(3)->isHidden());
    EXPECT_TRUE(window->GetRow(0)->isHidden());
    EXPECT_EQ(OpenUserEtls(nullptr, 1, 2, kHarloKindStructural, false), window) << "one window; its mode stays";
    EXPECT_TRUE(window->GetDocument().IsEditable());
}

// The user-defined ETL window keeps the two models it was opened on when Set As Default moves
// them: its columns go on naming and reading those models, not the ones now at their places.
TEST_F(EtlDialogsTest, UserEtlWindowKeepsItsModelsThroughSetAsDefault)
{
    Level2(mod, SystemOf(mod, QStringLiteral("Dash")), EtlType::Insulation, 20.0);
    Level2(base, SystemOf(base, QStringLiteral("Dash")), EtlType::Insulation, 30.0);
    CUserEtlWindow* window = OpenUserEtls(nullptr, 1, 2, kHarloKindAcoustic, true);
    CUserEtlDoc& doc = window->GetDocument();
    ASSERT_FALSE(doc.GetOfferedSystems().isEmpty());
    doc.SelectSystem(doc.GetOfferedSystems()[0].first);
    ASSERT_EQ(doc.GetTitle(), CUserEtlDoc::kTitle.arg(QStringLiteral("Default")));
    const QList<double> current = doc.GetValues(0, 0);
    const QList<double> fresh = doc.GetValues(1, 0);
    ASSERT_FALSE(current.isEmpty());
    ASSERT_NE(current, fresh);

    Project().SwapModels(2, 1);
    EXPECT_EQ(doc.GetTitle(), CUserEtlDoc::kTitle.arg(QStringLiteral("Default")));
    EXPECT_EQ(doc.GetFirstModel(), 2);
    EXPECT_EQ(doc.GetSecondModel(), 1);
    EXPECT_EQ(doc.GetValues(0, 0), current);
    EXPECT_EQ(doc.GetValues(1, 0), fresh);
    Project().SwapModels(2, 1);
}

TEST_F(EtlDialogsTest, SettingsOfAReplacedModel)
{
    auto* made = static_cast<CHarloModelData*>(mod->Duplicate(nullptr));
    made->SetID(HarloType::ReplacedModelSt);
    const int index = Project().AddModel(made);
    made->SetReplacedBaseModelId(mod->GetModelId());
    made->SetEtlSourceModelId(base->GetModelId());
    CDlgExchangedModelInfo* dialog = ShowExchangedModelInfoDialog(index, nullptr);
    EXPECT_EQ(dialog->GetBaseLabel()->text(), QStringLiteral("Mod"));
    EXPECT_EQ(dialog->GetSourceLabel()->text(), QStringLiteral("Default"));
    EXPECT_EQ(dialog->GetFlankingLabel()->text(), QStringLiteral("with flanking"));
    EXPECT_FALSE(dialog->GetGraphButton()->isEnabled()) << "no replacing group";
    EXPECT_EQ(ShowExchangedModelInfoDialog(2, nullptr), dialog) << "the open one, unchanged";
    PressEscape(dialog);
    EXPECT_TRUE(dialog->isVisible());
}

// The settings dialog closes when the model it shows, the model that was replaced or the whole
// project goes (Delete Models, File > Close or a script), instead of reading them freed at the
// next click; a model moved by Set As Default is followed, not taken by its old position.
TEST_F(EtlDialogsTest, SettingsOfAReplacedModelCloseWithWhatTheyShow)
{
    const auto makeReplaced = [](CHarloProject& project, CHarloModelData* from, CHarloModelData* replaced) {
        auto* made = static_cast<CHarloModelData*>(from->Duplicate(nullptr));
        made->SetName(QStringLiteral("Made"));
        made->SetID(HarloType::ReplacedModelSt);
        const int index = project.AddModel(made);
        made->SetReplacedBaseModelId(replaced->GetModelId());
        return index;
    };
    struct Case {
        const char* path;
        bool closes;
        std::function<void(CHarloProject&, int made, int replaced)> act;
    };
    const Case cases[] = {
        {"Delete Models of the replaced model", true, [](CHarloProject& p, int, int replaced) { p.DeleteModel(replaced); }},
        {"Delete Models of the model shown", true, [](CHarloProject& p, int made, int) { p.DeleteModel(made); }},
        {"Set As Default of the replaced model", false, [](CHarloProject& p, int, int replaced) { p.SwapModels(replaced, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CHarloModelData* replaced = static_cast<CHarloModelData*>(mod->Duplicate(nullptr));
        replaced->SetName(QStringLiteral("Replaced"));
        const int replacedAt = Project().AddModel(replaced);
        const int made = makeReplaced(Project(), mod, replaced);
        QPointer<CDlgExchangedModelInfo> dialog = ShowExchangedModelInfoDialog(made, nullptr);
        ASSERT_EQ(dialog->GetBaseLabel()->text(), QStringLiteral("Replaced"));
        c.act(Project(), made, replacedAt);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialog.isNull(), c.closes);
        if (dialog) {
            EXPECT_EQ(dialog->GetInfo().GetBaseModel(), Project().FindModel(QStringLiteral("Replaced")));
            EXPECT_EQ(dialog->GetInfo().GetModel(), Project().FindModel(QStringLiteral("Made")));
            EXPECT_EQ(dialog->GetInfo().GetBaseName(), QStringLiteral("Replaced"));
            CloseExchangedModelInfoDialog();
        }
        for (const QString& name : {QStringLiteral("Made"), QStringLiteral("Replaced")})
            if (const int at = Project().FindModel(name); at >= 0) {
                if (at == 1)
                    Project().SwapModels(1, Project().FindModel(QStringLiteral("Default")));
                Project().DeleteModel(Project().FindModel(name));
            }
    }

    // File > Close: the project itself goes.
    QTemporaryDir folder;
    auto other = std::make_unique<EtlTestDocument>(folder.path());
    CHarloProject& project = other->project;
    auto* replaced = new CHarloModelData(QStringLiteral("Replaced"), nullptr, true);
    project.AddModel(replaced);
    const int made = makeReplaced(project, replaced, replaced);
    QPointer<CDlgExchangedModelInfo> dialog = ShowExchangedModelInfoDialog(made, nullptr);
    ASSERT_EQ(dialog->GetBaseLabel()->text(), QStringLiteral("Replaced"));
    other.reset();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// "Show ETL Graph" grey says why, in the dialog itself: the settings opened again after the model
// whose ETLs were replaced was deleted, or on a model without replaced ETLs; with both it is
// offered and nothing is said.
TEST_F(EtlDialogsTest, SettingsOfAReplacedModelSayWhyTheGraphIsGrey)
{
    struct Case {
        const char* what;
        bool deleteReplaced; ///< Delete Models of the replaced model before the settings open
        bool replacedEtls;   ///< the model holds a replaced SYSTEM
        QString why;
    };
    const Case cases[] = {
        {"the replaced model deleted", true, true,
         QStringLiteral("The model whose ETLs were replaced is no longer in the project: nothing is left to compare with.")},
        {"no replaced ETLs", false, false, QStringLiteral("The model holds no replaced ETLs.")},
        {"both there", false, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* replaced = static_cast<CHarloModelData*>(mod->Duplicate(nullptr));
        replaced->SetName(QStringLiteral("Replaced"));
        Project().AddModel(replaced);
        auto* made = static_cast<CHarloModelData*>(mod->Duplicate(nullptr));
        made->SetName(QStringLiteral("Made"));
        made->SetID(HarloType::ReplacedModelAc);
        Project().AddModel(made);
        made->SetReplacedBaseModelId(replaced->GetModelId());
        if (c.replacedEtls)
            ASSERT_TRUE(made->GetOrAddReplacingSystemGroup()->AddSystem(QStringLiteral("Dash"), kHarloKindAcoustic));
        if (c.deleteReplaced)
            Project().DeleteModel(Project().FindModel(QStringLiteral("Replaced")));

        QPointer<CDlgExchangedModelInfo> dialog = ShowExchangedModelInfoDialog(Project().FindModel(QStringLiteral("Made")), nullptr);
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(dialog->GetGraphButton()->isEnabled(), c.why.isEmpty());
        EXPECT_EQ(dialog->GetReasonLabel()->text().toStdString(), c.why.toStdString());
        EXPECT_EQ(dialog->GetReasonLabel()->isVisibleTo(dialog), !c.why.isEmpty());
        EXPECT_EQ(dialog->GetGraphButton()->toolTip().toStdString(), c.why.toStdString());
        CloseExchangedModelInfoDialog();
        for (const QString& name : {QStringLiteral("Made"), QStringLiteral("Replaced")})
            if (const int at = Project().FindModel(name); at >= 2)
                Project().DeleteModel(at);
    }
}

// The plate list is the shared in-place editing list: the acoustic one offers no drop list, the
// structural one offers the two sides of a plate's face in its cavity column, and the choice
// changes only the text shown.
TEST_F(EtlDialogsTest, PlateListOffersTheSidesOfAFaceInPlace)
{
    CDlgExchangeEtl* acoustic = ShowExchangeEtlAcDialog(nullptr);
    auto* acousticPlates = qobject_cast<CExchangeEtlPanelListCtrl*>(acoustic->GetPlateList());
    ASSERT_NE(acousticPlates, nullptr);
    EXPECT_EQ(acousticPlates->GetDropListColumn(), -1);
    CDlgExchangeEtl* structural = ShowExchangeEtlStDialog(nullptr);
    auto* plates = qobject_cast<CExchangeEtlPanelListCtrl*>(structural->GetPlateList());
    ASSERT_NE(plates, nullptr);
    EXPECT_EQ(plates->GetDropListColumn(), 1);

    // A row as the structural list shows it: its face's two sides behind the cavity cell.
    plates->setRowCount(1);
    plates->SetItemText(0, 0, QStringLiteral("Floor"));
    plates->SetItemText(0, 1, QStringLiteral("Foot-C"));
    plates->item(0, 1)->setData(CExchangeEtlPanelListCtrl::kChoicesRole,
                                QStringList{QStringLiteral("Foot-C"), QStringLiteral("Cab-C")});
    QApplication::processEvents();
    const QPoint at(plates->columnViewportPosition(1) + plates->columnWidth(1) / 2, plates->rowViewportPosition(0) + 4);
    QTest::mouseClick(plates->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(plates->GetOpenEditor(), nullptr) << "the first click selects the row";
    QTest::mouseClick(plates->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    auto* choice = qobject_cast<CInPlaceList*>(plates->GetOpenEditor());
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(0), QStringLiteral("Foot-C"));
    EXPECT_EQ(choice->itemText(1), QStringLiteral("Cab-C"));
    choice->setCurrentIndex(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(choice, &enter);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(plates->GetOpenEditor(), nullptr);
    EXPECT_EQ(plates->GetItemText(0, 1), QStringLiteral("Cab-C"));
}

// The ETL graph and both user-ETL windows, each closed by its own button ("X", OK) and by its
// title bar's close: the window goes, the project stays, and the window opens again.
TEST_F(EtlDialogsTest, EveryCloseOfAWindowLeavesTheProgramRunningAndTheWindowGone)
{
    for (int i = 1; i < Project().GetModelCount(); ++i)
        Project().GetNameList(5, i)->Add(QStringLiteral("Body"));
    CZoFunc curve(QStringLiteral("f"), 5, nullptr, 1);
    for (int k = 0; k < curve.GetDataCount(); ++k)
        curve.DataValue(k) = 30.0 + k;
    CZoArray<int> models;
    models.Add(1);
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QWidget*()> current;
        std::function<QAbstractButton*(QWidget*)> button;
    } windows[] = {
        {"ETL graph",
         [&]() -> QWidget* { return OpenEtlGraph(nullptr, models, {&curve}, {}, QStringLiteral("SYSTEM ETL [dB]"), QString()); },
         []() -> QWidget* { return GetEtlGraphWindow(); },
         [](QWidget* w) -> QAbstractButton* { return static_cast<CEtlGraphWindow*>(w)->GetCloseButton(); }},
        {"acoustic user ETLs", [] { return static_cast<QWidget*>(OpenUserEtls(nullptr, 1, 2, kHarloKindAcoustic, true)); },
         [] { return static_cast<QWidget*>(GetUserEtlWindow(kHarloKindAcoustic)); },
         [](QWidget* w) -> QAbstractButton* { return static_cast<CUserEtlWindow*>(w)->GetOkButton(); }},
        {"structural user ETLs",
         [] { return static_cast<QWidget*>(OpenUserEtls(nullptr, 1, 2, kHarloKindStructural, true)); },
         [] { return static_cast<QWidget*>(GetUserEtlWindow(kHarloKindStructural)); },
         [](QWidget* w) -> QAbstractButton* { return static_cast<CUserEtlWindow*>(w)->GetOkButton(); }},
    };
    for (const auto& w : windows) {
        for (const bool title : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (title ? ", the title bar's close" : ", its own button"));
            QWidget* window = w.open();
            ASSERT_NE(window, nullptr);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            QPointer<QWidget> alive(window);
            if (title) {
                SeaWindowCloses::PressWindowClose(window);
            } else {
                QAbstractButton* button = w.button(window);
                ASSERT_NE(button, nullptr);
                button->click();
            }
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull()) << "the window is still there";
            EXPECT_EQ(w.current(), nullptr);
            ASSERT_GE(Project().GetModelCount(), 2);
            QWidget* again = w.open();
            ASSERT_NE(again, nullptr) << "it does not open again";
            again->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(w.current(), nullptr);
        }
    }
}
