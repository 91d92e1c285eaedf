#include "presentation/CHarloSheetAc.h"

#include "presentation/CHarloSheetDoc.h"
#include "presentation/SheetMirelHooks.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "etl/EtlFuncTypes.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CNumberText.h"

#include <algorithm>

namespace {

const QString kOtherSystems = QStringLiteral("Parts in Other Systems");
const QString kCombined = QStringLiteral("Combined Effect Correction");

/// Item types of the TL/IL/absorption results, as the analysis writes them: the IL lists are
/// types 6 and 16, the absorption lists 11 and 17.
namespace Mirel {
constexpr int Group = 1;
constexpr int Parts = 3;
constexpr int Leaks = 4;
constexpr int TargetIl = 6;
constexpr int TargetAlpha = 11;
constexpr int SourceIl = 16;
constexpr int SourceAlpha = 17;
constexpr int LeakTl = 9;
constexpr int PartIl = 10;
constexpr int PartAlpha = 12;
constexpr int TargetNames[] = {14, 15};
constexpr int SourceNames[] = {18, 19};
} // namespace Mirel

/// The first child of that type (the element itself is not looked at).
CMElement* ChildOfType(const CMElement* parent, int type)
{
    if (!parent)
        return nullptr;
    for (CMElement* child : parent->GetChildren())
        if (child->GetID() == type)
            return child;
    return nullptr;
}

QString Untagged(const QString& name)
{
    QString text = name;
    StripBracketTag(text);
    return text;
}

/// The text between the angle brackets at the end of a leak item's name.
QString AngleInner(const QString& name)
{
    QString outer, inner;
    return SplitAngleName(name, outer, inner) ? inner : QString();
}

QString Cj(int j)
{
    return QString::asprintf("C%d", j);
}

QString Sub(const QString& number, const char* sub)
{
    return QStringLiteral("%1-%2").arg(number, QLatin1String(sub));
}

} // namespace

CHarloSheetAc::CHarloSheetAc(CHarloSheetDoc& doc) : CHarloSheet(doc) {}

bool CHarloSheetAc::IsMiddleTargetLevelReached(int level) const
{
    return std::any_of(m_middleTargetLevels.begin(), m_middleTargetLevels.end(),
                       [level](int l) { return l >= level; });
}

bool CHarloSheetAc::IsBlockPresent(int id) const
{
    return IsFullLayout() || (id != L4 && id != L4a);
}

void CHarloSheetAc::SetColumnBounds()
{
    const int n = m_n;
    const auto set = [this](int id, int fl, int ll, int fv, uint32_t colour, const char* r1, const char* r2,
                            const char* r3) {
        Block& b = m_blocks[id];
        b.firstLabel = fl;
        b.lastLabel = ll;
        b.firstValue = fv;
        b.lastValue = fv + m_n - 1;
        b.colour = colour;
        b.row1 = r1;
        b.row2 = r2;
        b.row3 = r3;
        b.shown = true;
    };
    // Every level's values are decibels, as L0's; the unit stands beside each block's title.
    const char* sys = "SYSTEM ETL [dB]";
    const char* sub = "Subsystem Performance ETL [dB]";
    const char* without = "(without flanking)";
    set(L1F, n + 2, n + 2, n + 3, kL1Colour, "L1", sys, "(with flanking)");
    set(L1, 2 * n + 3, 2 * n + 3, 2 * n + 4, kL1Colour, "L1", sys, without);
    set(L2, 3 * n + 4, 3 * n + 4, 3 * n + 5, kL2Colour, "L2", sys, without);
    set(L2a, 4 * n + 5, 4 * n + 6, 4 * n + 7, kL2Colour, "L2a", sub, without);
    set(L2b, 5 * n + 7, 5 * n + 9, 5 * n + 10, kL2Colour, "L2b", sub, without);
    set(L3, 6 * n + 10, 6 * n + 11, 6 * n + 12, kL3Colour, "L3", sub, without);
    set(L3a, 7 * n + 12, 7 * n + 15, 7 * n + 16, kL3Colour, "L3a", sub, without);
    set(L4, 8 * n + 16, 8 * n + 19, 8 * n + 20, kL4Colour, "L4", sub, without);
    set(L4a, 9 * n + 20, 9 * n + 25, 9 * n + 26, kL4Colour, "L4a", sub, without);
    m_lastModelColumn0 = n + 1;
    m_colCount = IsFullLayout() ? 16 * n + 25 : 8 * n + 15;
}

void CHarloSheetAc::InitGrid()
{
    SetColumnBounds();
    CHarloSheet::InitGrid();
    m_middleTargetLevels.RemoveAll();
    for (int i = 0; i < m_n; ++i) {
        const CHarloModelData* model = GetModel(i);
        m_middleTargetLevels.Add(model ? model->GetMiddleTargetLevel() : 0);
    }
    m_blocks[L2a].shown = m_blocks[L2b].shown = IsMiddleTargetLevelReached(1);
    m_blocks[L3a].shown = m_blocks[L4a].shown = IsMiddleTargetLevelReached(2);

    CSheetGrid& grid = MutableGrid();
    grid.SetColumnWidth(m_blocks[L2].firstLabel, 130);
    const auto widths = [&grid](int first, const std::vector<int>& w) {
        int c = first;
        for (int x : w)
            grid.SetColumnWidth(c++, x);
    };
    widths(m_blocks[L3].firstLabel, {30, 200});
    if (IsFullLayout()) {
        widths(m_blocks[L4].firstLabel, {30, 30, 30, 200});
        for (int i = 0; i < m_n; ++i)
            // The value columns are as wide as their headers with the units.
            widths(L5GroupColumn(i), {30, 200, 50, 80, 110, 80});
    }
    const std::pair<int, std::vector<int>> middle[] = {
        {L2a, {30, 200}}, {L2b, {30, 30, 200}}, {L3a, {30, 30, 30, 200}}, {L4a, {30, 30, 30, 30, 30, 200}}};
    for (const auto& [id, w] : middle) {
        if (!IsBlockPresent(id))
            continue;
        const Block& b = m_blocks[id];
        if (b.shown) {
            widths(b.firstLabel, w);
        } else {
            for (int c = b.firstLabel; c <= b.lastValue; ++c)
                grid.SetColumnWidth(c, 0);
        }
    }
    for (int id = 0; id < BlockCount; ++id) {
        if (!IsBlockPresent(id))
            continue;
        const Block& b = m_blocks[id];
        SetLabelCell(1, b.firstLabel, QLatin1String(b.row1));
        SetLabelCell(2, b.firstLabel, QLatin1String(b.row2));
        SetLabelCell(3, b.firstLabel, QLatin1String(b.row3));
        grid.SetBackground(1, b.firstLabel, 3, b.lastValue, b.colour);
        for (int r = 1; r <= 4; ++r)
            grid.Cover(r, b.firstLabel, b.lastValue);
        if (b.lastLabel > b.firstLabel)
            grid.Cover(5, b.firstLabel, b.lastLabel);
    }
    if (IsFullLayout() && m_n > 0) {
        const int first = L5GroupColumn(0);
        const int last = L5GroupColumn(m_n - 1) + 5;
        SetLabelCell(1, first, QStringLiteral("L5"));
        SetLabelCell(2, first, QStringLiteral("Part Performance"));
        grid.SetBackground(1, first, 3, last, kL5Colour);
        for (int r = 1; r <= 4; ++r)
            grid.Cover(r, first, last);
        for (int i = 0; i < m_n; ++i)
            grid.Cover(5, L5GroupColumn(i), L5GroupColumn(i) + 1);
    }
}

void CHarloSheetAc::SetBandHeader()
{
    CHarloSheet::SetBandHeader();
    CSheetGrid& grid = MutableGrid();
    for (int id = 0; id < BlockCount; ++id) {
        if (!IsBlockPresent(id))
            continue;
        const Block& b = m_blocks[id];
        SetLabelCell(4, b.firstLabel, GetBandText());
        grid.SetBackground(4, b.firstLabel, 4, b.lastValue, b.colour);
    }
    if (IsFullLayout() && m_n > 0) {
        SetLabelCell(4, L5GroupColumn(0), GetBandText());
        grid.SetBackground(4, L5GroupColumn(0), 4, L5GroupColumn(m_n - 1) + 5, kL5Colour);
    }
}

void CHarloSheetAc::SetModelNameHeaders()
{
    CHarloSheet::SetModelNameHeaders();
    for (int i = 0; i < m_n; ++i) {
        const QString name = GetModelName(i);
        for (int id = 0; id < BlockCount; ++id)
            if (IsBlockPresent(id))
                SetLabelCell(5, m_blocks[id].firstValue + i, name);
        if (IsFullLayout()) {
            const int b = L5GroupColumn(i);
            SetLabelCell(5, b, name);
            SetLabelCell(5, b + 2, QStringLiteral("Alpha"));
            SetLabelCell(5, b + 3, QStringLiteral("IL/TL [dB]"));
            SetLabelCell(5, b + 4, QStringLiteral("Cover Ratio [%]"));
            SetLabelCell(5, b + 5, QStringLiteral("Area [m^2]"));
        }
    }
}

void CHarloSheetAc::ColorRows()
{
    CHarloSheet::ColorRows();
    CSheetGrid& grid = MutableGrid();
    const int last = grid.GetRowCount();
    for (int id = 0; id < BlockCount; ++id)
        if (IsBlockPresent(id))
            grid.SetBackground(kFirstBodyRow, m_blocks[id].firstLabel, last, m_blocks[id].lastLabel, kLabelColour);
    if (IsFullLayout())
        for (int i = 0; i < m_n; ++i)
            grid.SetBackground(kFirstBodyRow, L5GroupColumn(i), last, L5GroupColumn(i) + 1, kLabelColour);
}

void CHarloSheetAc::SetTitleColumnBorders()
{
    for (int id : {L2a, L2b, L3, L3a, L4, L4a})
        if (IsBlockPresent(id))
            JoinTitleColumns(m_blocks[id].firstLabel, m_blocks[id].lastLabel);
    if (IsFullLayout())
        for (int i = 0; i < m_n; ++i)
            JoinTitleColumns(L5GroupColumn(i), L5GroupColumn(i) + 1);
}

void CHarloSheetAc::FillGrid()
{
    CHarloSheet::FillGrid();
    FillL1FlankingBlock();
    FillL1L2Blocks();
    if (IsLevelReached(3))
        FillL3Block();
    if (IsFullLayout()) {
        if (IsLevelReached(4))
            FillL4Block();
        if (IsLevelReached(5))
            FillL5Block();
    }
    if (IsMiddleTargetLevelReached(1)) {
        FillMiddleTargetBlock(m_blocks[L2a].firstLabel, m_blocks[L2a].firstValue, 1);
        FillMiddleTargetBlock(m_blocks[L2b].firstLabel, m_blocks[L2b].firstValue, 2);
    }
    if (IsMiddleTargetLevelReached(2)) {
        FillMiddleTargetBlock(m_blocks[L3a].firstLabel, m_blocks[L3a].firstValue, 3);
        if (IsFullLayout())
            FillMiddleTargetBlock(m_blocks[L4a].firstLabel, m_blocks[L4a].firstValue, 4);
    }
    SetTitleColumnBorders();
    ColorRows();
}

// ---------------------------------------------------------------- L1 to L3

void CHarloSheetAc::FillL1FlankingBlock()
{
    const Block& b = m_blocks[L1F];
    SetLabelCell(6, b.firstLabel, QStringLiteral("ETL"));
    MutableGrid().SetBottomBorder(6, b.firstLabel, b.lastValue);
    static const std::pair<const char*, int> rows[] = {
        {"ER", EtlType::Er}, {"Exp. ER", EtlType::ExpEr}, {"P^2 Ratio", EtlType::P2Ratio},
        {"Exp. P^2 Ratio", EtlType::ExpP2Ratio}, {"Exp. Coherence", EtlType::ExpCoherence}};
    for (int k = 0; k < 5; ++k)
        SetLabelCell(7 + k, b.firstLabel, QLatin1String(rows[k].first));
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        CZoFunc* etl = system ? system->GetSystemEtl(true) : nullptr;
        SetValueCell(6, b.firstValue + i, FindModelBandMean(etl, i), etl);
        for (int k = 0; k < 5; ++k) {
            CZoFunc* child = EtlChild(i, true, rows[k].second);
            SetValueCell(7 + k, b.firstValue + i, FindModelBandMean(child, i), child);
        }
    }
}

void CHarloSheetAc::FillL1L2Blocks()
{
    const Block& l1 = m_blocks[L1];
    const Block& l2 = m_blocks[L2];
    SetLabelCell(6, l1.firstLabel, QStringLiteral("ETL"));
    MutableGrid().SetBottomBorder(6, l1.firstLabel, l2.lastValue);
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        CZoFunc* etl = system ? system->GetSystemEtl(false) : nullptr;
        CZoFunc* f2 = etl ? FindFuncOfType(EtlType::AbsorptionTarget, etl) : nullptr;
        CZoFunc* f4 = etl ? FindFuncOfType(EtlType::Insulation, etl) : nullptr;
        CZoFunc* f3 = etl ? FindFuncOfType(EtlType::AbsorptionSource, etl) : nullptr;
        const double a2 = FindModelBandMean(f2, i);
        const double a4 = FindModelBandMean(f4, i);
        const double a3 = FindModelBandMean(f3, i);
        // The ETL is the sum of the items that have a value; with none, it has none either.
        double sum = CGfxCalc::kNoData;
        for (double a : {a4, a3, a2})
            if (CNumberText::HasBandValue(a))
                sum = CNumberText::HasBandValue(sum) ? sum + a : a;
        SetValueCell(6, l1.firstValue + i, sum, nullptr);
        SetValueCell(6, l2.firstValue + i, sum, nullptr);
        SetValueCell(7, l2.firstValue + i, a2, f2);
        SetValueCell(8, l2.firstValue + i, a4, f4);
        SetValueCell(9, l2.firstValue + i, a3, f3);
    }
    SetLabelCell(6, l2.firstLabel, QStringLiteral("ETL"));
    SetLabelCell(7, l2.firstLabel, QLatin1String(EtlText::AbsorptionTarget));
    SetLabelCell(8, l2.firstLabel, QLatin1String(EtlText::Insulation));
    SetLabelCell(9, l2.firstLabel, QLatin1String(EtlText::AbsorptionSource));
}

namespace {

/// The L3 rows: the parent type under the parts ETL (0 the parts ETL itself) and the child type
/// under it (0 none), with the row's label.
constexpr CHarloSheet::LevelRow kL3Rows[] = {
    {6, 0, 0, "ETL"},
    {7, EtlType::AbsorptionTarget, 0, "1) Absorption (Target)"},
    {8, EtlType::AbsorptionTarget, EtlType::SoundProofTotal, "1-1) Sound Proof Material (Total)"},
    {9, EtlType::AbsorptionTarget, EtlType::CavityItself, "1-2) Cavity itself"},
    {10, EtlType::Insulation, 0, "2) Insulation"},
    {11, EtlType::Insulation, EtlType::Panel, "2-1) Panel"},
    {12, EtlType::Insulation, EtlType::DampingTotal, "2-2) Damping Material (Total)"},
    {13, EtlType::Insulation, EtlType::SoundProofTotal, "2-3) Sound Proof Material (Total)"},
    {14, EtlType::Insulation, EtlType::LeakTotal, "2-4) Leak (Total)"},
    {15, EtlType::AbsorptionSource, 0, "3) Absorption (Source)"},
    {16, EtlType::AbsorptionSource, EtlType::SoundProofTotal, "3-1) Sound Proof Material (Total)"},
    {17, EtlType::AbsorptionSource, EtlType::CavityItself, "3-2) Cavity itself"},
};

} // namespace

void CHarloSheetAc::FillL3Block()
{
    const Block& b = m_blocks[L3];
    FillL3Rows(kL3Rows, b.firstLabel, b.firstValue, {6, 9, 14});
}

// ---------------------------------------------------------------- row builders

void CHarloSheetAc::AbsorptionGroupRows(int& row, const QString& p, CZoFunc* const a[2], const QString& residual,
                                        int c, int v)
{
    CZoFunc* m[2] = {nullptr, nullptr};
    CZoFunc* t[2] = {nullptr, nullptr};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        m[j] = FuncChild(a[j], EtlType::SoundProofTotal);
        if (m[j])
            MakeResidualFunc(residual, j, m[j]);
        t[j] = FuncChild(a[j], EtlType::CavityItself);
    }
    FillFunctionPairRow(++row, c, v, p, QStringLiteral("1"), QLatin1String(EtlText::SoundProofTotal), m[0], m[1]);
    FillPartRows(row, m, residual, residual, c + 2, v);
    FillFunctionPairRow(++row, c, v, p, QStringLiteral("2"), QLatin1String(EtlText::CavityItself), t[0], t[1]);
}

void CHarloSheetAc::InsulationGroupRows(int& row, const QString& p, CZoFunc* const ins[2], int c, int v)
{
    const auto pair = [&ins](int type, CZoFunc* out[2]) {
        for (int j = 0; j < 2; ++j)
            out[j] = FuncChild(ins[j], type);
    };
    CZoFunc* f[2];
    pair(EtlType::Panel, f);
    FillFunctionPairRow(++row, c, v, p, QStringLiteral("1"), QLatin1String(EtlText::Panel), f[0], f[1]);
    pair(EtlType::DampingTotal, f);
    FillFunctionPairRow(++row, c, v, p, QStringLiteral("2"), QLatin1String(EtlText::DampingTotal), f[0], f[1]);
    DampingMaterialRows(row, ins, c, v);
    pair(EtlType::SoundProofTotal, f);
    FillFunctionPairRow(++row, c, v, p, QStringLiteral("3"), QLatin1String(EtlText::SoundProofTotal), f[0], f[1]);
    SoundProofSideRows(row, f, EtlType::SoundProofTarget, c, v);
    SoundProofSideRows(row, f, EtlType::SoundProofSource, c, v);
    LeakRows(row, p, ins, c, v);
}

void CHarloSheetAc::DampingMaterialRows(int& row, CZoFunc* const ins[2], int c, int v)
{
    CZoFunc* d[2] = {nullptr, nullptr};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        d[j] = FuncChild(ins[j], EtlType::DampingTotal);
        if (d[j])
            MakeResidualFunc(kCombined, j, d[j]);
    }
    FillPartRows(row, d, kCombined, kCombined, c + 2, v);
}

void CHarloSheetAc::SoundProofSideRows(int& row, CZoFunc* const m[2], int side, int c, int v)
{
    CZoFunc* s[2] = {nullptr, nullptr};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        s[j] = FuncChild(m[j], side);
        if (s[j])
            MakeResidualFunc(kCombined, j, s[j]);
    }
    const char* label = side == EtlType::SoundProofTarget ? EtlText::SoundProofTarget : EtlText::SoundProofSource;
    FillFunctionPairRow(++row, c + 1, v, QString(), QString(), QLatin1String(label), s[0], s[1]);
    FillPartRows(row, s, kCombined, kCombined, c + 2, v);
}

void CHarloSheetAc::LeakRows(int& row, const QString& p, CZoFunc* const ins[2], int c, int v)
{
    CZoFunc* l[2] = {nullptr, nullptr};
    CZoFunc* r[2] = {nullptr, nullptr};
    int models[2] = {-1, -1};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        l[j] = FuncChild(ins[j], EtlType::LeakTotal);
        m_leakNames[j] = GetChildFuncNames(l[j]);
        if (l[j])
            r[j] = MakeResidualFunc(kCombined, j, l[j]);
        models[j] = GetDocument().GetModelIndex(j);
    }
    FillFunctionPairRow(++row, c, v, p, QStringLiteral("4"), QLatin1String(EtlText::LeakTotal), l[0], l[1]);
    std::vector<CSheetOutputPart> leaks;
    AddSheetOutputParts(leaks, GetProject(), models, m_leakNames, 3);
    for (const CSheetOutputPart& leak : leaks)
        FillFunctionPairRow(++row, c + 2, v, QString(), QString(), OutputPartLabel(leak), ChildFunc(l[0], leak.index[0]),
                            ChildFunc(l[1], leak.index[1]));
    if (r[0] || r[1])
        FillFunctionPairRow(++row, c + 2, v, QString(), QString(), kCombined, r[0], r[1]);
}

void CHarloSheetAc::L3InsulationDetailRows(int& row, const QString& p, CZoFunc* const f[2], int c, int v)
{
    if (!f[0] && !f[1])
        return;
    static const std::pair<int, const char*> items[] = {{EtlType::Panel, EtlText::Panel},
                                                        {EtlType::DampingTotal, EtlText::DampingTotal},
                                                        {EtlType::SoundProofTotal, EtlText::SoundProofTotal},
                                                        {EtlType::LeakTotal, EtlText::LeakTotal}};
    for (int k = 0; k < 4; ++k) {
        const int r = row + 1 + k;
        SetRowLabel(r, c, v, p, QString::number(k + 1), QLatin1String(items[k].second));
        for (int j = 0; j < 2 && j < m_n; ++j)
            if (CZoFunc* child = FuncChild(f[j], items[k].first))
                SetValueCell(r, v + j, FindModelBandMean(child, j), child);
    }
    row += 4;
}

void CHarloSheetAc::L3AbsorptionDetailRows(int& row, const QString& p, CZoFunc* const f[2], int c, int v)
{
    if (!f[0] && !f[1])
        return;
    static const std::pair<int, const char*> items[] = {{EtlType::SoundProofTotal, EtlText::SoundProofTotal},
                                                        {EtlType::CavityItself, EtlText::CavityItself}};
    for (int k = 0; k < 2; ++k) {
        const int r = row + 1 + k;
        SetRowLabel(r, c, v, p, QString::number(k + 1), QLatin1String(items[k].second));
        for (int j = 0; j < 2 && j < m_n; ++j)
            if (CZoFunc* child = FuncChild(f[j], items[k].first))
                SetValueCell(r, v + j, FindModelBandMean(child, j), child);
    }
    row += 2;
}

// ---------------------------------------------------------------- L4 and middle targets

void CHarloSheetAc::FillL4Block()
{
    const Block& b = m_blocks[L4];
    const int l = b.firstLabel;
    const int v = b.firstValue;
    CZoFunc* p[2] = {nullptr, nullptr};
    CZoFunc* a[2] = {nullptr, nullptr};
    CZoFunc* ins[2] = {nullptr, nullptr};
    CZoFunc* s[2] = {nullptr, nullptr};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        const CHarloSystem* system = GetSystem(j);
        p[j] = system ? system->GetPartsEtl(0) : nullptr;
        a[j] = FuncChild(p[j], EtlType::AbsorptionTarget);
        ins[j] = FuncChild(p[j], EtlType::Insulation);
        s[j] = FuncChild(p[j], EtlType::AbsorptionSource);
    }
    CSheetGrid& grid = MutableGrid();
    int row = kFirstBodyRow;
    FillFunctionPairRow(row, l, v, QString(), QString(), QStringLiteral("ETL"), p[0], p[1]);
    grid.SetBottomBorder(row, l, b.lastValue);
    FillFunctionPairRow(++row, l, v, QString(), QString(), QLatin1String(EtlText::AbsorptionTarget), a[0], a[1]);
    AbsorptionGroupRows(row, QStringLiteral("1"), a, kOtherSystems, l + 1, v);
    grid.SetBottomBorder(row, l, b.lastValue);
    FillFunctionPairRow(++row, l, v, QString(), QString(), QLatin1String(EtlText::Insulation), ins[0], ins[1]);
    InsulationGroupRows(row, QStringLiteral("2"), ins, l + 1, v);
    grid.SetBottomBorder(row, l, b.lastValue);
    FillFunctionPairRow(++row, l, v, QString(), QString(), QLatin1String(EtlText::AbsorptionSource), s[0], s[1]);
    AbsorptionGroupRows(row, QStringLiteral("3"), s, kCombined, l + 1, v);
    EnsureRows(row);
}

void CHarloSheetAc::FillMiddleTargetBlock(int l, int v, int depth)
{
    CSheetGrid& grid = MutableGrid();
    const int lastValue = v + m_n - 1;
    FillPartsEtlRow(6, l, v, QStringLiteral("ETL"), -1);
    grid.SetBottomBorder(6, l, lastValue);
    FillPartsEtlRow(7, l, v, QLatin1String(EtlText::AbsorptionTarget), EtlType::AbsorptionTarget);
    grid.SetBottomBorder(7, l, lastValue);
    FillPartsEtlRow(8, l, v, QLatin1String(EtlText::Insulation), EtlType::Insulation);
    int row = 8;

    std::vector<CZoFunc*> targets[2];
    CZoFunc* direct[2] = {nullptr, nullptr};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        const CHarloSystem* system = GetSystem(j);
        CZoFunc* middle = system ? system->GetMiddleTargetEtls() : nullptr;
        if (!middle)
            continue;
        for (CMElement* child : middle->GetChildren())
            if (child->GetID() == EtlType::MiddleTarget)
                if (auto* f = DynamicDowncast<CZoFunc>(child))
                    targets[j].push_back(f);
        direct[j] = FuncChild(middle, EtlType::Direct);
    }
    const size_t k = std::max(targets[0].size(), targets[1].size());
    for (size_t jj = 0; jj < k; ++jj) {
        const QString cj = Cj(int(jj) + 1);
        CZoFunc* t[2] = {jj < targets[0].size() ? targets[0][jj] : nullptr,
                         jj < targets[1].size() ? targets[1][jj] : nullptr};
        const QString name = t[1] ? t[1]->GetName() : t[0]->GetName();
        FillFunctionPairRow(++row, l + 1, v, cj, QString(), name, t[0], t[1]);
        if (depth < 2)
            continue;
        const auto kids = [&t](int type, CZoFunc* out[2]) {
            for (int j = 0; j < 2; ++j)
                out[j] = FuncChild(t[j], type);
        };
        CZoFunc* f[2];
        kids(EtlType::InsulationToTarget, f);
        FillFunctionPairRow(++row, l + 2, v, cj, QStringLiteral("1"), QStringLiteral("Insulation (%1 -> Target)").arg(cj),
                            f[0], f[1]);
        if (depth == 3)
            L3InsulationDetailRows(row, Sub(cj, "1"), f, l + 3, v);
        else if (depth == 4)
            InsulationGroupRows(row, Sub(cj, "1"), f, l + 3, v);
        kids(EtlType::AbsorptionTarget, f);
        FillFunctionPairRow(++row, l + 2, v, cj, QStringLiteral("2"), QStringLiteral("Absorption (%1)").arg(cj), f[0], f[1]);
        if (depth == 3)
            L3AbsorptionDetailRows(row, Sub(cj, "2"), f, l + 3, v);
        else if (depth == 4)
            AbsorptionGroupRows(row, Sub(cj, "2"), f, kOtherSystems, l + 3, v);
        kids(EtlType::InsulationFromSource, f);
        FillFunctionPairRow(++row, l + 2, v, cj, QStringLiteral("3"), QStringLiteral("Insulation (Source -> %1)").arg(cj),
                            f[0], f[1]);
        if (depth == 3)
            L3InsulationDetailRows(row, Sub(cj, "3"), f, l + 3, v);
        else if (depth == 4)
            InsulationGroupRows(row, Sub(cj, "3"), f, l + 3, v);
        kids(EtlType::Correction, f);
        FillFunctionPairRow(++row, l + 2, v, cj, QStringLiteral("4"), QLatin1String(EtlText::Correction), f[0], f[1]);
    }
    FillFunctionPairRow(++row, l + 1, v, QStringLiteral("D"), QString(), QLatin1String(EtlText::Direct), direct[0],
                        direct[1]);
    if (depth == 3)
        L3InsulationDetailRows(row, QStringLiteral("D"), direct, l + 2, v);
    else if (depth == 4)
        InsulationGroupRows(row, QStringLiteral("D"), direct, l + 2, v);
    EnsureRows(row);
    grid.SetBottomBorder(grid.GetRowCount(), l, lastValue);
    const int source = grid.GetRowCount() + 1;
    FillPartsEtlRow(source, l, v, QLatin1String(EtlText::AbsorptionSource), EtlType::AbsorptionSource);
    grid.SetBottomBorder(source, l, lastValue);
}

// ---------------------------------------------------------------- L5

void CHarloSheetAc::FillL5Block()
{
    QStringList targetNames[2];
    QStringList sourceNames[2];
    int models[2] = {-1, -1};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        models[j] = GetDocument().GetModelIndex(j);
        const CHarloSystem* system = GetSystem(j);
        const CMElement* parts = ChildOfType(ChildOfType(system ? system->GetMirelData() : nullptr, Mirel::Group),
                                             Mirel::Parts);
        const auto collect = [parts](const int (&types)[2], QStringList& out) {
            for (int type : types)
                if (const CMElement* list = ChildOfType(parts, type))
                    for (CMElement* item : list->GetChildren()) {
                        const QString name = Untagged(item->GetName());
                        if (!out.contains(name))
                            out << name;
                    }
        };
        collect(Mirel::TargetNames, targetNames[j]);
        collect(Mirel::SourceNames, sourceNames[j]);
    }
    std::vector<CSheetOutputPart> target, source, leaks;
    AddSheetOutputParts(target, GetProject(), models, targetNames, 2);
    AddSheetOutputParts(source, GetProject(), models, sourceNames, 2);
    AddSheetOutputParts(leaks, GetProject(), models, m_leakNames, 3);
    m_l5ItemTypes.clear();
    for (int i = 0; i < m_n; ++i)
        FillL5Group(i, target, source, leaks);
}

void CHarloSheetAc::FillL5Group(int i, const std::vector<CSheetOutputPart>& target,
                                const std::vector<CSheetOutputPart>& source, const std::vector<CSheetOutputPart>& leaks)
{
    const CHarloSystem* system = GetSystem(i);
    const CMElement* group = ChildOfType(system ? system->GetMirelData() : nullptr, Mirel::Group);
    if (!group)
        return;
    const int b = L5GroupColumn(i);
    CSheetGrid& grid = MutableGrid();
    const auto& read = SheetMirelHooks().readItem;
    if (!read) {
        SetLabelCell(kFirstBodyRow, b, kNoPartResults);
        grid.Cover(kFirstBodyRow, b, b + 5);
        return;
    }
    const CMElement* parts = ChildOfType(group, Mirel::Parts);
    const CHarloProject* project = GetProject();
    const CZoStringList* own = project ? project->GetNameList(2, GetDocument().GetModelIndex(i)) : nullptr;
    const auto title = [&](int row, const char* text) {
        SetLabelCell(row, b, QLatin1String(text));
        grid.Cover(row, b, b + 1);
    };
    const auto find = [this, &read](const CMElement* list, const QString& name, CSheetMirelItem& item) {
        if (!list || name.isEmpty())
            return false;
        for (CMElement* e : list->GetChildren())
            if (Untagged(e->GetName()) == name && read(e, item)) {
                m_l5ItemTypes[item.func] = e->GetID();
                return true;
            }
        return false;
    };
    const auto partRows = [&](int& row, const std::vector<CSheetOutputPart>& records, int alphaType, int ilType) {
        if (!parts)
            return;
        for (const CSheetOutputPart& record : records) {
            ++row;
            const QString name = own && record.key < own->GetCount() ? own->GetAt(record.key) : QString();
            CSheetMirelItem item;
            if (find(ChildOfType(parts, alphaType), name, item)) {
                SetLabelCell(row, b + 1, OutputPartLabel(record));
                SetFineValueCell(row, b + 2, FindModelBandMean(item.func, i), item.func);
                SetValueCell(row, b + 4, item.coverRatio * 100.0, nullptr);
                SetFineValueCell(row, b + 5, item.area, nullptr);
            }
            if (find(ChildOfType(parts, ilType), name, item)) {
                SetLabelCell(row, b + 1, OutputPartLabel(record));
                SetValueCell(row, b + 3, FindModelBandMean(item.func, i), item.func);
                SetValueCell(row, b + 4, item.coverRatio * 100.0, nullptr);
                SetFineValueCell(row, b + 5, item.area, nullptr);
            }
        }
    };
    int row = kFirstBodyRow;
    title(row, "Parts (Target)");
    partRows(row, target, Mirel::TargetAlpha, Mirel::TargetIl);
    grid.SetBottomBorder(row, b, b + 5);
    title(++row, "Parts (Source)");
    partRows(row, source, Mirel::SourceAlpha, Mirel::SourceIl);
    grid.SetBottomBorder(row, b, b + 5);
    title(++row, "Leaks");
    if (const CMElement* list = ChildOfType(group, Mirel::Leaks)) {
        for (const CSheetOutputPart& record : leaks) {
            ++row;
            for (CMElement* e : list->GetChildren()) {
                CSheetMirelItem item;
                if (AngleInner(e->GetName()) == record.name && read(e, item)) {
                    m_l5ItemTypes[item.func] = e->GetID();
                    SetLabelCell(row, b + 1, OutputPartLabel(record));
                    SetValueCell(row, b + 3, FindModelBandMean(item.func, i), item.func);
                    break;
                }
            }
        }
    }
    EnsureRows(row);
}

// ---------------------------------------------------------------- clicks

void CHarloSheetAc::OnCellClicked(int row, int column)
{
    CHarloSheet::OnCellClicked(row, column);
    const auto in = [this, column](int id) {
        return IsBlockPresent(id) && column >= m_blocks[id].firstValue && column <= m_blocks[id].lastValue;
    };
    const QString system = GetDocument().GetSystemName();
    if (in(L1F)) {
        const int slot = column - m_blocks[L1F].firstValue;
        switch (row) {
        case 6: ShowL1EtlGraph(true); break;
        case 7: ShowL1ChildGraph(true, EtlType::Er, QStringLiteral("ER")); break;
        case 8: ShowExpGraph(true, slot, EtlType::Er, EtlType::ExpEr, QStringLiteral("Exp. ER")); break;
        case 9: ShowL1ChildGraph(true, EtlType::P2Ratio, QStringLiteral("P^2 Ratio")); break;
        case 10: ShowExpGraph(true, slot, EtlType::P2Ratio, EtlType::ExpP2Ratio, QStringLiteral("Exp. P^2 Ratio")); break;
        case 11: ShowCoherenceGraph(); break;
        default: break;
        }
    } else if (in(L1)) {
        if (row == 6)
            ShowL1EtlGraph(false);
    } else if (in(L2)) {
        ShowL2Graph(row);
    } else if (in(L3)) {
        ShowL3Graph(row);
    } else if (in(L4)) {
        ShowL4Graph(row);
    } else if (in(L2a)) {
        ShowRowGraph(row, m_blocks[L2a].firstLabel, m_blocks[L2a].firstValue, QStringLiteral("L2a ETL [dB] - %1").arg(system));
    } else if (in(L2b)) {
        ShowRowGraph(row, m_blocks[L2b].firstLabel, m_blocks[L2b].firstValue, QStringLiteral("L2b ETL [dB] - %1").arg(system));
    } else if (in(L3a)) {
        ShowRowGraph(row, m_blocks[L3a].firstLabel, m_blocks[L3a].firstValue, QStringLiteral("L3a ETL [dB] - %1").arg(system));
    } else if (in(L4a)) {
        ShowRowGraph(row, m_blocks[L4a].firstLabel, m_blocks[L4a].firstValue, QStringLiteral("L4a [%1] ETL [dB]").arg(system));
    } else if (IsFullLayout() && column >= L5GroupColumn(0)) {
        ShowL5Graph(row, column);
    }
}

void CHarloSheetAc::ShowL2Graph(int row)
{
    static const std::pair<int, const char*> rows[] = {{0, ""},
                                                       {EtlType::AbsorptionTarget, EtlText::AbsorptionTarget},
                                                       {EtlType::Insulation, EtlText::Insulation},
                                                       {EtlType::AbsorptionSource, EtlText::AbsorptionSource}};
    if (row < 6 || row > 9)
        return;
    const auto& r = rows[row - 6];
    std::vector<CZoFunc*> funcs;
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        CZoFunc* etl = system ? system->GetSystemEtl(false) : nullptr;
        funcs.push_back(r.first == 0 ? etl : FuncChild(etl, r.first));
    }
    OpenGraph(funcs, {}, QStringLiteral("L2 ETL [dB] - %1").arg(GetDocument().GetSystemName()), QLatin1String(r.second));
}

void CHarloSheetAc::ShowL3Graph(int row)
{
    ShowL3RowGraph(kL3Rows, row);
}

void CHarloSheetAc::ShowL4Graph(int row)
{
    const Block& b = m_blocks[L4];
    ShowRowGraph(row, b.firstLabel, b.firstValue, QStringLiteral("L4 ETL [dB] - %1").arg(GetDocument().GetSystemName()));
}

void CHarloSheetAc::ShowL5Graph(int row, int column)
{
    int place = -1;
    for (int i = 0; i < m_n && place < 0; ++i) {
        const int b = L5GroupColumn(i);
        if (column == b + 2 || column == b + 3)
            place = column - b;
    }
    if (place < 0)
        return;
    std::vector<CZoFunc*> funcs;
    CZoFunc* last = nullptr;
    for (int j = 0; j < m_n; ++j) {
        CZoFunc* f = Grid().At(row, L5GroupColumn(j) + place).func;
        funcs.push_back(f);
        if (f)
            last = f;
    }
    if (!last)
        return;
    const auto known = m_l5ItemTypes.find(last);
    const int type = known != m_l5ItemTypes.end() ? known->second : last->GetID();
    const QString system = GetDocument().GetSystemName();
    QString title;
    if (type == Mirel::LeakTl)
        title = QStringLiteral("L5 Leak TL [dB] - %1").arg(system);
    else if (type == Mirel::PartIl)
        title = QStringLiteral("L5 Parts IL [dB] - %1").arg(system);
    else if (type == Mirel::PartAlpha)
        title = QStringLiteral("L5 Parts Alpha - %1").arg(system);
    QString subtitle = Grid().At(row, L5GroupColumn(0) + 1).text;
    if (subtitle.isEmpty() && m_n > 1)
        subtitle = Grid().At(row, L5GroupColumn(1) + 1).text;
    OpenGraph(funcs, {}, title, subtitle);
}
