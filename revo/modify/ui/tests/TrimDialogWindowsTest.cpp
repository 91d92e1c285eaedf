// The trim dialog's windows, offscreen, on the sample car: an area typed into the trim list, the
// application table moving the dialog and swapping a shell's faces, Escape that does not close,
// and the modal use that opens the table with OK enabled.
#include "../../tests/ModifyTestSupport.h"

#include "ui/CDlgModifyTrimAppliWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CEditListCtrl.h"

#include "modify/RevoModifyStringIds.h"

#include "trim/CZoTrimDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace modify_test;

namespace {

const QString kCavity = QStringLiteral("Footwell front-C-L");
const QString kFloor = QStringLiteral("Floor front-L");

class TrimDialogWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDlgModifyTrim::ForgetChoices();
        ASSERT_NE(m_doc.AddSampleModel(QStringLiteral("Base Model")), nullptr);
    }
    void TearDown() override
    {
        CloseModifyTrimDialog();
        CDlgModifyTrim::ForgetChoices();
    }
    TestDocument m_doc;
};

TEST_F(TrimDialogWindowsTest, TypedAreaAndApplicationTableMoveTheDialog)
{
    CDlgModifyTrimWnd* dlg = OpenModifyTrimDialog(0, nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(OpenModifyTrimDialog(0, nullptr), nullptr); // one at a time
    QPushButton* ok = dlg->findChild<QPushButton*>(QStringLiteral("1"));
    EXPECT_FALSE(ok->isEnabled());

    // The table moves the dialog to a shell and its face.
    dlg->GetButton(1041)->click();
    CDlgModifyTrimAppliWnd* table = GetModifyTrimAppliDialog();
    ASSERT_NE(table, nullptr);
    int floorRow = -1;
    for (int r = 0; r < table->GetGrid()->rowCount(); ++r)
        if (table->GetGrid()->item(r, 0)->text() == kFloor)
            floorRow = r;
    ASSERT_GE(floorRow, 0);
    int column = -1;
    for (int c = 1; c <= 2; ++c)
        if (table->GetGrid()->item(floorRow, c)->text().startsWith(kCavity))
            column = c;
    ASSERT_GT(column, 0);
    EXPECT_EQ(table->GetGrid()->item(floorRow, column)->foreground().color(), QColor(Qt::red)); // carries trims
    table->OnCellClicked(floorRow, 0); // the shell column does not move the dialog
    EXPECT_TRUE(dlg->Logic().GetShell().isEmpty());
    table->OnCellClicked(floorRow, column);
    EXPECT_EQ(dlg->GetCavityBox()->currentText(), kCavity);
    EXPECT_EQ(dlg->Logic().GetShell(), kFloor);
    ASSERT_GT(dlg->GetTrimList()->rowCount(), 0);

    // An area typed in m^2 into the list: a quarter of the shell on both faces.
    const double shellArea = dlg->Logic().GetShellArea();
    dlg->GetTrimList()->item(0, 2)->setText(QString::number(0.25 * shellArea));
    QApplication::processEvents();
    CZoTrimMapSet* set = dlg->Logic().GetCurrentSet();
    EXPECT_NEAR(set->GetTrimMap(set->GetFace(kCavity))->GetTrim(0)->GetAppliedArea(), 0.25, 1e-12);
    EXPECT_EQ(dlg->GetTrimList()->item(0, 1)->text(), QStringLiteral("25.0"));
    EXPECT_TRUE(ok->isEnabled());
    // The list is the program's in-place editing list: a click on a cell of the selected row opens
    // its editor there, and Enter commits the typed area like any edit.
    auto* trims = qobject_cast<revo::CEditListCtrl*>(dlg->GetTrimList());
    ASSERT_NE(trims, nullptr);
    EXPECT_EQ(trims->editTriggers(), QAbstractItemView::NoEditTriggers);
    trims->selectRow(0);
    const QPoint areaCell(trims->columnViewportPosition(1) + trims->columnWidth(1) / 2, trims->rowViewportPosition(0) + 4);
    ASSERT_TRUE(trims->BeginLabelEdit(areaCell));
    ASSERT_EQ(trims->GetEditColumn(), 1);
    trims->GetEditor()->setText(QStringLiteral("50"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(trims->GetEditor(), &enter);
    QApplication::processEvents();
    EXPECT_NEAR(set->GetTrimMap(set->GetFace(kCavity))->GetTrim(0)->GetAppliedArea(), 0.5, 1e-12);
    EXPECT_EQ(dlg->GetTrimList()->item(0, 1)->text(), QStringLiteral("50.0"));
    dlg->GetTrimList()->item(0, 1)->setText(QStringLiteral("25"));
    QApplication::processEvents();

    // A text that is no number is refused with the column's name and the list shows the value again.
    dlg->GetTrimList()->item(0, 1)->setText(QStringLiteral("lots"));
    QApplication::processEvents();
    EXPECT_EQ(m_doc.ui.messages.last(), RevoModifyText(RevoModifyStr::MsgNotANumber, {QStringLiteral("Area(%)")}));
    EXPECT_EQ(dlg->GetTrimList()->item(0, 1)->text(), QStringLiteral("25.0"));

    // The areas in m^2 read in fixed figures ("0.850") and are drawn whole, inside their lists;
    // with a row selected (the header draws its headings in bold then) no heading is cut.
    dlg->show();
    dlg->GetShellList()->selectRow(0);
    dlg->GetTrimList()->selectRow(0);
    QApplication::processEvents();
    for (QTableWidget* list : {dlg->GetShellList(), dlg->GetTrimList()}) {
        QHeaderView* header = list->horizontalHeader();
        QFont bold = header->font();
        bold.setBold(true);
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < list->columnCount(); ++c) {
            const QString heading = list->horizontalHeaderItem(c) ? list->horizontalHeaderItem(c)->text() : QString();
            SCOPED_TRACE(heading.toStdString());
            EXPECT_LE(QFontMetrics(bold).horizontalAdvance(heading) + margin, header->sectionSize(c));
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), header->viewport()->width());
        }
    }
    for (QTableWidget* list : {dlg->GetShellList(), dlg->GetTrimList()}) {
        ASSERT_GT(list->rowCount(), 0);
        const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int r = 0; r < list->rowCount(); ++r) {
            const QTableWidgetItem* item = list->item(r, 2);
            ASSERT_TRUE(item);
            const QRect cell = list->visualItemRect(item);
            SCOPED_TRACE(item->text().toStdString());
            EXPECT_FALSE(item->text().contains(QLatin1Char('e')));
            EXPECT_LE(list->fontMetrics().horizontalAdvance(item->text()), cell.width() - margin);
            EXPECT_GE(cell.left(), 0);
            EXPECT_LE(cell.right(), list->viewport()->width());
        }
    }

    // Swapping twice gives the faces back and the shell cell its first colour.
    table->GetGrid()->setCurrentCell(floorRow, column);
    const QColor colour = table->GetGrid()->item(floorRow, 0)->foreground().color();
    table->OnSwap();
    EXPECT_EQ(table->GetGrid()->item(floorRow, 0)->foreground().color(), QColor(Qt::blue));
    EXPECT_NE(table->GetGrid()->item(floorRow, column)->foreground().color(), QColor(Qt::red));
    table->GetGrid()->setCurrentCell(floorRow, column);
    table->OnSwap();
    EXPECT_EQ(table->GetGrid()->item(floorRow, 0)->foreground().color(), colour);
    EXPECT_EQ(table->GetGrid()->item(floorRow, column)->foreground().color(), QColor(Qt::red));

    // Escape does not close the dialog; Cancel does, and the model keeps its trims.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg, &escape);
    EXPECT_TRUE(dlg->isVisible());
    dlg->findChild<QPushButton*>(QStringLiteral("2"))->click();
    QApplication::processEvents();
    EXPECT_EQ(GetModifyTrimDialog(), nullptr);
    EXPECT_EQ(GetModifyTrimAppliDialog(), nullptr);
    CZoTrimMapSet* model = m_doc.projects[0]->GetASEAData()->GetTrimDatabase()->GetTrimSet(kFloor);
    EXPECT_NE(model->GetTrimMap(model->GetFace(kCavity))->GetTrim(0)->GetAppliedArea(), 0.25);
}

TEST_F(TrimDialogWindowsTest, ModalUseOpensTheTableAndStartsWithOk)
{
    CDlgModifyTrimWnd dlg(0, true);
    EXPECT_NE(GetModifyTrimAppliDialog(), nullptr);
    EXPECT_TRUE(dlg.findChild<QPushButton*>(QStringLiteral("1"))->isEnabled());
}

} // namespace
