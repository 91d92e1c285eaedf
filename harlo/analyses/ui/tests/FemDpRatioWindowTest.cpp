// The stiffness-ratio window offscreen: the models' functions in the combo, the table with
// empty cells for zero ratios, zero ratios left out of the graph, the copy text with its lone
// tabs, a model without a function, and an image of the window in the build folder.
#include "analyses/ui/CFemDpRatioWindow.h"

#include "analyses/CFemCalc.h"

#include "core/CHarloModelData.h"
#include "element/CZoSubsystemTable.h"
#include "element/CZoUnfixVecFunc.h"
#include "graph/CGraphChart.h"
#include "shell/CHarloResultDoc.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Takes one function of three frequencies by two panels through text, table, graph and clipboard,
// then switches to a model without a function.
TEST(FemDpRatioWindow, TableGraphCopyTextAndImage)
{
    CHarloModelData model(QStringLiteral("Fennic A"), nullptr, false);
    CZoSubsystemTable table;
    table.Add(QStringLiteral("Roof"));
    table.Add(QStringLiteral("Floor"));
    // Made with the model as its parent, from which the window can take the name for its combo.
    auto* ratio = new CZoUnfixVecFunc(QStringLiteral("Dp Ratio"), table, 3, &model, 38);
    ratio->SetDataIndices({100.0, 125.0, 160.0});
    // The 0.0 at 125 Hz for Floor is the value that must come out as an empty cell and a missing
    // point.
    const double values[3][2] = {{1.0, 0.95}, {1.25, 0.0}, {0.5, 1.1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            ratio->DataValue(i, j) = values[i][j];

    // The row of 125 Hz ends in a tab with nothing after it, so the columns still line up when
    // pasted into a sheet.
    EXPECT_EQ(CFemCalc::RatioText(ratio), QStringLiteral("Equivalent Stiffness Ratio\nFreq.[Hz]\tRoof\tFloor\n"
                                                         "100\t1\t0.95\n125\t1.25\t\n160\t0.5\t1.1\n"));
    // Without a function there are no panel names to write, and just the title and the frequency
    // heading remain.
    EXPECT_EQ(CFemCalc::RatioText(nullptr), QStringLiteral("Equivalent Stiffness Ratio\nFreq.[Hz]\n"));

    CHarloResultDoc doc;
    // The null element stands for the second model; it still gets its entry in the combo, hence
    // the count of 2.
    doc.RouteData().elements = {ratio, nullptr};
    CFemDpRatioWindow window(&doc);
    window.resize(900, 450);
    ASSERT_EQ(window.GetModelCombo()->count(), 2);
    EXPECT_EQ(window.GetModelCombo()->itemText(0), QStringLiteral("Fennic A"));
    EXPECT_EQ(window.GetCurrent(), ratio);
    QTableWidget* grid = window.GetTable();
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->columnCount(), 2);
    // The table pads 0.95 to 0.950, while the copy text above writes it short.
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("0.950")) << "fixed notation, three significant digits";
    EXPECT_EQ(grid->item(1, 1)->text(), QString());
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Floor"));
    EXPECT_EQ(window.GetGraph()->GetSeriesCount(), 2);
    // Series 1 is Floor: 0.95 and 1.1 stay, the zero between them goes.
    EXPECT_EQ(window.GetGraph()->GetSeriesPoints(1).size(), 2) << "the zero ratio is not drawn";

    ASSERT_TRUE(window.CopyData());
    EXPECT_EQ(QApplication::clipboard()->text(), CFemCalc::RatioText(ratio));

    window.show();
    EXPECT_TRUE(window.grab().toImage().save(QStringLiteral(SEA_BINARY_DIR "/stiffness-ratio-window.png")));

    // The second model has no function: an empty table and graph.
    window.GetModelCombo()->setCurrentIndex(1);
    EXPECT_EQ(window.GetCurrent(), nullptr);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(window.GetGraph()->GetSeriesCount(), 0);
}

// The function is deleted through its model, without a call to the window, which must drop its
// pointer and clear table and graph by itself.
TEST(FemDpRatioWindow, FunctionDestroyedByAnyPathEmptiesTheWindow)
{
    CHarloModelData model(QStringLiteral("Fennic A"), nullptr, false);
    CZoSubsystemTable table;
    table.Add(QStringLiteral("Roof"));
    auto* ratio = new CZoUnfixVecFunc(QStringLiteral("Dp Ratio"), table, 2, &model, 38);
    ratio->SetDataIndices({100.0, 125.0});
    ratio->DataValue(0, 0) = 1.0;
    CHarloResultDoc doc;
    doc.RouteData().elements = {ratio};
    CFemDpRatioWindow window(&doc);
    ASSERT_EQ(window.GetTable()->rowCount(), 2);

    // The calculation run again replaces the model's function.
    model.DeleteChild(ratio, true);
    EXPECT_EQ(window.GetCurrent(), nullptr);
    EXPECT_EQ(window.GetTable()->rowCount(), 0);
    EXPECT_EQ(window.GetGraph()->GetSeriesCount(), 0);
    // Copying still succeeds with nothing to show and gives the bare headings.
    ASSERT_TRUE(window.CopyData());
    EXPECT_EQ(QApplication::clipboard()->text(), CFemCalc::RatioText(nullptr));
    doc.RouteData().elements.clear();
}

// A typed density counts only if it is a number above 0 and more than 1 % away from the old one.
// For 7.8 that limit is 0.078: 7.85 is 0.05 off and ignored, 7.9 is 0.1 off and taken.
TEST(FemDpRatioWindow, AreaDensityInputRule)
{
    double v = 0.0;
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {{"7.9", true},    {"7.85", false}, {"7.8", false}, {"0", false},
                 {"-1", false},    {"abc", false},  {"", false},    {"3.9", true}};
    for (const Case& c : cases)
        EXPECT_EQ(CFemCalc::AcceptAreaDensity(7.8, QString::fromLatin1(c.typed), &v), c.accepted) << c.typed;
    // The accepted number comes back through the pointer.
    ASSERT_TRUE(CFemCalc::AcceptAreaDensity(7.8, QStringLiteral("15.6"), &v));
    EXPECT_DOUBLE_EQ(v, 15.6);
}

} // namespace
