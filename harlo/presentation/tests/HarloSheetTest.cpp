// The design sheets' logic on a small project: column layouts, the band text, value cells, the
// L1 to L5 blocks of the acoustic sheet (parts merged by their position in the part list,
// residual rows), the structural sheet's L4 block, and what clicks open.
#include "SheetFixture.h"

#include "presentation/CHarloSheetAc.h"
#include "presentation/CHarloSheetSt.h"
#include "presentation/SheetMirelHooks.h"

#include "core/CMirelData.h"
#include "core/CRevoProject.h"

#include <map>

namespace {

using SheetFixture::FindRow;
using SummaryFixture::Child;

// Gives each test a fresh small project and helpers that build sheets over it. The sheets'
// callbacks write into `graphs` and `asked`, so a test clicks a cell and then reads there what the
// sheet wanted to open.
class HarloSheetTest : public ::testing::Test {
protected:
    void SetUp() override { SheetFixture::Build(m_doc.project); }

    /// A sheet document of the SYSTEM in the models.
    std::unique_ptr<CHarloSheetDoc> Sheet(const QString& system, std::vector<int> models, int kind = 2)
    {
        // The tests pair kind 1 with CHarloSheetSt and kind 2 with CHarloSheetAc. The models are
        // positions in the project; their order here is the order of the value columns. The sheet
        // takes this document by reference, so the tests keep it in a variable next to the sheet.
        auto doc = std::make_unique<CHarloSheetDoc>();
        doc->SetSystem(system, kind);
        CZoArray<int> list;
        for (int m : models)
            list.Add(m);
        doc->SetModels(list);
        return doc;
    }
    /// An acoustic sheet of "Dash" in Default and Mod, built, with its graph requests recorded.
    std::unique_ptr<CHarloSheetAc> Acoustic(CHarloSheetDoc& doc)
    {
        auto sheet = std::make_unique<CHarloSheetAc>(doc);
        // Both callbacks capture the fixture, so a sheet must not be clicked after its test has
        // ended.
        sheet->showGraph = [this](const CSheetGraphRequest& r) { graphs.push_back(r); };
        // `choice` is read when the dialog is asked for, not when the sheet is made, so a test can
        // change the answer between two clicks on the same sheet.
        sheet->askChoice = [this](int id) {
            asked.push_back(id);
            return choice;
        };
        sheet->Build();
        return sheet;
    }

    // Destroyed after the sheets, which are locals of the test bodies.
    SummaryTestDocument m_doc;
    std::vector<CSheetGraphRequest> graphs;
    std::vector<int> asked;
    // The answer given to the sheet's dialog. For Exp. ER, 0 compares the models, 1 compares
    // measurement and calculation of the clicked model, and -1 is Cancel.
    int choice = 0;
};

// More models do not mean more columns: the acoustic sheet has 57 for two models but 39 for three,
// the structural one 22 and 21. Code that addresses columns must therefore ask the sheet for its
// blocks and not count on fixed positions.
TEST_F(HarloSheetTest, LayoutsFollowTheModelCount)
{
    struct Case {
        int kind;
        std::vector<int> models;
        int columns;
    } cases[] = {{2, {1, 2}, 57}, {2, {0, 1, 2}, 39}, {1, {1, 2}, 22}, {1, {0, 1, 2}, 21}};
    for (const Case& c : cases) {
        auto doc = Sheet(QStringLiteral("Dash"), c.models, c.kind);
        std::unique_ptr<CHarloSheet> sheet;
        // No callbacks are set here: building a sheet must work without them.
        if (c.kind == 1)
            sheet = std::make_unique<CHarloSheetSt>(*doc);
        else
            sheet = std::make_unique<CHarloSheetAc>(*doc);
        sheet->Build();
        // The stream output names the kind and the model count of the failing case, since all four
        // run through the same lines.
        EXPECT_EQ(sheet->Grid().GetColCount(), c.columns) << c.kind << " " << c.models.size();
        // Row 5 names the models in every block's value columns.
        EXPECT_EQ(sheet->Grid().At(5, 2).text, m_doc.project.GetModel(c.models[0])->GetName());
    }
}

// The ends are band indices from 0. With third-octave bands from 100 Hz, index 4 is 250 Hz, 8 is
// 630 Hz and 10 is 1000 Hz. The end 999 falls back to the last band and so gives the same text as
// 10. A range of one band shows a single frequency without a dash.
TEST_F(HarloSheetTest, BandTextNamesTheRangeClampedToTheBands)
{
    auto doc = Sheet(QStringLiteral("Dash"), {1, 2});
    struct Case {
        int first, last;
        const char* text;
    } cases[] = {{8, 10, "630-1000Hz"}, {4, 4, "250Hz"}, {8, 999, "630-1000Hz"}};
    for (const Case& c : cases) {
        // The sheet document already exists when the range changes, so the sheet has to take the
        // range from the project later than that; a copy made with the document would fail from
        // the second case on.
        m_doc.project.SetFreqRange(2, c.first, c.last);
        auto sheet = Acoustic(*doc);
        EXPECT_EQ(sheet->GetBandText(), QLatin1String(c.text));
        EXPECT_EQ(sheet->Grid().At(4, 1).text, QLatin1String(c.text));
        // The band text is repeated above the L3 labels, in the same row as at the left edge.
        EXPECT_EQ(sheet->Grid().At(4, sheet->GetBlock(CHarloSheetAc::L3).firstLabel).text, QLatin1String(c.text));
    }
}

// The expected numbers follow from the fixture's values. The L2 items of the first model are 41,
// 43 and 42, which add up to the 126.0 of L1 and of L2's top row; the second model has 51, 53 and
// 52, hence 156.0.
TEST_F(HarloSheetTest, LevelBlocksShowTheBandMeansOfTheEtlFunctions)
{
    auto doc = Sheet(QStringLiteral("Dash"), {1, 2});
    auto sheet = Acoustic(*doc);
    const CSheetGrid& g = sheet->Grid();
    // `model` is the position in the sheet's model list, not in the project: 0 is Default (project
    // model 1) and 1 is Mod (project model 2). A block has one value column for each shown model,
    // side by side from firstValue.
    const auto at = [&](int id, int row, int model) { return g.At(row, sheet->GetBlock(id).firstValue + model); };
    struct Case {
        int block, row;
        const char* model0;
        const char* model1;
    } cases[] = {
        {CHarloSheetAc::L1F, 6, "50.0", "60.0"},   {CHarloSheetAc::L1F, 7, "40.5", "50.5"},
        {CHarloSheetAc::L1, 6, "126.0", "156.0"},  {CHarloSheetAc::L2, 6, "126.0", "156.0"},
        {CHarloSheetAc::L2, 7, "41.0", "51.0"},    {CHarloSheetAc::L2, 8, "43.0", "53.0"},
        {CHarloSheetAc::L2, 9, "42.0", "52.0"},    {CHarloSheetAc::L3, 6, "60.0", "70.0"},
        {CHarloSheetAc::L3, 8, "49.0", "59.0"},    {CHarloSheetAc::L3, 14, "44.0", "54.0"},
        {CHarloSheetAc::L3, 17, "47.0", "57.0"},   {CHarloSheetAc::L4, 6, "60.0", "70.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(at(c.block, c.row, 0).text, QLatin1String(c.model0)) << c.block << " " << c.row;
        EXPECT_EQ(at(c.block, c.row, 1).text, QLatin1String(c.model1)) << c.block << " " << c.row;
    }
    // The L1 value is the sum of the L2 items and opens nothing; the items open their graphs.
    EXPECT_FALSE(at(CHarloSheetAc::L1, 6, 0).enabled);
    // Together with the L1 check this shows that `enabled` tells whether a click has a graph to
    // open, not whether the cell has text.
    EXPECT_TRUE(at(CHarloSheetAc::L2, 7, 0).enabled);
    // 0.00005 is a value: it shows as 0.0, as the level workbook writes it, and opens its graph.
    const CSheetCell& coherence = at(CHarloSheetAc::L1F, 11, 0);
    EXPECT_EQ(coherence.text, QLatin1String("0.0"));
    EXPECT_TRUE(coherence.enabled);
    // The cell must keep its function although the text is rounded to zero; the test for "has a
    // value" may not be made on the shown text.
    EXPECT_NE(coherence.func, nullptr);
    // A model without the SYSTEM gives empty, disabled cells.
    auto other = Sheet(QStringLiteral("Roof"), {1, 2});
    // An unknown SYSTEM still builds a complete grid, so the cell can be addressed as usual.
    auto roof = Acoustic(*other);
    EXPECT_TRUE(roof->Grid().At(6, roof->GetBlock(CHarloSheetAc::L1F).firstValue).text.isEmpty());
    EXPECT_FALSE(roof->Grid().At(6, roof->GetBlock(CHarloSheetAc::L1F).firstValue).enabled);
}

// Rows are the union of both models' parts, ordered by the number in front of the name: 3, 7, 9.
// Mat is found only in Mod but still takes a row, which stays empty for Default, so that one row
// means the same part in both value columns.
TEST_F(HarloSheetTest, L4PartRowsFollowThePartListAndResidualsSubtractTheParts)
{
    auto doc = Sheet(QStringLiteral("Dash"), {1, 2});
    auto sheet = Acoustic(*doc);
    const CSheetGrid& g = sheet->Grid();
    const CHarloSheetAc::Block& l4 = sheet->GetBlock(CHarloSheetAc::L4);
    // The label columns of L4 go from coarse to fine: the item at offset 1, its breakdown at 2 and
    // the single part at 3.
    const int partColumn = l4.firstLabel + 3;
    const int felt = FindRow(g, partColumn, QStringLiteral("003) Felt"));
    const int carpet = FindRow(g, partColumn, QStringLiteral("007) Carpet"));
    const int mat = FindRow(g, partColumn, QStringLiteral("009) Mat"));
    // FindRow gives a negative row when the label is missing. Stop here in that case, as the rows
    // below are counted from this one.
    ASSERT_GT(felt, 0);
    EXPECT_EQ(carpet, felt + 1);
    EXPECT_EQ(mat, felt + 2);
    EXPECT_TRUE(g.At(mat, l4.firstValue).text.isEmpty());
    EXPECT_EQ(g.At(mat, l4.firstValue + 1).text, QStringLiteral("51.0"));
    // The residual: the group less its parts, band by band, kept in the tree.
    const int residual = mat + 1;
    // The residual row stands directly below the last part of its group, so its place moves with
    // the number of merged parts.
    EXPECT_EQ(g.At(residual, partColumn).text, QStringLiteral("Parts in Other Systems"));
    EXPECT_EQ(g.At(residual, l4.firstValue).text, QStringLiteral("-38.0"));      // 49 - 43 - 44
    EXPECT_EQ(g.At(residual, l4.firstValue + 1).text, QStringLiteral("-99.0"));  // 59 - 53 - 54 - 51
    // The cell points to a function with the type Residual that the sheet worked out, not to one
    // the fixture filled in. With constant inputs every band holds the same -38, which is also the
    // mean shown in the cell.
    CZoFunc* stored = g.At(residual, l4.firstValue).func;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetID(), EtlType::Residual);
    for (int b = 0; b < stored->GetDataCount(); ++b)
        EXPECT_DOUBLE_EQ(stored->DataValue(b), -38.0);
    // Leaks and the labels of the insulation items.
    EXPECT_GT(FindRow(g, partColumn, QStringLiteral("001) Grommet")), 0);
    EXPECT_GT(FindRow(g, l4.firstLabel + 1, QStringLiteral("2-4) Leak (Total)")), 0);
    EXPECT_GT(FindRow(g, l4.firstLabel + 2, QStringLiteral("Sound Proof Material (Target)")), 0);
    // The leak names come without the number that their row labels carry.
    EXPECT_EQ(sheet->GetLeakNames(0).front(), QStringLiteral("Grommet"));
}

// Depth 1 opens the L2a block, while L3a stays in the grid with width 0. Hidden blocks keep their
// columns, so the column positions of the blocks behind them do not depend on the depth.
TEST_F(HarloSheetTest, MiddleTargetRowsAtDepthOne)
{
    // Set before the sheet is built, and on all models of the project, although the sheet shows
    // only two of them.
    for (int m = 0; m < m_doc.project.GetModelCount(); ++m)
        m_doc.project.GetModel(m)->SetMiddleTargetLevel(1);
    auto doc = Sheet(QStringLiteral("Dash"), {1, 2});
    auto sheet = Acoustic(*doc);
    const CSheetGrid& g = sheet->Grid();
    const CHarloSheetAc::Block& b = sheet->GetBlock(CHarloSheetAc::L2a);
    EXPECT_GT(g.GetColumnWidth(b.firstValue), 0);
    EXPECT_EQ(g.GetColumnWidth(sheet->GetBlock(CHarloSheetAc::L3a).firstValue), 0);
    // The middle targets C1 and C2 and the direct path follow their item without a gap: item in
    // row 8, its parts in rows 9 to 11, one label column further right.
    EXPECT_EQ(FindRow(g, b.firstLabel, QStringLiteral("2) Insulation")), 8);
    EXPECT_EQ(FindRow(g, b.firstLabel + 1, QStringLiteral("C1) Trunk")), 9);
    EXPECT_EQ(FindRow(g, b.firstLabel + 1, QStringLiteral("C2) Door")), 10);
    EXPECT_EQ(FindRow(g, b.firstLabel + 1, QStringLiteral("D) Direct")), 11);
    // The source absorption comes after the last row of the whole grid (the L4 block is longer).
    EXPECT_GT(FindRow(g, b.firstLabel, QStringLiteral("3) Absorption (Source)")), 20);
    // At depth 2 a middle target breaks down into its four items.
    const CHarloSheetAc::Block& b2 = sheet->GetBlock(CHarloSheetAc::L2b);
    // In L2b the four items of C1 start at row 10, so its rows do not line up with those of L2a,
    // where row 10 is C2.
    EXPECT_EQ(FindRow(g, b2.firstLabel + 2, QStringLiteral("C1-1) Insulation (C1 -> Target)")), 10);
    EXPECT_EQ(g.At(10, b2.firstValue).text, QStringLiteral("71.0"));
}

// Builds the result tree of a trim by hand and replaces the reader of part results, so that the L5
// block can be checked without real CMirelData elements. It goes through three states: no reader,
// a reader with values, and an absorption without values.
TEST_F(HarloSheetTest, L5ShowsPartResultsByTheirPositionInThePartList)
{
    // Cover ratio and area by element, standing in for the fields a real result would hold. The
    // fraction 0.375 has to show as 37.5 and the area 1.5 as 1.500.
    std::map<const CMElement*, std::pair<double, double>> ratios;
    const COctaveManager* bands = m_doc.project.GetModel(1)->GetOctaveManager();
    CZoFunc* alphaOfMod = nullptr;
    for (int m : {1, 2}) {
        CHarloSystem* s = SummaryFixture::System(m_doc.project, m, QStringLiteral("Dash"));
        s->SetCalculatedLevel(5);
        // Each element is hung under the parent it is given. The outcome is SYSTEM, then Parts,
        // and below that two branches: Names with "[T1]Felt", and Alpha with the function of the
        // same name. The sheet shows the trim as "003) Felt", with the number of its place in the
        // part list.
        auto* group = new CMElement(QStringLiteral("SYSTEM"), s->GetOrAddMirelData(), 1);
        auto* parts = new CMElement(QStringLiteral("Parts"), group, 3);
        new CMElement(QStringLiteral("[T1]Felt"), new CMElement(QStringLiteral("Names"), parts, 14), 0);
        // The analysis keeps the absorption of all trims in type 11 (type 6 is their IL).
        CZoFunc* alpha = GetOrAddEtlFunc(QStringLiteral("[T1]Felt"), 12, new CMElement(QStringLiteral("Alpha"), parts, 11),
                                         bands);
        // 0.25 for Default and 0.5 for Mod, so that swapped columns would be noticed.
        SummaryFixture::Fill(alpha, 0.25 * m);
        ratios[alpha] = {0.375, 1.5};
        // The last pass wins: this ends up as the function of model 2, which is Mod.
        alphaOfMod = alpha;
    }
    auto doc = Sheet(QStringLiteral("Dash"), {1, 2});
    {
        // Without the reader of part results the block says so.
        auto sheet = Acoustic(*doc);
        // This must run before the reader is set below, as the hooks are shared by the whole
        // program.
        EXPECT_EQ(sheet->Grid().At(6, sheet->L5GroupColumn(0)).text, CHarloSheetAc::kNoPartResults);
    }
    // Takes `ratios` by reference and looks items up by address. An element that is not in the map
    // is answered with false, just as the real reader does for elements that are no part result.
    SheetMirelHooks().readItem = [&ratios](const CMElement* item, CSheetMirelItem& out) {
        const auto it = ratios.find(item);
        if (it == ratios.end())
            return false;
        // The item comes in as const, but the sheet's cells hold functions they may change, so the
        // const has to be cast away.
        out.func = const_cast<CZoFunc*>(DynamicDowncast<CZoFunc>(item));
        out.coverRatio = it->second.first;
        out.area = it->second.second;
        return true;
    };
    auto sheet = Acoustic(*doc);
    const CSheetGrid& g = sheet->Grid();
    for (int i = 0; i < 2; ++i) {
        // Each model has its own group of columns: name, label, absorption, IL, cover ratio and
        // area at offsets 0 to 5. Unlike in the other blocks, the values of the two models are not
        // side by side.
        const int b = sheet->L5GroupColumn(i);
        EXPECT_EQ(g.At(6, b).text, QStringLiteral("Parts (Target)"));
        EXPECT_EQ(g.At(7, b + 1).text, QStringLiteral("003) Felt"));
        EXPECT_EQ(g.At(7, b + 2).text, i == 0 ? QStringLiteral("0.250") : QStringLiteral("0.500"));
        EXPECT_TRUE(g.At(7, b + 3).text.isEmpty()); // absorption but no IL
        EXPECT_EQ(g.At(7, b + 4).text, QStringLiteral("37.5"));
        EXPECT_EQ(g.At(7, b + 5).text, QStringLiteral("1.500"));
        // The source heading follows directly on the one part of the target in row 7.
        EXPECT_EQ(g.At(8, b).text, QStringLiteral("Parts (Source)"));
    }
    // "Alpha" opens the absorption graph of the row; "Cover Ratio" opens nothing.
    sheet->Click(7, sheet->L5GroupColumn(1) + 2);
    // One request for one click, even though the same part has a row in both groups.
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0].title, QStringLiteral("L5 Parts Alpha - Dash"));
    EXPECT_EQ(graphs[0].subtitle, QStringLiteral("003) Felt"));
    graphs.clear();
    sheet->Click(7, sheet->L5GroupColumn(0) + 4);
    EXPECT_TRUE(graphs.empty());

    // An absorption without a value in any band has no mean: its cell is empty, not 0.000.
    for (int b = 0; b < alphaOfMod->GetDataCount(); ++b)
        alphaOfMod->DataValue(b) = -307.0;
    // A new sheet is built because the bands were changed in place. The row of Mod must remain
    // with its label and cover ratio; only the mean disappears, and Default still shows 0.250.
    auto again = Acoustic(*doc);
    const int mod = again->L5GroupColumn(1);
    EXPECT_EQ(again->Grid().At(7, mod + 1).text, QStringLiteral("003) Felt"));
    EXPECT_EQ(again->Grid().At(7, mod + 2).text, QString());
    EXPECT_EQ(again->Grid().At(7, mod + 4).text, QStringLiteral("37.5"));
    EXPECT_EQ(again->Grid().At(7, again->L5GroupColumn(0) + 2).text, QStringLiteral("0.250"));
    // The reader refers to the local map, and the hooks outlive this test, so it has to be taken
    // out before the map is gone.
    SheetMirelHooks().readItem = nullptr;
}

// Goes through the blocks with one sheet and checks the title, subtitle and functions of what each
// click asks for, or that it asks for nothing.
TEST_F(HarloSheetTest, ClicksOpenTheGraphsOfTheirRows)
{
    auto doc = Sheet(QStringLiteral("Dash"), {1, 2});
    auto sheet = Acoustic(*doc);
    // Clears the former request first, so that an empty list afterwards means this click opened
    // nothing.
    const auto click = [&](int id, int row, int model = 0) {
        graphs.clear();
        sheet->Click(row, sheet->GetBlock(id).firstValue + model);
    };
    click(CHarloSheetAc::L1F, 6);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0].title, QStringLiteral("L1 ETL [dB] - Dash"));
    EXPECT_EQ(graphs[0].subtitle, QStringLiteral("(with flanking)"));
    // One curve for each shown model, although only the cell of the first one was clicked.
    EXPECT_EQ(graphs[0].funcs.size(), 2u);
    click(CHarloSheetAc::L1F, 12);
    EXPECT_TRUE(graphs.empty());
    click(CHarloSheetAc::L1, 7);
    EXPECT_TRUE(graphs.empty());
    click(CHarloSheetAc::L2, 8);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0].title, QStringLiteral("L2 ETL [dB] - Dash"));
    EXPECT_EQ(graphs[0].subtitle, QStringLiteral("2) Insulation"));
    click(CHarloSheetAc::L3, 12);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0].subtitle, QStringLiteral("2-2) Damping Material (Total)"));
    // L4: the row's functions, the subtitle from its label.
    const int felt = FindRow(sheet->Grid(), sheet->GetBlock(CHarloSheetAc::L4).firstLabel + 3, QStringLiteral("003) Felt"));
    click(CHarloSheetAc::L4, felt);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0].subtitle, QStringLiteral("003) Felt"));
    // The number belongs to the row label only; the function itself is called plain "Felt".
    EXPECT_EQ(graphs[0].funcs[0]->GetName(), QStringLiteral("Felt"));
    // Exp. ER: the dialog decides; Cancel opens nothing, choice 1 compares calculation and
    // measurement of the clicked model.
    choice = -1;
    click(CHarloSheetAc::L1F, 8, 1);
    EXPECT_TRUE(graphs.empty());
    // The dialog was asked for before it was cancelled, so the empty list comes from the answer
    // and not from a dead cell.
    EXPECT_EQ(asked.back(), CHarloSheet::kExpDisplayDialog);
    choice = 1;
    click(CHarloSheetAc::L1F, 8, 1);
    ASSERT_EQ(graphs.size(), 1u);
    // The measured curve comes first, then the calculated one under the name of its model. `funcs`
    // has the same order.
    EXPECT_EQ(graphs[0].names, QStringList({QStringLiteral("Exp."), QStringLiteral("Mod")}));
    EXPECT_EQ(graphs[0].funcs[0]->GetID(), EtlType::ExpEr);
    EXPECT_EQ(graphs[0].funcs[1]->GetID(), EtlType::Er);
}

// Runs the same checks on both kinds of sheet, the acoustic one first. Measured functions are
// present in the tree of both models, so an empty cell for Mod can only come from the rule that
// keeps copied measurements out.
TEST_F(HarloSheetTest, MeasuredRowsShowOnlyTheModelThatWasMeasured)
{
    // "Mod" is a modified model project of Default's project: its tree holds the copy of
    // Default's measurements that the calculation gives every model.
    const COctaveManager* bands = m_doc.project.GetModel(1)->GetOctaveManager();
    for (int m : {1, 2}) {
        CZoFunc* flanking = SummaryFixture::System(m_doc.project, m, QStringLiteral("Dash"))->GetSystemEtl(true);
        Child(flanking, "Exp. P^2 Ratio", EtlType::ExpP2Ratio, 47.0, bands);
        Child(flanking, "Exp. ER", EtlType::ExpEr, 40.7, bands);
    }
    // This link is what makes Mod a modified model. Without it Mod would count as measured itself,
    // as in the click test above, where its Exp. ER does open.
    m_doc.project.GetModel(2)->GetLink()->SetModelProjectIndex(1);
    for (int kind : {2, 1}) {
        if (kind == 1)
            for (int m : {1, 2}) {
                // The structural SYSTEM is a separate object with its own ETL, so the functions
                // added above do not reach it and it gets its own set, including the calculated ER
                // that the graph needs.
                CHarloSystem* s = SummaryFixture::System(m_doc.project, m, QStringLiteral("Dash"), 1);
                CZoFunc* flanking = s->GetOrAddSystemEtl(true, bands);
                Child(flanking, "Exp. ER", EtlType::ExpEr, 40.7, bands);
                Child(flanking, "ER", EtlType::Er, 41.5, bands);
                Child(flanking, "Exp. P^2/V^2 Ratio", EtlType::ExpP2Ratio, 47.0, bands);
                Child(flanking, "Exp. Coherence", EtlType::ExpCoherence, 0.5, bands);
                s->SetCalculatedLevel(2);
            }
        auto doc = Sheet(QStringLiteral("Dash"), {1, 2}, kind);
        std::unique_ptr<CHarloSheet> sheet;
        if (kind == 1)
            sheet = std::make_unique<CHarloSheetSt>(*doc);
        else
            sheet = std::make_unique<CHarloSheetAc>(*doc);
        // Acoustic() cannot be used because the class changes with the kind, so the callbacks are
        // set here.
        sheet->showGraph = [this](const CSheetGraphRequest& r) { graphs.push_back(r); };
        sheet->askChoice = [this](int) { return choice; };
        sheet->Build();
        const CSheetGrid& g = sheet->Grid();
        // The L1 block with flanking: its label column right after block 0.
        const int label = 4;
        // Column 4 follows from two models: block 0 takes column 1 for labels and columns 2 and 3
        // for values.
        const struct {
            const char* row;
            bool measured;
        } rows[] = {{"ER", false}, {"Exp. ER", true}, {"Exp. P^2 Ratio", true}, {"Exp. P^2/V^2 Ratio", true},
                    {"Exp. Coherence", true}};
        int checked = 0;
        for (const auto& r : rows) {
            const int row = FindRow(g, label, QLatin1String(r.row));
            // The two sheets do not have the same rows: the pressure ratio, for one, has a
            // different name in each. Missing rows are passed over, and the count at the end makes
            // sure that enough of them were really checked.
            if (row < 0)
                continue;
            ++checked;
            const CSheetCell& base = g.At(row, label + 1);
            const CSheetCell& mod = g.At(row, label + 2);
            EXPECT_TRUE(base.enabled) << kind << " " << r.row;
            EXPECT_NE(base.func, nullptr) << kind << " " << r.row;
            // ER is calculated and stays alive for both models. The measured rows must be both
            // disabled and empty for Mod.
            EXPECT_EQ(mod.enabled, !r.measured) << kind << " " << r.row;
            EXPECT_EQ(mod.text.isEmpty(), r.measured) << kind << " " << r.row;
        }
        EXPECT_GE(checked, 3) << kind;
        // The Exp. ER graph: between models only the measured curve; cal. and exp. of "Mod"
        // shows its calculation alone.
        const int exp = FindRow(g, label, QStringLiteral("Exp. ER"));
        graphs.clear();
        choice = 0;
        sheet->Click(exp, label + 1);
        ASSERT_EQ(graphs.size(), 1u) << kind;
        // The list keeps a place for each model, with null for Mod, so that position and model
        // still match.
        ASSERT_EQ(graphs[0].funcs.size(), 2u);
        EXPECT_NE(graphs[0].funcs[0], nullptr);
        EXPECT_EQ(graphs[0].funcs[1], nullptr);
        graphs.clear();
        choice = 1;
        // The Exp. ER cell of Mod is disabled, yet a click on it still leads to the dialog and a
        // graph: the measured place is null and the calculated ER remains.
        sheet->Click(exp, label + 2);
        ASSERT_EQ(graphs.size(), 1u) << kind;
        EXPECT_EQ(graphs[0].funcs[0], nullptr);
        ASSERT_NE(graphs[0].funcs[1], nullptr);
        EXPECT_EQ(graphs[0].funcs[1]->GetID(), EtlType::Er);
    }
}

// The damping total of 10 less the Felt part of 4 leaves the residual of 6.0. The row gets its own
// label, while the function behind it keeps the name "Combined Effect Correction", so code must
// not look for the row by the function's name.
TEST_F(HarloSheetTest, StructuralL4LabelsTheDampingResidualAsPartsInOtherSystems)
{
    const COctaveManager* bands = m_doc.project.GetModel(1)->GetOctaveManager();
    for (int m : {1, 2}) {
        CHarloSystem* s = SummaryFixture::System(m_doc.project, m, QStringLiteral("Dash"), 1);
        SummaryFixture::SetComponents(m_doc.project, m, QStringLiteral("Dash"), 1, 2, 3, 1);
        CZoFunc* parts = s->GetOrAddPartsEtl(bands, 0);
        SummaryFixture::Fill(parts, 30);
        // The values agree with each other: 10 for damping and 2 for the panel itself make the 12
        // of the dissipation.
        CZoFunc* dissipation = Child(parts, EtlText::DissipationPanel, EtlType::DissipationPanel, 12, bands);
        CZoFunc* damping = Child(dissipation, EtlText::DampingTotal, EtlType::DampingTotal, 10, bands);
        Child(damping, "Felt", EtlType::DampingPart, 4, bands);
        Child(dissipation, EtlText::PanelItself, EtlType::PanelItself, 2, bands);
        s->SetCalculatedLevel(4);
    }
    auto doc = Sheet(QStringLiteral("Dash"), {1, 2}, 1);
    CHarloSheetSt sheet(*doc);
    sheet.Build();
    const CSheetGrid& g = sheet.Grid();
    const int felt = FindRow(g, sheet.L4Label() + 3, QStringLiteral("003) Felt"));
    ASSERT_GT(felt, 0);
    EXPECT_EQ(g.At(felt + 1, sheet.L4Label() + 3).text, QStringLiteral("Parts in Other Systems"));
    EXPECT_EQ(g.At(felt + 1, sheet.L4Value()).text, QStringLiteral("6.0"));
    EXPECT_EQ(g.At(felt + 1, sheet.L4Value()).func->GetName(), QStringLiteral("Combined Effect Correction"));
    // The residual comes after the parts but before the next item, which puts the panel itself two
    // rows below Felt.
    EXPECT_EQ(FindRow(g, sheet.L4Label() + 1, QStringLiteral("3-2) Panel itself")), felt + 2);
    EXPECT_EQ(g.At(14, sheet.L3Label()).text, QStringLiteral("3) Dissipation (Panel)"));
    EXPECT_EQ(g.At(14, sheet.L3Label() + 2).text, QStringLiteral("12.0"));
}

// Rows and columns count from 1. The last cell of a row gets its tab as well, so three columns
// always give three tabs, whether the cells are filled or not.
TEST(SheetGridTest, CopyTextEndsEveryCellWithATabAndEveryRowWithALineFeed)
{
    CSheetGrid grid;
    grid.Reset(2, 3);
    grid.At(1, 1).text = QStringLiteral("a");
    grid.At(2, 3).text = QStringLiteral("f");
    EXPECT_EQ(grid.CopyText(), QStringLiteral("a\t\t\t\n\t\tf\t\n"));
    // Out-of-range cells read empty and take no writes.
    grid.At(7, 9).text = QStringLiteral("x");
    // At() still has to return something that can be written to, but what was written there may
    // not be read back.
    EXPECT_TRUE(grid.At(7, 9).text.isEmpty());
}

} // namespace
