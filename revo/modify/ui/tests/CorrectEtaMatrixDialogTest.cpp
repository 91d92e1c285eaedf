// The loss-factor matrix correction dialog: one line per band, the selected band's corrected
// subsystems with their ratios before the correction, and Cancel only when the caller allows it.
#include "ModelCoreTestSupport.h"

#include "ui/CDlgCorrectEtaMatrix.h"

#include "model/CEtaMatrixCorrection.h"
#include "model/CHSEAModelData.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(CorrectEtaMatrixDialog, ListsTheRecordsOfTheSelectedBand)
{
    CTestRevoContext context;
    CHSEAModelData data;
    FillTestMatrix(data, {QStringLiteral("A-F"), QStringLiteral("B-F"), QStringLiteral("C-")});
    // Band 2: A's total DLF becomes half the sum of its CLFs.
    CZoMatFunc* M = data.GetEtaMatrix();
    M->DataValue(2, 0, 0) = -0.5 * (M->DataValue(2, 1, 0) + M->DataValue(2, 2, 0));
    CEtaMatrixCorrection check(&data);
    ASSERT_EQ(check.CheckAndCorrect(), 1);

    for (bool allowCancel : {true, false}) {
        CDlgCorrectEtaMatrix dlg(check, allowCancel);
        ASSERT_EQ(dlg.GetBandList()->count(), data.GetFreqCount());
        EXPECT_EQ(dlg.GetBandList()->item(2)->text(), QStringLiteral("160"));
        EXPECT_EQ(dlg.GetBandList()->currentRow(), 0);
        EXPECT_EQ(dlg.GetRecordList()->topLevelItemCount(), 0);
        dlg.GetBandList()->setCurrentRow(2);
        ASSERT_EQ(dlg.GetRecordList()->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.GetRecordList()->topLevelItem(0)->text(0), QStringLiteral("A-F"));
        EXPECT_EQ(dlg.GetRecordList()->topLevelItem(0)->text(1), QStringLiteral(" 0.500"));
        EXPECT_EQ(dlg.GetCancelButton()->isEnabled(), allowCancel);
    }
}
