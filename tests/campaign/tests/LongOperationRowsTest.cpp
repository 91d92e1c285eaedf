// The campaign's reading of which long operation it interrupted: each row of
// docs/long-operations.md has a rule (a row added without one would never be counted), and the
// scenes a run meets name the right row.
#include "CLongOperationRows.h"

#include "SeaLongOperations.h"

#include <gtest/gtest.h>

#include <QSet>

namespace lo = sea_long_operations;

TEST(LongOperationRowsTest, EachRowOfTheTableHasOneRuleAndEachRuleARow)
{
    for (const QString& program : {QStringLiteral("revo"), QStringLiteral("harlo")}) {
        SCOPED_TRACE(program.toStdString());
        const std::vector<lo::Row> rows = lo::RowsOf(program);
        ASSERT_FALSE(rows.empty()) << qPrintable(lo::TablePath());
        QSet<QString> ruled;
        for (const CLongOperationRows::Rule& rule : CLongOperationRows::RulesOf(program)) {
            EXPECT_FALSE(ruled.contains(rule.operation)) << "two rules: " << qPrintable(rule.operation);
            ruled.insert(rule.operation);
            EXPECT_NE(lo::RowOf(rows, rule.operation), nullptr) << "no row: " << qPrintable(rule.operation);
        }
        for (const lo::Row& row : rows)
            EXPECT_TRUE(ruled.contains(row.operation)) << "no rule: " << qPrintable(row.operation);
    }
}

TEST(LongOperationRowsTest, AScenesOperationIsItsRow)
{
    struct Case {
        const char* program;
        QStringList scene;
        const char* row; // "" = none of the table's
    };
    const Case cases[] = {
        {"revo", {"step: menu Solve > Solve...", "step: click \"OK\" (QPushButton) in CDlgSolveWnd \"Solve\""}, "Solve"},
        // The window open, not yet its OK: nothing runs.
        {"revo", {"step: menu Solve > Solve...", "window: CDlgSolveWnd \"Solve\""}, ""},
        {"revo", {"step: click \"OK\" (QPushButton) in CDlgClfMag \"CLF Magnification\""}, "CLF Magnification"},
        {"revo", {"step: click \"Import CAD File...\" (QToolButton) in CMainFrame \"x\" window CRevo3DModelFrame \"3D\"",
                  "step: file dialog \"Import CAD File\": /tmp/run/campaign-plate.bdf",
                  "step: click \"OK\" (QPushButton) in CDlgCadImport \"Nastran\"", "progress: \"Reading CAD file\""},
         "Import CAD File (Nastran)"},
        {"revo", {"step: file dialog \"Import CAD File\": /tmp/run/campaign-lines.igs", "progress: \"Reading CAD file\""},
         "Import CAD File (IGES)"},
        // Another command's file dialog of the same file.
        {"revo", {"step: file dialog \"Export Nastran File\": /tmp/run/campaign-plate.bdf"}, ""},
        {"revo", {"script: copy 3D model 0: ok true"}, "Copy3Dmodel's wait"},
        {"revo", {"script: copy a model project 1"}, ""},
        {"revo", {"step: menu Model > Update All Models", "step: message \"Update all?\": Yes"}, "Update All Models"},
        {"revo", {"step: for a row not met: menu Model > Rebuild Hybrid Data"}, "Rebuild Hybrid Data"},
        // The menu's title in the program's other language.
        {"revo", {"step: menu \u30e2\u30c7\u30eb(M) > Update All Models"}, "Update All Models"},
        {"revo", {"step: for a row not met: file dialog \"Import CAD File\": /tmp/run/campaign-lines.igs"}, "Import CAD File (IGES)"},
        {"revo", {"step: menu Model > Modify Trims...", "step: click \"OK\" (QPushButton) in CDlgTrims \"Trims\"",
                  "status: Calculating [Dash]..."},
         "trim TL calculation"},
        // A solve's status says the same words: no trims' dialog behind it.
        {"revo", {"step: click \"OK\" (QPushButton) in CDlgSolveWnd \"Solve\"", "status: Calculating [Dash]..."}, "Solve"},
        {"revo", {"step: menu Model > Modify Trims...", "window: CDlgTrims \"Trims\""}, ""},
        {"revo", {"step: menu Model > Trim Calculation Options...", "step: click \"OK\" (QPushButton) in CDlgTrimCalcOptions \"x\"",
                  "step: message \"Apply?\": OK", "status: Updating analytical data [Base model]..."},
         "trim TL calculation"},
        {"revo", {"step: menu File > Import > Cavity Experimental Results...", "step: click \"OK\" (QPushButton) in "
                  "CPSheetSelectCavExpResWnd \"Experimental Energy Ratios\""},
         "cavity experimental results import"},
        {"harlo", {"step: click \"Calculate ETLs\" (QPushButton) in CMainFrame \"Harlo\" window CSummaryFrame \"Summary\"",
                   "step: click \"OK\" (QPushButton) in CDlgSetLevelToCalcWnd \"Level\""},
         "Calculate ETLs (summary)"},
        {"harlo", {"step: menu Calculate ETLs"}, "Calculate ETLs (sheet)"},
        {"harlo", {"step: user: toolbar button \"Calculate ETLs\""}, "Calculate ETLs (sheet)"},
        // Opening the summary to start its Calculate ETLs from starts nothing.
        {"harlo", {"step: for a row not met: click \"Show Summary\" (QPushButton) in CMainFrame \"Harlo\" window CHarloFrame \"p\""}, ""},
        {"harlo", {"step: click \"Replace ETLs\" (QPushButton) in CMainFrame \"Harlo\" window CSummaryFrame \"Summary\""}, "Replace ETLs"},
        // The L6 results bar opened reads nothing yet; its Parts Information reads the part
        // materials from the post-processor.
        {"harlo", {"step: click \"Show L6\nResults\" (QPushButton) in CMainFrame \"Harlo\" window CHarloSheetFrame \"Sheet\""}, ""},
        {"harlo", {"step: click \"Layer/Material\nSpecification\" (QPushButton) in CMainFrame \"Harlo\" window CHarloSheetFrame \"Sheet\""},
         "L6 results"},
        {"harlo", {"step: for a row not met: click \"Layer/Material Specification\" in CMainFrame \"Harlo\" window CHarloSheetFrame \"Sheet\""},
         "L6 results"},
        {"harlo", {"step: click \"Level to Output\" (QPushButton) in CMainFrame \"Harlo\" window CSummaryFrame \"Summary\""},
         "level-table output"},
        // The FEM transfer's bar opened is not yet its calculation; its button (by the steering
        // or by a random click, its text on two lines) is.
        {"harlo", {"step: click \"Transfer to FEM\" (CColorButton) in CMainFrame \"Harlo\" window CHarloSheetFrame \"Sheet\""}, ""},
        {"harlo", {"step: click \"Transfer to FEM\" (CColorButton) in CMainFrame \"Harlo\" window CHarloSheetFrame \"Sheet\"",
                   "step: for a row not met: click \"Calculate Equivalent Stiffness\" in CDlgWizTransferToFem \"Transfer to FEM\""},
         "FEM transfer output"},
        {"harlo", {"step: click \"Calculate\nEquivalent Stiffness\" (CColorButton) in CDlgWizTransferToFem \"Transfer to FEM\""},
         "FEM transfer output"},
        {"harlo", {"step: click \"Import\" (QPushButton) in CDlgDefPartRefAreaWnd \"Define Ref. Area\""}, "Define Ref. Area parts import"},
        // The button's wait for the model program's parts, before its dialog shows.
        {"harlo", {"step: click \"Define Ref. Area\" (CColorButton) in CMainFrame \"Harlo\" window CHarloFrame/QWidget \"p\"",
                   "progress: \"\""},
         "Define Ref. Area parts import"},
        {"harlo", {"step: click \"Select Parts\" (CColorButton) in CMainFrame \"Harlo\" window CHarloFrame/QWidget \"p\"",
                   "progress: \"\""},
         ""},
        {"harlo", {"step: click \"Calculate\" (QPushButton) in CMainFrame \"Harlo\" window CFlatSampleWindow \"Flat\""},
         "TL/IL/absorption analysis"},
        // The flat-sample bar's calculation.
        {"harlo", {"step: click \"Calculate\nIL/Alpha\" (QPushButton) in CDlgWizL6FlatSample \"Flat Sample\""},
         "TL/IL/absorption analysis"},
        // As the campaign steers it: the L6 results bar's Flat Sample opens the bar (no calculation
        // yet), its Calculate IL/Alpha runs; the L6 results bar's Layer/Material Specification
        // reads the part materials.
        {"harlo", {"step: for a row not met: click \"Flat Sample\" in CMainFrame \"Harlo\" window CHarloSheetFrame/QWidget \"Dash\""}, ""},
        {"harlo", {"step: for a row not met: click \"Calculate IL/Alpha\" in CDlgWizL6FlatSample \"Flat Sample\"", "progress: \"\""},
         "TL/IL/absorption analysis"},
        {"harlo", {"step: for a row not met: click \"Layer/Material Specification\" in CMainFrame \"Harlo\" window CHarloSheetFrame/QWidget \"Dash\""},
         "L6 results"},
        // The script's calculation with a design sheet the window the program works on is the
        // sheet's; with another window (the sheet behind it), none of the table's.
        {"harlo", {"script: calculate", "window: CHarloSheetFrame/QWidget \"Sheet\"", "active: CHarloSheetFrame/QWidget",
                   "progress: \"Calculating\""},
         "Calculate ETLs (sheet)"},
        {"harlo", {"script: calculate", "window: CHarloSheetFrame/QWidget \"Sheet\"", "active: CSummaryFrame/QWidget"}, ""},
        {"harlo", {"step: for a row not met: click \"OK\" (QPushButton) in CDlgExchangeEtl \"Make a new Acoustic ETL Replaced Model.\""},
         "Replace ETLs"},
        // The script's calculation is no row of the table; nor is a row of the other program.
        {"harlo", {"script: calculate"}, ""},
        {"harlo", {"step: menu Model > Update All Models"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(CLongOperationRows::RowOf(QString::fromLatin1(c.program), c.scene).toStdString(), std::string(c.row));
    }
}
