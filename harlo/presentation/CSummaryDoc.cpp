/*
 * Builds the summary table of one calculation kind: rows are enabled SYSTEMs, columns are the
 * shown models, and a cell is a band average. BuildColumns() has to run first, since the row
 * filter, the left-right averages and both matrices read the columns. UpdateEtlMatrix() then
 * rebuilds the rows, fills the reference column, sorts by it and fills the rest. m_pEtls holds the
 * ETL values for sorting and m_pValues the numbers shown, at the same positions. BuildRowBands()
 * spreads one row over the frequency bands, and the copy texts read what these calls left behind.
 */
#include "presentation/CSummaryDoc.h"

#include "automation/CProjectManager.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "etl/CEtlCalcSystemAc.h"
#include "etl/CEtlCalcSystemSt.h"
#include "etl/EtlFuncTypes.h"
#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"
#include "gfx/COctaveManager.h"
#include "presentation/ShownEtlFunc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The no-data mark inside band functions. The summary matrices mark a cell without a value with
// 0.0 instead, so a test written for one does not work for the other.
constexpr double kNoData = -307.0;

bool HasData(double v)
{
    // Anything at or below the mark counts as missing, so the mark itself fails the test and an
    // ordinary negative level such as -12.5 passes.
    return v > kNoData;
}

/// The value of a function at a band, "no data" outside it.
double ValueAt(const CZoFunc* f, int band)
{
    // The index may come from a function with more bands than this one, so both ends are tested,
    // and a missing function reads as no data at every band.
    if (!f || band < 0 || band >= f->GetDataCount())
        return kNoData;
    return f->DataValue(band);
}

/// The band average every summary cell shows: the project's one rule (bands without data left
/// out, 0 when none is left).
double BandAverage(const CZoFunc* f, int start, int end)
{
    return CProjectManager::GetBandAverage(f, start, end);
}

// Lets a lookup be chained onto a parent that may be missing: a null parent gives a null child,
// which ValueAt() and AverageInto() both accept.
CZoFunc* ChildOfType(CZoFunc* parent, int type)
{
    return parent ? FindFuncOfType(type, parent) : nullptr;
}

/// Value kinds of each summary: the name, the label line, and the function type.
struct ValueKind {
    const char* name;
    // Ends in a line feed, because the copy texts put the next line directly behind it.
    const char* label;
    // -1 marks the kind that has no stored function of its own and is worked out as a difference.
    int type;
};

// The position in the table is the value kind, so moving an entry changes what a kind number
// means. Entries 0 to 3 also have to match the shown array in FillCellComponents() and the switch
// in FillBandsComponents(), which go by the same number.
const ValueKind kAcKinds[] = {
    {"SYSTEM ETL", "SYSTEM ETL [dB]\n", EtlType::Etl},
    {"Absorption (Target)", "Absorption (Target) [dB]\n", EtlType::AbsorptionTarget},
    {"Absorption (Source)", "Absorption (Source) [dB]\n", EtlType::AbsorptionSource},
    {"Insulation", "Insulation [dB]\n", EtlType::Insulation},
    {"Calc. - Exp. ER", "Calc. - Exp. ER [dB]\n", -1},
    {"Calc. ER", "Calc. ER [dB]\n", EtlType::Er},
    {"Exp. ER", "Exp. ER [dB]\n", EtlType::ExpEr},
    {"Exp. Coherence", "Exp. Coherence\n", EtlType::ExpCoherence},
};

// Indexed by value kind as well, but with an order and length of its own: kind 2 is the
// transmission decay here and the source absorption in the acoustic table, so a kind number cannot
// be carried from one class to the other.
const ValueKind kStKinds[] = {
    {"SYSTEM ETL", "SYSTEM ETL [dB]\n", EtlType::Etl},
    {"Dissipation (Input)", "Dissipation (Source) [dB]\n", EtlType::DissipationSource},
    {"Transmission Decay", "Transmission Decay [dB]\n", EtlType::TransmissionDecay},
    {"Dissipation (Panel)", "Dissipation (Panel) [dB]\n", EtlType::DissipationPanel},
    {"Radiation", "Radiation [dB]\n", EtlType::Radiation},
    {"Absorption (Target)", "Absorption (Target) [dB]\n", EtlType::AbsorptionTarget},
    {"Calc. - Exp. ER", "Calc. - Exp. ER [dB]\n", -1},
    {"Calc. ER", "Calc. ER [dB]\n", EtlType::Er},
    {"Exp. ER", "Exp. ER [dB]\n", EtlType::ExpEr},
    {"Exp. Coherence", "Exp. Coherence\n", EtlType::ExpCoherence},
};

// The length comes from the array's type, so a table can grow without a count to update. An index
// outside it gives null, which the callers turn into type -1, an empty name or the default label.
template <size_t N>
const ValueKind* KindAt(const ValueKind (&table)[N], int index)
{
    return index >= 0 && size_t(index) < N ? &table[index] : nullptr;
}

const char* const kDefaultLabel = "SYSTEM ETL [dB]\n";

/// The band-by-band mean of two sides into `out`, over the first n bands; a band without data
/// on either side stays without data, and so does every band where a side has no function.
void AverageInto(CZoFunc* out, const CZoFunc* left, const CZoFunc* right, int n)
{
    if (!out)
        return;
    // Everything is marked missing first, because the loop stops at n or at the target's own
    // length, whichever is smaller, and does not touch later bands.
    out->SetAllValues(kNoData);
    if (!left || !right)
        return;
    for (int i = 0; i < n && i < out->GetDataCount(); ++i) {
        const double l = ValueAt(left, i);
        const double r = ValueAt(right, i);
        // The plain mean of the stored numbers: 30 and 34 give 32, while 30 beside a missing band
        // gives no data rather than 30 or 15.
        out->DataValue(i) = HasData(l) && HasData(r) ? (l + r) / 2.0 : kNoData;
    }
}

} // namespace

// --- construction --------------------------------------------------------------------------------------

CSummaryDoc::CSummaryDoc(int kind)
    : m_nKind(kind == kHarloKindStructural ? kHarloKindStructural : kHarloKindAcoustic)
{
    // The initialiser has already turned any kind other than structural into acoustic, so the
    // route data and the document agree.
    RouteData().kind = m_nKind;
    if (const CHarloProject* project = GetProject())
        m_nHorizontalAxis = project->GetHorizontalAxis();
}

CSummaryDoc::~CSummaryDoc() = default;

CHarloProject* CSummaryDoc::GetProject() const
{
    return GetCurrentHarloProject();
}

// --- columns -----------------------------------------------------------------------------------------------

void CSummaryDoc::BuildColumns()
{
    m_columnModels.RemoveAll();
    m_columnNames.Clear();
    const CHarloProject* project = GetProject();
    if (!project)
        return;
    // A stable insertion by display order keeps the model group's order among equal orders.
    std::vector<int> models;
    for (int i = 0; i < project->GetModelCount(); ++i) {
        const int order = project->GetModel(i)->GetDisplayOrder();
        // A display order of 0 or less keeps a model out of the summary.
        if (order <= 0)
            continue;
        // Walks back only past models with a greater order. Orders 2, 0, 1, 2 for models 0 to 3
        // give the columns 2, 0, 3: model 1 is hidden and model 3 stays behind its equal, model 0.
        auto at = models.end();
        while (at != models.begin() && project->GetModel(*(at - 1))->GetDisplayOrder() > order)
            --at;
        models.insert(at, i);
    }
    for (int m : models) {
        // Both lists grow together, so an index means the same column in each. The matrices take
        // their columns from the names, the fills take their models from the other list.
        m_columnModels.Add(m);
        m_columnNames.Add(project->GetModel(m)->GetName());
    }
}

int CSummaryDoc::GetColumnOfModel(int model) const
{
    return m_columnModels.Find(model);
}

int CSummaryDoc::GetReferenceColumn() const
{
    const CHarloProject* project = GetProject();
    return project ? GetColumnOfModel(project->GetReferenceModel()) : -1;
}

// --- rows ----------------------------------------------------------------------------------------------------

int CSummaryDoc::GetRowSystemIndex(int row) const
{
    // The index counts in the group RebuildRows() read the rows from, and an averaged row keeps
    // that of its left side. A row outside the table gives -1.
    return row >= 0 && row < m_rowSystems.GetSize() ? m_rowSystems[row] : -1;
}

bool CSummaryDoc::IsRowAveraged(int row) const
{
    return row >= 0 && row < m_rowAveraged.GetSize() && m_rowAveraged[row] != 0;
}

// The rows come from one group, so each column looks up its own SYSTEM by the row's name. Null
// means that the model has none to show there, and the fills then leave the cell or the band
// column without a value.
CHarloSystem* CSummaryDoc::FindRowSystem(int row, int model) const
{
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    if (!IsRowAveraged(row))
        return FindModelSystem(model, GetRowSubsystem(row), false, m_nKind);
    // Only an averaged SYSTEM made here answers: a user's SYSTEM of that name is not one.
    CHarloSystem* system = FindModelSystem(model, GetRowSubsystem(row), true, m_nKind);
    return system && system->GetID() == kAveragedSystemType ? system : nullptr;
}

// Starts the table afresh from the enabled SYSTEMs of one group. Without a project or a group it
// still ends with two matrices, only without rows, so UpdateEtlMatrix() has something to return.
// The three row lists get one entry each per row and must stay the same length.
void CSummaryDoc::RebuildRows()
{
    m_pEtls.reset();
    m_pValues.reset();
    m_rowNames.Clear();
    m_rowSystems.RemoveAll();
    // Has to come before the loop: the averaged SYSTEMs made there also take the mean of the
    // P2Ratio and ExpP2Ratio functions refreshed here, so both sides need current ones by then.
    UpdateRatioFuncs();
    m_rowAveraged.RemoveAll();
    const CHarloProject* project = GetProject();
    const bool averaging = project && project->GetLeftRightAveraging() != 0;
    const CHarloSystemGroup* group = project ? project->GetSystemGroup(m_nKind, 1) : nullptr;
    for (int i = 0; group && i < group->GetEnabledSystemCount(); ++i) {
        const int index = group->GetEnabledSystemIndex(i);
        QString name = group->GetEnabledSystem(i)->GetName();
        if (!IsRowShown(name))
            continue;
        bool averaged = false;
        if (averaging) {
            const int side = CGfxUtil::GetLeftRight(name);
            if (side == CGfxUtil::kLeft) {
                // The left side stands for the pair. Its two-character ending is cut, so "Dash-L"
                // becomes the row "Dash", and MakeLeftRightSystems() joins the endings on again to
                // find both sides.
                name.chop(2);
                MakeLeftRightSystems(name);
                averaged = true;
            } else if (side == CGfxUtil::kRight) {
                continue;
            }
        }
        m_rowNames.Add(name);
        m_rowSystems.Add(index);
        m_rowAveraged.Add(averaged ? 1 : 0);
    }
    // Made after the loop, because both matrices are laid out from the finished lists of row and
    // column names.
    m_pEtls = std::make_unique<CZoMatFunc>(QString(), m_rowNames, m_columnNames, 1, nullptr, -1);
    m_pValues = std::make_unique<CZoMatFunc>(QString(), m_rowNames, m_columnNames, 1, nullptr, -1);
}

// Fills in two passes around the sort. The reference column, and in mode 1 the compare column,
// come first because the sorts need them; the others are filled in the final row order, so
// SwapRows() has no need to move them. The document owns the returned matrix and replaces it at
// the next rebuild, so a caller must not keep the pointer.
CZoMatFunc* CSummaryDoc::UpdateEtlMatrix()
{
    RebuildRows();
    CHarloProject* project = GetProject();
    if (!project)
        return m_pValues.get();
    const int refModel = project->GetReferenceModel();
    const int refColumn = GetColumnOfModel(refModel);
    // A reference that is not a column (display order 0) has nothing to fill or sort by.
    if (refColumn >= 0) {
        FillColumn(refModel, refColumn);
        switch (project->GetSortMode()) {
        case 1: {
            const int compareModel = project->GetCompareModel();
            const int compareColumn = GetColumnOfModel(compareModel);
            // Without a compare column there is nothing to sort by, and the rows keep the group's
            // order.
            if (compareColumn >= 0) {
                FillColumn(compareModel, compareColumn);
                SortByDifference(compareColumn, refColumn);
            }
            break;
        }
        case 2:
            SortByDisplayOrder(refColumn);
            break;
        default:
            SortByValue(refColumn);
            break;
        }
    }
    for (int c = 0; c < m_columnModels.GetSize(); ++c) {
        // The reference column is done already. The compare column is filled a second time, which
        // writes the same values into the sorted rows.
        if (m_columnModels[c] != refModel)
            FillColumn(m_columnModels[c], c);
    }
    return m_pValues.get();
}

// --- sorts ---------------------------------------------------------------------------------------------------

void CSummaryDoc::SwapRows(int a, int b, int col1, int col2)
{
    // The rows' tables are rebuilt with the names exchanged; the matrices keep positions.
    const QString nameA = m_rowNames.GetAt(a);
    m_rowNames.SetAt(a, m_rowNames.GetAt(b));
    m_rowNames.SetAt(b, nameA);
    std::swap(m_rowSystems[a], m_rowSystems[b]);
    std::swap(m_rowAveraged[a], m_rowAveraged[b]);
    for (CZoMatFunc* m : {m_pEtls.get(), m_pValues.get()}) {
        // Only columns filled before the sort are exchanged; -1 says that there is no second one.
        // A column that was filled earlier but is not named here would end up beside the wrong row
        // names.
        for (int col : {col1, col2}) {
            if (col < 0)
                continue;
            const double va = m->DataValue(0, a, col);
            const double vb = m->DataValue(0, b, col);
            m->SetDataValue(0, a, col, vb);
            m->SetDataValue(0, b, col, va);
        }
        m->RenameTables(m_rowNames, m_columnNames);
    }
}

// An exchange sort into descending order. It compares m_pEtls and not the shown values, so the
// rows keep the order of the SYSTEM ETL while one of its components is on display. Values 20, 35,
// 28 become 35, 20, 28 in the first round and 35, 28, 20 in the second.
void CSummaryDoc::SortByValue(int refColumn)
{
    const int n = GetRowCount();
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (m_pEtls->DataValue(0, j, refColumn) > m_pEtls->DataValue(0, i, refColumn))
                SwapRows(i, j, refColumn, -1);
        }
    }
}

// Puts the row where the reference exceeds the compare model by the most at the top. 40 against 30
// gives 10 and goes above 25 against 28, which gives -3. The key is read from the matrix at each
// comparison, so SwapRows() has to move both columns along with the row.
void CSummaryDoc::SortByDifference(int compareColumn, int refColumn)
{
    const auto key = [&](int row) {
        return std::abs(m_pEtls->DataValue(0, row, refColumn)) - std::abs(m_pEtls->DataValue(0, row, compareColumn));
    };
    const int n = GetRowCount();
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (key(i) < key(j))
                SwapRows(i, j, refColumn, compareColumn);
        }
    }
}

// Orders by the number each SYSTEM returns from GetEnabled(), smallest first, without reading a
// cell. refColumn is needed only so that the column already filled moves with its row.
void CSummaryDoc::SortByDisplayOrder(int refColumn)
{
    const CHarloProject* project = GetProject();
    const CHarloSystemGroup* group = project ? project->GetSystemGroup(m_nKind, 1) : nullptr;
    if (!group)
        return;
    const auto key = [&](int row) {
        const CHarloSystem* system = group->GetSystem(m_rowSystems[row]);
        // A SYSTEM the group does not return counts as 0 and so goes ahead of rows with a positive
        // number.
        return system ? system->GetEnabled() : 0;
    };
    const int n = GetRowCount();
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (m_rowSystems[i] == -1 || m_rowSystems[j] == -1)
                continue;
            if (key(j) < key(i))
                SwapRows(i, j, refColumn, -1);
        }
    }
}

// --- cells -----------------------------------------------------------------------------------------------------

void CSummaryDoc::GetBandRange(const CHarloModelData& model, int& start, int& end) const
{
    // A negative start is raised to band 0. With 30 bands, a range of -1 to 999 becomes 0 to 29.
    start = std::max(model.GetFreqRangeStart(m_nKind), 0);
    end = model.GetFreqRangeEnd(m_nKind);
    // A range never set ends at 999: it ends at the model's last band.
    const int last = model.GetOctaveManager() ? model.GetOctaveManager()->GetFreqCount() - 1 : -1;
    // Without an octave manager the end is -1 at most, which lies before the start and makes the
    // range empty.
    end = std::min(end, last);
}

void CSummaryDoc::SetCell(int row, int column, double etl, double value)
{
    // The sort value and the shown value go to the same position. The kinds that FillColumn()
    // handles itself pass one number twice; component fills may pass two different ones.
    m_pEtls->SetDataValue(0, row, column, etl);
    m_pValues->SetDataValue(0, row, column, value);
}

void CSummaryDoc::SetValueCell(int row, int column, double value)
{
    m_pValues->SetDataValue(0, row, column, value);
}

// Goes by row names, so it can run before or after the sort. A value kind takes one of three ways:
// the derived class's component fill, the difference of calculated and measured ER, or a single
// stored function averaged over the model's band range. The row count comes back even when nothing
// was written, so it is no sign of success.
int CSummaryDoc::FillColumn(int model, int column)
{
    const CHarloProject* project = GetProject();
    const CHarloModelData* data = project ? project->GetModel(model) : nullptr;
    const int n = GetRowCount();
    if (!data || column < 0 || !m_pValues)
        return n;
    int start = 0, end = -1;
    GetBandRange(*data, start, end);
    const int kind = GetValueKind();
    for (int row = 0; row < n; ++row) {
        CHarloSystem* system = FindRowSystem(row, model);
        if (!system) {
            // 0.0 is the matrices' mark for no value, and CellText() leaves such a cell blank.
            SetValueCell(row, column, 0.0);
            continue;
        }
        if (IsComponentKind()) {
            FillCellComponents(system, row, column, start, end);
        } else if (kind == CalcExpErKind()) {
            // A model that was not measured has nothing to compare its calculation with.
            const bool measured = ShownEtlFunc(system->GetSystemEtl(true), EtlType::ExpEr, data);
            const double v = measured ? GetCalcExpErAverage(system, start, end, false) : 0.0;
            SetCell(row, column, v, v);
        } else {
            CZoFunc* child = ShownEtlFunc(system->GetSystemEtl(true), GetFuncType(kind), data);
            // No function to show gives 0 and thus a blank cell, not a very low level.
            const double v = child ? BandAverage(child, start, end) : 0.0;
            SetCell(row, column, v, v);
        }
    }
    return n;
}

// Subtracts band by band first and averages afterwards, so a band counts only where both functions
// have data. Calculated 30, 32 and no data against measured 28, 31 and 25 leave 2 and 1 to be
// averaged and the third band out; averaging each side on its own would compare different sets of
// bands. useBase takes ErBase in place of Er as the calculated side.
double CSummaryDoc::GetCalcExpErAverage(CHarloSystem* system, int start, int end, bool useBase)
{
    CZoFunc* flanking = system ? system->GetSystemEtl(true) : nullptr;
    const CZoFunc* calc = ChildOfType(flanking, useBase ? EtlType::ErBase : EtlType::Er);
    const CZoFunc* exp = ChildOfType(flanking, EtlType::ExpEr);
    if (!calc || !exp)
        return 0.0;
    CZoFunc diff(QString(), calc->GetDataCount());
    for (int i = 0; i < calc->GetDataCount(); ++i) {
        diff.DataIndex(i) = calc->DataIndex(i);
        const double a = calc->DataValue(i);
        const double b = ValueAt(exp, i);
        diff.DataValue(i) = HasData(a) && HasData(b) ? a - b : kNoData;
    }
    return BandAverage(&diff, start, end);
}

// The line to stay above is the reference less the error limit. With a reference of 30 and a limit
// of 2 it is 28: a value of 27.5 is low and reads "27.5", or "-0.5" in difference mode, where the
// reference's own cell reads "2.0". Differences are thus measured from that line and not from the
// reference value.
QString CSummaryDoc::CellText(int row, int column, bool* low) const
{
    if (low)
        *low = false;
    if (!m_pValues || row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return {};
    const CHarloProject* project = GetProject();
    const int refColumn = GetReferenceColumn();
    const double ref = refColumn >= 0 ? m_pValues->DataValue(0, row, refColumn) : 0.0;
    const double threshold = ref - (project ? project->GetErrorLimit() : 0.0);
    const double v = m_pValues->DataValue(0, row, column);
    // A row the reference model has no value in has no line to fall below or to measure from.
    const bool hasRef = ref != 0.0;
    if (low)
        *low = hasRef && v < threshold;
    // A stored 0 means no value in both modes, so this test has to come before the difference is
    // formed; otherwise an empty cell would show a large negative number.
    if (v == 0.0)
        return {};
    if (!m_bShowDifference)
        return QString::asprintf("%.1f", v);
    return hasRef ? QString::asprintf("%.1f", v - threshold) : QString();
}

// A single value other than 0 is enough. Difference mode depends on it, since CellText() leaves a
// row blank when its reference is 0.
bool CSummaryDoc::ReferenceHasValues() const
{
    const int refColumn = GetReferenceColumn();
    if (!m_pValues || refColumn < 0)
        return false;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (m_pValues->DataValue(0, row, refColumn) != 0.0)
            return true;
    }
    return false;
}

// An empty text means that differences can be shown. The column is tested before the second
// message, because a reference that is not shown has no values in the table either and needs the
// other advice.
QString CSummaryDoc::ReferenceEmptyReason() const
{
    if (ReferenceHasValues())
        return {};
    const CHarloProject* project = GetProject();
    const CHarloModelData* model = project ? project->GetModel(project->GetReferenceModel()) : nullptr;
    const QString name = model ? model->GetName() : QString();
    if (GetReferenceColumn() < 0)
        return QStringLiteral("The reference model \"%1\" is not shown in the summary (its display order is 0), "
                              "so there is nothing to take differences from. Choose a reference model "
                              "under \"View Options\".")
            .arg(name);
    return QStringLiteral("The reference model \"%1\" has no values of this kind, so there is nothing to take "
                          "differences from. Choose a reference model with values under \"View Options\".")
        .arg(name);
}

// --- the row's bands ------------------------------------------------------------------------------------------------

void CSummaryDoc::SetColumnNoData(int column)
{
    // m_pRowBands must exist by now. FillRowBands() calls this ahead of its early returns, so a
    // model without the SYSTEM or the function leaves a gap in the graph.
    for (int i = 0; i < m_pRowBands->GetDataCount(); ++i)
        m_pRowBands->DataValue(i, column) = kNoData;
}

// Makes a new function at each call, with the project's frequency bands along it and one column
// per shown model. The previous one is dropped even when the row is invalid and null comes back,
// so a pointer from an earlier call must not be used again.
CZoVecFunc* CSummaryDoc::BuildRowBands(int row)
{
    m_pRowBands.reset();
    const CHarloProject* project = GetProject();
    if (!project || row < 0 || row >= GetRowCount())
        return nullptr;
    const COctaveManager* bands = project->GetFreqBands();
    const int n = bands ? bands->GetFreqCount() : 0;
    m_pRowBands = std::make_unique<CZoVecFunc>(GetRowSubsystem(row), m_columnNames, n);
    for (int i = 0; i < n; ++i)
        m_pRowBands->DataIndex(i) = bands->GetFreq(i);
    for (int c = 0; c < m_columnModels.GetSize(); ++c)
        FillRowBands(row, m_columnModels[c], c);
    return m_pRowBands.get();
}

// The counterpart of FillColumn() for one row, keeping the bands apart where that method averages
// them. It branches over the value kinds in the same three ways, so a new sort of kind has to be
// added in both.
void CSummaryDoc::FillRowBands(int row, int model, int column)
{
    const CHarloProject* project = GetProject();
    const CHarloModelData* data = project ? project->GetModel(model) : nullptr;
    CHarloSystem* system = data ? FindRowSystem(row, model) : nullptr;
    SetColumnNoData(column);
    if (!system)
        return;
    const int kind = GetValueKind();
    if (IsComponentKind()) {
        FillBandsComponents(system, *data, column);
        return;
    }
    CZoFunc* flanking = system->GetSystemEtl(true);
    m_pRowBands->SetID(-1);
    if (kind == CalcExpErKind()) {
        const CZoFunc* calc = ChildOfType(flanking, EtlType::Er);
        const CZoFunc* exp = ShownEtlFunc(flanking, EtlType::ExpEr, data);
        // Without a measured function to show, the column stays at no data, just as the table cell
        // stays blank.
        if (!calc || !exp)
            return;
        for (int i = 0; i < m_pRowBands->GetDataCount(); ++i) {
            // ValueAt() covers project bands that lie past the end of the model's function.
            const double a = ValueAt(calc, i);
            const double b = ValueAt(exp, i);
            m_pRowBands->DataValue(i, column) = HasData(a) && HasData(b) ? a - b : kNoData;
        }
        m_pRowBands->SetID(EtlType::Er);
        return;
    }
    const int type = GetFuncType(kind);
    const CZoFunc* child = ShownEtlFunc(flanking, type, data);
    if (!child)
        return;
    for (int i = 0; i < m_pRowBands->GetDataCount(); ++i)
        m_pRowBands->DataValue(i, column) = ValueAt(child, i);
    m_pRowBands->SetID(type);
}

// --- options --------------------------------------------------------------------------------------------------

bool CSummaryDoc::ApplyHorizontalAxis()
{
    const CHarloProject* project = GetProject();
    if (!project || project->GetHorizontalAxis() == m_nHorizontalAxis)
        return false;
    // Remembering the new setting makes the next call give false until the project's axis changes
    // again.
    m_nHorizontalAxis = project->GetHorizontalAxis();
    return true;
}

// --- clipboard texts ----------------------------------------------------------------------------------------------

QString CSummaryDoc::CopyTableText() const
{
    // The label brings its own line feed, so the header lines can follow at once.
    QString text = GetValueKindLabel();
    const CHarloProject* project = GetProject();
    const int n = GetColumnCount();
    const int refModel = project ? project->GetReferenceModel() : -1;
    // Grid rows 1 and 2: the model IDs and names (columns 0 and 1 are covered by their headers).
    QString ids = QStringLiteral("\t\t");
    QString names = QStringLiteral("\t\t");
    for (int c = 0; c < n; ++c) {
        const CHarloModelData* model = project ? project->GetModel(m_columnModels[c]) : nullptr;
        const int id = model ? model->GetModelId() : 0;
        ids += (m_columnModels[c] == refModel ? QStringLiteral("%1 (Ref)") : QStringLiteral("%1")).arg(id);
        ids += QLatin1Char('\t');
        names += m_columnNames.GetAt(c) + QLatin1Char('\t');
    }
    text += ids + QLatin1Char('\n') + names + QLatin1Char('\n');
    for (int r = 0; r < GetRowCount(); ++r) {
        // The number is the SYSTEM's index counted from 1 and not the row's place after sorting:
        // index 4 is written as 5 wherever the row stands.
        QString line = QStringLiteral("%1\t%2\t").arg(GetRowSystemIndex(r) + 1).arg(GetRowSubsystem(r));
        for (int c = 0; c < n; ++c)
            line += CellText(r, c) + QLatin1Char('\t');
        text += line + QLatin1Char('\n');
    }
    return text;
}

QString CSummaryDoc::CopyGraphText() const
{
    // Axis setting 1 copies the whole table. Any other setting copies the bands of the last
    // BuildRowBands() call, and gives an empty text when there are none.
    if (m_nHorizontalAxis == 1)
        return CopyTableText();
    const CZoVecFunc* bands = m_pRowBands.get();
    if (!bands)
        return {};
    QString text = bands->GetName() + QLatin1Char('\n') + GetValueKindLabel() + QStringLiteral("Freq.[Hz]");
    for (int c = 0; c < bands->GetSubsystemCount(); ++c)
        text += QLatin1Char('\t') + bands->GetSubsystem(c);
    text += QLatin1Char('\n');
    for (int i = 0; i < bands->GetDataCount(); ++i) {
        text += QString::asprintf("%g", bands->DataIndex(i));
        for (int c = 0; c < bands->GetSubsystemCount(); ++c) {
            // 0 is the summary's "no value", as no data is.
            const double v = bands->DataValue(i, c);
            text += QLatin1Char('\t') + (v != 0.0 ? CNumberText::BandValue(v) : QString());
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// --- left-right averaged SYSTEMs ------------------------------------------------------------------------------------

CHarloSystem* CSummaryDoc::FindSideSystem(int model, const QString& base, const QString& side) const
{
    const CHarloProject* project = GetProject();
    const CHarloSystemGroup* group = project ? project->GetSystemGroup(m_nKind, model) : nullptr;
    QString name;
    // The joined name goes through MapName() for this model, and the group is searched for the
    // result. The group test comes first and also guards the project pointer, since a null project
    // leaves the group null.
    if (!group || !project->MapName(name, model, IsStructuralKind(m_nKind) ? 5 : 0, base + side))
        return nullptr;
    return group->FindSystem(name);
}

void CSummaryDoc::MakeLeftRightSystems(const QString& base)
{
    // Each model is decided on its own: one column may get an averaged SYSTEM while another, which
    // lacks a side, loses the one it had.
    for (int model : m_columnModels) {
        CHarloSystem* left = FindSideSystem(model, base, QStringLiteral("-L"));
        CHarloSystem* right = FindSideSystem(model, base, QStringLiteral("-R"));
        if (left && right)
            MakeAveragedSystem(model, base, left, right);
        else
            DropAveragedSystem(model, base);
    }
}

void CSummaryDoc::DropAveragedSystem(int model, const QString& base)
{
    // A model that lost a side must not keep showing the old averages.
    const CHarloProject* project = GetProject();
    CHarloSystemGroup* group = project ? project->GetSystemGroup(m_nKind, model) : nullptr;
    CHarloSystem* old = group ? group->FindSystem(base + kAveragedSuffix) : nullptr;
    // The ID tells a SYSTEM made here from one that merely has the same name, and only the former
    // is deleted.
    if (old && old->GetID() == kAveragedSystemType)
        group->DeleteChild(old);
}

// Gives a SYSTEM a function tree with the band means of its two sides, so that the fills can read
// it like an ordinary one. The project is not tested because both sides were found through it by
// FindSideSystem(). A model without a group or octave manager gets no averaged SYSTEM.
void CSummaryDoc::MakeAveragedSystem(int model, const QString& base, CHarloSystem* left, CHarloSystem* right)
{
    const CHarloProject* project = GetProject();
    CHarloModelData* data = project->GetModel(model);
    CHarloSystemGroup* group = project->GetSystemGroup(m_nKind, model);
    const COctaveManager* bands = data ? data->GetOctaveManager() : nullptr;
    if (!group || !bands)
        return;
    const int n = bands->GetFreqCount();
    const QString name = base + kAveragedSuffix;
    // A user's own SYSTEM of that name is never taken over.
    if (CHarloSystem* existing = group->FindSystem(name); existing && existing->GetID() != kAveragedSystemType)
        return;
    auto* averaged = dynamic_cast<CHarloSystem*>(group->AddSystem(name, m_nKind));
    if (!averaged)
        return;
    // FindRowSystem() and DropAveragedSystem() recognise the SYSTEM by this ID. Without it the
    // averaged row would stay blank and the SYSTEM would not be removed when a side is lost.
    averaged->SetID(kAveragedSystemType);
    if (const TagSubsystemList* cavities = group->GetSubsystemList(2))
        averaged->GrowLevelMatrix(cavities->GetSize());
    averaged->SetCalculatedLevel(3);

    // The target function of one pair, its sources, and the mean of them.
    const auto child = [&](CZoFunc* parent, CZoFunc* l, CZoFunc* r, const char* text, int type) {
        // A missing parent gives no target, and AverageInto() then does nothing; a missing side
        // leaves the target without data in every band. The three functions are returned together
        // so that they can serve as the parents one level down.
        CZoFunc* out = parent ? GetOrAddEtlFunc(QString::fromLatin1(text), type, parent, bands) : nullptr;
        CZoFunc* ls = ChildOfType(l, type);
        CZoFunc* rs = ChildOfType(r, type);
        AverageInto(out, ls, rs, n);
        return std::tuple{out, ls, rs};
    };

    // Flanking SYSTEM ETL and its ER children.
    CZoFunc* lf = left->GetSystemEtl(true);
    CZoFunc* rf = right->GetSystemEtl(true);
    CZoFunc* flanking = averaged->GetOrAddSystemEtl(true, bands);
    AverageInto(flanking, lf, rf, n);
    // FillColumn() reads the ER kinds from the flanking ETL, while the component fills read from
    // the plain one, so each mean has to hang below the same parent as its sources.
    child(flanking, lf, rf, EtlText::Er, EtlType::Er);
    child(flanking, lf, rf, EtlText::ExpEr, EtlType::ExpEr);
    child(flanking, lf, rf, EtlText::P2Ratio, EtlType::P2Ratio);
    child(flanking, lf, rf, EtlText::ExpP2Ratio, EtlType::ExpP2Ratio);
    // Plain SYSTEM ETL, coherence, and the three components.
    CZoFunc* lp = left->GetSystemEtl(false);
    CZoFunc* rp = right->GetSystemEtl(false);
    CZoFunc* plain = averaged->GetOrAddSystemEtl(false, bands);
    AverageInto(plain, lp, rp, n);
    // Coherence goes below the flanking ETL too, where FillColumn() looks for it, although it is
    // made between the plain functions.
    child(flanking, lf, rf, EtlText::ExpCoherence, EtlType::ExpCoherence);
    child(plain, lp, rp, EtlText::AbsorptionTarget, EtlType::AbsorptionTarget);
    child(plain, lp, rp, EtlText::AbsorptionSource, EtlType::AbsorptionSource);
    child(plain, lp, rp, EtlText::Insulation, EtlType::Insulation);
    // Parts ETL with its groups and their items.
    CZoFunc* lparts = left->GetPartsEtl(0);
    CZoFunc* rparts = right->GetPartsEtl(0);
    CZoFunc* parts = averaged->GetOrAddPartsEtl(bands, 0);
    AverageInto(parts, lparts, rparts, n);
    struct Item {
        const char* text;
        int type;
    };
    struct Group {
        const char* text;
        int type;
        std::vector<Item> items;
    };
    const Group groups[] = {
        {EtlText::AbsorptionTarget, EtlType::AbsorptionTarget,
         {{"1-1) Sound Proof Material (Total)", EtlType::SoundProofTotal}, {"1-2) Cavity itself", EtlType::CavityItself}}},
        {EtlText::Insulation, EtlType::Insulation,
         {{"2-1) Panel", EtlType::Panel},
          {"2-2) Damping Material (Total)", EtlType::DampingTotal},
          {"2-3) Sound Proof Material (Total)", EtlType::SoundProofTotal},
          {"2-4) Leak (Total)", EtlType::LeakTotal}}},
        {EtlText::AbsorptionSource, EtlType::AbsorptionSource,
         {{"3-1) Sound Proof Material (Total)", EtlType::SoundProofTotal}, {"3-2) Cavity itself", EtlType::CavityItself}}},
    };
    for (const Group& g : groups) {
        const auto [out, ls, rs] = child(parts, lparts, rparts, g.text, g.type);
        // The group's own functions are the parents here. SoundProofTotal occurs in all three
        // groups and CavityItself in two, so a type identifies an item only within its group.
        for (const Item& item : g.items)
            child(out, ls, rs, item.text, item.type);
    }
}

// --- acoustic ---------------------------------------------------------------------------------------------------------

int CSummaryDocAc::GetFuncType(int valueKind) const
{
    // -1 comes back both for a kind outside the table and for the difference kind, so it cannot be
    // used to tell the two apart.
    const ValueKind* k = KindAt(kAcKinds, valueKind);
    return k ? k->type : -1;
}

QString CSummaryDocAc::GetValueKindName() const
{
    const ValueKind* k = KindAt(kAcKinds, GetValueKind());
    return k ? QString::fromLatin1(k->name) : QString();
}

QString CSummaryDocAc::GetValueKindLabel() const
{
    const ValueKind* k = KindAt(kAcKinds, GetValueKind());
    // Outside the table the SYSTEM ETL label stands in, so a copied text still has its heading
    // line.
    return QString::fromLatin1(k ? k->label : kDefaultLabel);
}

bool CSummaryDocAc::IsRowShown(const QString& systemName) const
{
    // One column whose model passes the test is enough to keep the row. Without columns no row is
    // shown, which is one reason why BuildColumns() comes first.
    for (int model : GetColumnModels()) {
        if (IsModelSystemOnTarget(systemName, model))
            return true;
    }
    return false;
}

bool CSummaryDocAc::ShowErrorBars() const
{
    const CHarloProject* project = GetProject();
    // Kind 0 is the SYSTEM ETL; for the other kinds the project's option has no effect.
    return project && project->GetShowErrorBars() != 0 && GetValueKind() == 0;
}

namespace {

// The calculation class is the template parameter, as the loop is the same for both kinds. It
// covers the enabled SYSTEMs before any row filter, in the model of each column, and skips a model
// that lacks the SYSTEM. The result is the number of enabled SYSTEMs, not of functions made.
template <class Item>
int RefreshRatios(const CSummaryDoc& doc, int kind)
{
    const CHarloProject* project = doc.GetProject();
    const CHarloSystemGroup* group = project ? project->GetSystemGroup(kind, 1) : nullptr;
    if (!group)
        return 0;
    const int enabled = group->GetEnabledSystemCount();
    for (int i = 0; i < enabled; ++i) {
        const QString name = group->GetEnabledSystem(i)->GetName();
        for (int model : doc.GetColumnModels()) {
            CHarloSystem* system = FindModelSystem(model, name, false, kind);
            if (!system)
                continue;
            Item item(project->GetModel(model), system);
            // One ratio goes with the calculated ER and one with the measured ER;
            // MakeAveragedSystem() later takes the mean of both types.
            item.MakeRatioFunc(true, EtlType::Er, EtlType::P2Ratio);
            item.MakeRatioFunc(true, EtlType::ExpEr, EtlType::ExpP2Ratio);
        }
    }
    return enabled;
}

} // namespace

int CSummaryDocAc::UpdateRatioFuncs()
{
    return RefreshRatios<CEtlCalcSystemAc>(*this, kHarloKindAcoustic);
}

// The sort value is the sum of the three component averages, not the average of the plain ETL
// function itself: 6, 4 and 20 give 30. Without a plain ETL all of them stay 0 and the cell is
// blank.
void CSummaryDocAc::FillCellComponents(CHarloSystem* system, int row, int column, int start, int end)
{
    double a[3] = {0.0, 0.0, 0.0};
    if (CZoFunc* plain = system->GetSystemEtl(false)) {
        const int types[3] = {EtlType::AbsorptionTarget, EtlType::AbsorptionSource, EtlType::Insulation};
        for (int k = 0; k < 3; ++k)
            a[k] = BandAverage(ChildOfType(plain, types[k]), start, end);
    }
    const double etl = a[0] + a[2] + a[1];
    // Listed in the order of kinds 0 to 3 and indexed by the value kind, so this method must not
    // run for a higher one. FillColumn() asks IsComponentKind() before it calls.
    const double shown[4] = {etl, a[0], a[1], a[2]};
    SetCell(row, column, etl, shown[GetValueKind()]);
}

// Relies on FillRowBands() having set the column to no data: the early returns and the skipped
// bands write nothing and so leave gaps.
void CSummaryDocAc::FillBandsComponents(CHarloSystem* system, const CHarloModelData& model, int column)
{
    CZoVecFunc* bands = GetRowBands();
    CZoFunc* plain = system->GetSystemEtl(false);
    if (!plain) {
        bands->SetID(-1);
        return;
    }
    std::vector<int> types;
    switch (GetValueKind()) {
    case 0: types = {EtlType::AbsorptionTarget, EtlType::AbsorptionSource, EtlType::Insulation}; break;
    case 1: types = {EtlType::AbsorptionTarget}; break;
    case 2: types = {EtlType::AbsorptionSource}; break;
    default: types = {EtlType::Insulation}; break;
    }
    std::vector<const CZoFunc*> parts;
    for (int t : types) {
        if (const CZoFunc* f = ChildOfType(plain, t))
            parts.push_back(f);
    }
    // A cleared ETL keeps its function but no component: no value, not a sum of nothing.
    if (parts.empty()) {
        bands->SetID(-1);
        return;
    }
    // Each project band takes the model band nearest to its frequency.
    for (int i = 0; i < bands->GetDataCount(); ++i) {
        const int b = model.GetNearestFreqIndex(bands->DataIndex(i));
        if (b < 0)
            continue;
        // A component that is absent altogether adds nothing, but one that exists without data in
        // this band makes the sum missing: 6 and 4 beside such a gap give no data, not 10.
        double sum = 0.0;
        bool noData = false;
        for (const CZoFunc* f : parts) {
            const double v = ValueAt(f, b);
            if (!HasData(v))
                noData = true;
            else
                sum += v;
        }
        bands->DataValue(i, column) = noData ? kNoData : sum;
    }
    // The sum of the components is labelled with the ETL type, a single component with its own.
    bands->SetID(GetValueKind() == 0 ? EtlType::Etl : types.front());
}

// --- structural -------------------------------------------------------------------------------------------------------

int CSummaryDocSt::GetFuncType(int valueKind) const
{
    const ValueKind* k = KindAt(kStKinds, valueKind);
    return k ? k->type : -1;
}

QString CSummaryDocSt::GetValueKindName() const
{
    const ValueKind* k = KindAt(kStKinds, GetValueKind());
    return k ? QString::fromLatin1(k->name) : QString();
}

QString CSummaryDocSt::GetValueKindLabel() const
{
    const ValueKind* k = KindAt(kStKinds, GetValueKind());
    return QString::fromLatin1(k ? k->label : kDefaultLabel);
}

int CSummaryDocSt::UpdateRatioFuncs()
{
    return RefreshRatios<CEtlCalcSystemSt>(*this, kHarloKindStructural);
}

// The sort value is averaged from the stored plain ETL here and not summed from components as in
// the acoustic class, so the shown component has no influence on the row order.
void CSummaryDocSt::FillCellComponents(CHarloSystem* system, int row, int column, int start, int end)
{
    CZoFunc* plain = system->GetSystemEtl(false);
    if (!plain) {
        SetCell(row, column, 0.0, 0.0);
        return;
    }
    const double etl = BandAverage(plain, start, end);
    const double value = BandAverage(ChildOfType(plain, GetFuncType(GetValueKind())), start, end);
    SetCell(row, column, etl, value);
}

// Band i takes the function's band i, without the nearest-frequency search of the acoustic class,
// and bands past the function's end get no data.
void CSummaryDocSt::FillBandsComponents(CHarloSystem* system, const CHarloModelData&, int column)
{
    CZoVecFunc* bands = GetRowBands();
    const int type = GetFuncType(GetValueKind());
    const CZoFunc* f = ChildOfType(system->GetSystemEtl(false), type);
    if (!f) {
        bands->SetID(-1);
        return;
    }
    for (int i = 0; i < bands->GetDataCount(); ++i)
        bands->DataValue(i, column) = ValueAt(f, i);
    bands->SetID(type);
}
