/*
 * Lays out and fills the structural sheet as blocks of columns side by side, each with its label
 * columns first and then one value column per model. Column positions all follow from the model
 * count m_n, and the header, colouring and click code must agree on them. FillGrid writes the
 * numbers block by block, taking L2 and L3 from fixed row tables, while the length of L4 depends
 * on the data. A click goes the other way: the column selects the block, the row selects the
 * quantity, and a graph of it is opened.
 */
#include "presentation/CHarloSheetSt.h"

#include "presentation/CHarloSheetDoc.h"

#include "core/CEtlFunc.h"
#include "core/CHarloSystem.h"
#include "element/CZoFunc.h"
#include "etl/EtlFuncTypes.h"

namespace {

const QString kOtherSystems = QStringLiteral("Parts in Other Systems");
const QString kCombined = QStringLiteral("Combined Effect Correction");

using StRow = CHarloSheet::LevelRow;

// Each entry gives the grid row, the function type, the child type below it (0 for none) and the
// label. Filling and clicking both read this table, so a row moved here moves in both. Row 6 has
// no label because FillL1L2Blocks writes that row itself; the entry lets a click on it find a
// graph.
constexpr StRow kL2Rows[] = {
    {6, 0, 0, ""},
    {7, EtlType::AbsorptionTarget, 0, "1) Absorption (Target)"},
    {8, EtlType::Radiation, 0, "2) Radiation"},
    {9, EtlType::DissipationPanel, 0, "3) Dissipation (Panel)"},
    {10, EtlType::TransmissionDecay, 0, "4) Transmission Decay"},
    {11, EtlType::DissipationSource, 0, "5) Dissipation (Source)"},
};

// A child type other than 0 marks a sub-row of the group whose type stands first: row 12 is
// DampingTotal under Radiation, while row 15 is DampingTotal under DissipationPanel. The same
// child type can thus occur in several groups, and only the pair identifies a row.
constexpr StRow kL3Rows[] = {
    {6, 0, 0, "ETL"},
    {7, EtlType::AbsorptionTarget, 0, "1) Absorption (Target)"},
    {8, EtlType::AbsorptionTarget, EtlType::SoundProofTotal, "1-1) Sound Proof Material (Total)"},
    {9, EtlType::AbsorptionTarget, EtlType::CavityItself, "1-2) Cavity itself"},
    {10, EtlType::Radiation, 0, "2) Radiation"},
    {11, EtlType::Radiation, EtlType::Panel, "2-1) Panel"},
    {12, EtlType::Radiation, EtlType::DampingTotal, "2-2) Damping Material (Total)"},
    {13, EtlType::Radiation, EtlType::SoundProofTotal, "2-3) Sound Proof Material (Total)"},
    {14, EtlType::DissipationPanel, 0, "3) Dissipation (Panel)"},
    {15, EtlType::DissipationPanel, EtlType::DampingTotal, "3-1) Damping Material (Total)"},
    {16, EtlType::DissipationPanel, EtlType::PanelItself, "3-2) Panel itself"},
    {17, EtlType::TransmissionDecay, 0, "4) Transmission Decay"},
    {18, EtlType::DissipationSource, 0, "5) Dissipation (Source)"},
};

} // namespace

CHarloSheetSt::CHarloSheetSt(CHarloSheetDoc& doc) : CHarloSheet(doc) {}

// Returns the blocks from left to right; InitGrid pairs them with its titles by position, so the
// order matters. With two models the label and value columns are 4 and 5-6, 7 and 8-9, 10 and
// 11-12, 13-14 and 15-16, and for L4 17-20 and 21-22. The same formulas stand in the L...Label()
// methods and in OnCellClicked and have to change together with these.
std::vector<CHarloSheetSt::Range> CHarloSheetSt::Blocks() const
{
    const int n = m_n;
    std::vector<Range> blocks = {{n + 2, n + 3, 2 * n + 2, kL1Colour},
                                 {2 * n + 3, 2 * n + 4, 3 * n + 3, kL1Colour},
                                 {3 * n + 4, 3 * n + 5, 4 * n + 4, kL2Colour},
                                 {4 * n + 5, 4 * n + 7, 5 * n + 6, kL3Colour}};
    if (HasL4())
        blocks.push_back({5 * n + 7, 5 * n + 11, 6 * n + 10, kL4Colour});
    return blocks;
}

void CHarloSheetSt::InitGrid()
{
    const int n = m_n;
    // Both members are set ahead of the base call so that the base can already see the full width,
    // 22 columns for two models and 21 for three. CSheetGrid ignores widths for columns it does
    // not have, so the calls below need the grid at that size.
    m_lastModelColumn0 = n + 1;
    m_colCount = HasL4() ? 6 * n + 10 : 5 * n + 6;
    CHarloSheet::InitGrid();
    CSheetGrid& grid = MutableGrid();
    grid.SetColumnWidth(L2Label(), 130);
    grid.SetColumnWidth(L3Label(), 30);
    grid.SetColumnWidth(L3Label() + 1, 200);
    if (HasL4()) {
        for (int c = 0; c < 3; ++c)
            grid.SetColumnWidth(L4Label() + c, 30);
        grid.SetColumnWidth(L4Label() + 3, 200);
    }
    // Every level's values are decibels, as L0's; the unit stands beside each block's title.
    static const char* const titles[][3] = {{"L1", "SYSTEM ETL [dB]", "(with flanking)"},
                                            {"L1", "SYSTEM ETL [dB]", "(without flanking)"},
                                            {"L2", "SYSTEM ETL [dB]", "(without flanking)"},
                                            {"L3", "Subsystem Performance ETL [dB]", "(without flanking)"},
                                            {"L4", "Subsystem Performance ETL [dB]", "(without flanking)"}};
    const std::vector<Range> blocks = Blocks();
    // The loop runs over the blocks present, so the L4 title is simply not reached when there are
    // more than two models.
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Range& b = blocks[k];
        for (int r = 0; r < 3; ++r)
            SetLabelCell(r + 1, b.first, QLatin1String(titles[k][r]));
        grid.SetBackground(1, b.first, 3, b.last, b.colour);
        // Rows 1 to 4 are joined over the whole block. Row 5 holds a name per model, so there only
        // the label columns of L3 and L4 are joined.
        for (int r = 1; r <= 4; ++r)
            grid.Cover(r, b.first, b.last);
    }
    grid.Cover(5, L3Label(), L3Label() + 1);
    if (HasL4())
        grid.Cover(5, L4Label(), L4Label() + 3);
}

void CHarloSheetSt::SetBandHeader()
{
    CHarloSheet::SetBandHeader();
    // InitGrid paints rows 1 to 3 of a block; row 4 gets its colour here, together with the band
    // text.
    for (const Range& b : Blocks()) {
        SetLabelCell(4, b.first, GetBandText());
        MutableGrid().SetBackground(4, b.first, 4, b.last, b.colour);
    }
}

void CHarloSheetSt::SetModelNameHeaders()
{
    CHarloSheet::SetModelNameHeaders();
    // Value column i of every block belongs to model i, so each name is repeated once per block.
    for (int i = 0; i < m_n; ++i)
        for (const Range& b : Blocks())
            SetLabelCell(5, b.firstValue + i, GetModelName(i));
}

void CHarloSheetSt::ColorRows()
{
    CHarloSheet::ColorRows();
    CSheetGrid& grid = MutableGrid();
    // Paints down to the current last row, so it has to run after the blocks have added their
    // rows; FillGrid therefore calls it last.
    for (const Range& b : Blocks())
        grid.SetBackground(kFirstBodyRow, b.first, grid.GetRowCount(), b.firstValue - 1, kLabelColour);
}

void CHarloSheetSt::SetTitleColumnBorders()
{
    JoinTitleColumns(L3Label(), L3Label() + 1);
    if (HasL4())
        JoinTitleColumns(L4Label(), L4Label() + 3);
}

void CHarloSheetSt::FillGrid()
{
    CHarloSheet::FillGrid();
    FillL1FlankingBlock();
    FillL1L2Blocks();
    // L3 and L4 are filled only when their level is reached; their titles and columns are there
    // regardless, because InitGrid does not ask for the level.
    if (IsLevelReached(3))
        FillL3Block();
    if (HasL4() && IsLevelReached(4))
        FillL4Block();
    SetTitleColumnBorders();
    ColorRows();
}

void CHarloSheetSt::FillL1FlankingBlock()
{
    static const std::pair<const char*, int> rows[] = {{"ETL", 0},
                                                       {"Transmission Decay", EtlType::TransmissionDecay},
                                                       {"ER", EtlType::Er},
                                                       {"Exp. ER", EtlType::ExpEr},
                                                       {"P^2/V^2 Ratio", EtlType::P2Ratio},
                                                       {"Exp. P^2/V^2 Ratio", EtlType::ExpP2Ratio},
                                                       {"Exp. Coherence", EtlType::ExpCoherence}};
    // The seven rows land on grid rows 6 to 12, and OnCellClicked switches on those same numbers.
    // A new entry needs the count in both loops and a case there.
    for (int k = 0; k < 7; ++k)
        SetLabelCell(6 + k, L1FLabel(), QLatin1String(rows[k].first));
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        CZoFunc* etl = system ? system->GetSystemEtl(true) : nullptr;
        for (int k = 0; k < 7; ++k) {
            // Row 6 shows the SYSTEM ETL itself and the other rows one of its children, looked up
            // by type for the same model.
            CZoFunc* f = k == 0 ? etl : EtlChild(i, true, rows[k].second);
            SetValueCell(6 + k, L1FLabel() + 1 + i, FindModelBandMean(f, i), f);
        }
    }
    MutableGrid().SetBottomBorder(6, L1FLabel(), 2 * m_n + 2);
}

void CHarloSheetSt::FillL1L2Blocks()
{
    SetLabelCell(6, L1Label(), QStringLiteral("ETL"));
    SetLabelCell(6, L2Label(), QStringLiteral("ETL"));
    for (const StRow& r : kL2Rows)
        if (r.row > 6)
            SetLabelCell(r.row, L2Label(), QLatin1String(r.label));
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        CZoFunc* etl = system ? system->GetSystemEtl(false) : nullptr;
        // The ETL without flanking is both the single row of the second L1 block and the first row
        // of L2, so its mean is computed once and written twice.
        const double mean = FindModelBandMean(etl, i);
        SetValueCell(6, L1Label() + 1 + i, mean, nullptr);
        SetValueCell(6, L2Label() + 1 + i, mean, nullptr);
        for (const StRow& r : kL2Rows)
            if (r.row > 6) {
                CZoFunc* f = LevelRowFunc(etl, r);
                SetValueCell(r.row, L2Label() + 1 + i, FindModelBandMean(f, i), f);
            }
    }
    // One line runs under row 6 of both blocks, from the L1 label at 2n+3 to the last L2 value at
    // 4n+4.
    MutableGrid().SetBottomBorder(6, L1Label(), 4 * m_n + 4);
}

void CHarloSheetSt::FillL3Block()
{
    // The listed rows are the ETL row and the last row of groups 1 to 4 in kL3Rows: 6, 9, 13, 16
    // and 17. A row inserted into that table shifts them, so the list must follow. The values
    // start two columns after the label, as L3 has two label columns.
    FillL3Rows(kL3Rows, L3Label(), 4 * m_n + 7, {6, 9, 13, 16, 17});
}

void CHarloSheetSt::FillL4PartRows(int& row, CZoFunc* const g[2], const QString& residualLabel,
                                   const QString& residualName)
{
    // Takes row as the last row in use and leaves it at the last row it filled, which is why
    // callers continue with ++row.
    FillPartRows(row, g, residualLabel, residualName, L4Label() + 3, L4Value());
}

void CHarloSheetSt::FillL4Block()
{
    const int main = L4Label();
    const int sub = main + 1;
    const int side = main + 2;
    const int last = 6 * m_n + 10;
    const int v = L4Value();
    CSheetGrid& grid = MutableGrid();
    // L4 compares a pair of models. With one model, or where a model lacks the SYSTEM, the slot
    // stays null and its parents and children are passed on as null through the whole block.
    CZoFunc* p[2] = {nullptr, nullptr};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        const CHarloSystem* system = GetSystem(j);
        p[j] = system ? system->GetPartsEtl(0) : nullptr;
    }
    // Writes both slots of out on each call, so the uninitialised arrays below may be reused from
    // group to group once kids has run.
    const auto kids = [](CZoFunc* const parent[2], int type, CZoFunc* out[2]) {
        for (int j = 0; j < 2; ++j)
            out[j] = FuncChild(parent[j], type);
    };
    // Creates the remainder function of a total under a given name. It runs before the part rows
    // of that total are filled, since they are handed the same name.
    const auto residuals = [this](CZoFunc* const g[2], const QString& name) {
        for (int j = 0; j < 2 && j < m_n; ++j)
            if (g[j])
                MakeResidualFunc(name, j, g[j]);
    };
    const QString none;
    // The row is a running counter because the number of part rows varies with the data. The fixed
    // start is ETL in row 6, Absorption in 7 and its sound proof total in 8; everything after that
    // depends on how many parts were listed.
    int row = kFirstBodyRow;
    FillFunctionPairRow(row, main, v, none, none, QStringLiteral("ETL"), p[0], p[1]);
    grid.SetBottomBorder(row, main, last);

    CZoFunc *a[2], *m[2], *t[2];
    kids(p, EtlType::AbsorptionTarget, a);
    FillFunctionPairRow(++row, main, v, QStringLiteral("1"), none, QLatin1String("Absorption (Target)"), a[0], a[1]);
    kids(a, EtlType::SoundProofTotal, m);
    residuals(m, kOtherSystems);
    FillFunctionPairRow(++row, sub, v, QStringLiteral("1"), QStringLiteral("1"), QLatin1String(EtlText::SoundProofTotal),
                        m[0], m[1]);
    FillL4PartRows(row, m, kOtherSystems, kOtherSystems);
    kids(a, EtlType::CavityItself, t);
    FillFunctionPairRow(++row, sub, v, QStringLiteral("1"), QStringLiteral("2"), QLatin1String(EtlText::CavityItself),
                        t[0], t[1]);
    grid.SetBottomBorder(row, main, last);

    CZoFunc *r[2], *f[2], *s[2];
    kids(p, EtlType::Radiation, r);
    FillFunctionPairRow(++row, main, v, QStringLiteral("2"), none, QLatin1String("Radiation"), r[0], r[1]);
    kids(r, EtlType::Panel, f);
    FillFunctionPairRow(++row, sub, v, QStringLiteral("2"), QStringLiteral("1"), QLatin1String(EtlText::Panel), f[0], f[1]);
    kids(r, EtlType::DampingTotal, f);
    FillFunctionPairRow(++row, sub, v, QStringLiteral("2"), QStringLiteral("2"), QLatin1String(EtlText::DampingTotal),
                        f[0], f[1]);
    residuals(f, kCombined);
    FillL4PartRows(row, f, kCombined, kCombined);
    kids(r, EtlType::SoundProofTotal, f);
    FillFunctionPairRow(++row, sub, v, QStringLiteral("2"), QStringLiteral("3"), QLatin1String(EtlText::SoundProofTotal),
                        f[0], f[1]);
    // This total has one more level below it, so its target row uses the third label column and
    // the parts listed next belong to the target, not to the total.
    kids(f, EtlType::SoundProofTarget, s);
    ++row;
    FillFunctionPairRow(row, side, v, none, none, QLatin1String(EtlText::SoundProofTarget), s[0], s[1]);
    residuals(s, kCombined);
    FillL4PartRows(row, s, kCombined, kCombined);
    grid.SetBottomBorder(row, main, last);

    CZoFunc* d[2];
    kids(p, EtlType::DissipationPanel, d);
    FillFunctionPairRow(++row, main, v, QStringLiteral("3"), none, QLatin1String("Dissipation (Panel)"), d[0], d[1]);
    kids(d, EtlType::DampingTotal, f);
    residuals(f, kCombined);
    FillFunctionPairRow(++row, sub, v, QStringLiteral("3"), QStringLiteral("1"), QLatin1String(EtlText::DampingTotal),
                        f[0], f[1]);
    // The residual under 3-1 is stored as "Combined Effect Correction" but reads, as in the
    // other absorption-like groups, "Parts in Other Systems".
    FillL4PartRows(row, f, kOtherSystems, kCombined);
    kids(d, EtlType::PanelItself, f);
    FillFunctionPairRow(++row, sub, v, QStringLiteral("3"), QStringLiteral("2"), QLatin1String(EtlText::PanelItself),
                        f[0], f[1]);
    grid.SetBottomBorder(row, main, last);

    kids(p, EtlType::TransmissionDecay, f);
    FillFunctionPairRow(++row, main, v, QStringLiteral("4"), none, QLatin1String(EtlText::TransmissionDecay), f[0], f[1]);
    grid.SetBottomBorder(row, main, last);
    kids(p, EtlType::DissipationSource, f);
    FillFunctionPairRow(++row, main, v, QStringLiteral("5"), none, QLatin1String("Dissipation (Source)"), f[0], f[1]);
    // The grid must reach the last row used here before ColorRows paints the label columns down to
    // the row count.
    EnsureRows(row);
}

void CHarloSheetSt::OnCellClicked(int row, int column)
{
    CHarloSheet::OnCellClicked(row, column);
    // Only value columns react here; label columns match no branch. For two models, column 6 gives
    // slot 1 of the L1 block with flanking, and column 12 falls into L2. The slot is passed only
    // to the two ShowExpGraph calls, whose graphs concern the clicked model.
    const int n = m_n;
    if (column >= n + 3 && column <= 2 * n + 2) {
        const int slot = column - (n + 3);
        switch (row) {
        case 6: ShowL1EtlGraph(true); break;
        case 7: ShowL1ChildGraph(true, EtlType::TransmissionDecay, QStringLiteral("Transmission Decay")); break;
        case 8: ShowL1ChildGraph(true, EtlType::Er, QStringLiteral("ER")); break;
        case 9: ShowExpGraph(true, slot, EtlType::Er, EtlType::ExpEr, QStringLiteral("Exp. ER")); break;
        case 10: ShowL1ChildGraph(true, EtlType::P2Ratio, QStringLiteral("P^2/V^2 Ratio")); break;
        case 11: ShowExpGraph(true, slot, EtlType::P2Ratio, EtlType::ExpP2Ratio, QStringLiteral("Exp. P^2/V^2 Ratio")); break;
        case 12: ShowCoherenceGraph(); break;
        default: break;
        }
    } else if (column >= 2 * n + 4 && column <= 3 * n + 3) {
        // This block has a single row, so clicks further down in it do nothing.
        if (row == 6)
            ShowL1EtlGraph(false);
    } else if (column >= 3 * n + 5 && column <= 4 * n + 4) {
        ShowL2Graph(row);
    } else if (column >= 4 * n + 7 && column <= 5 * n + 6) {
        ShowL3Graph(row);
    } else if (HasL4() && column >= 5 * n + 11 && column <= 6 * n + 10) {
        ShowL4Graph(row);
    }
}

void CHarloSheetSt::ShowL2Graph(int row)
{
    const StRow* r = FindLevelRow(kL2Rows, row);
    if (!r)
        return;
    std::vector<CZoFunc*> funcs;
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        // A model without the SYSTEM still adds an entry, which keeps the position in funcs equal
        // to the model's position in the sheet.
        funcs.push_back(LevelRowFunc(system ? system->GetSystemEtl(false) : nullptr, *r));
    }
    OpenGraph(funcs, {}, QStringLiteral("L2 ETL [dB] - %1").arg(GetDocument().GetSystemName()), QLatin1String(r->label));
}

void CHarloSheetSt::ShowL3Graph(int row)
{
    ShowL3RowGraph(kL3Rows, row);
}

void CHarloSheetSt::ShowL4Graph(int row)
{
    // No row table exists for L4, as its rows depend on the parts found; the graph is worked out
    // from the clicked row and the block's label and value columns.
    ShowRowGraph(row, L4Label(), L4Value(), QStringLiteral("L4 ETL [dB] - %1").arg(GetDocument().GetSystemName()));
}
