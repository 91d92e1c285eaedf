/*
 * Fills a table that sets the models of one SYSTEM side by side, and opens graphs from the cells
 * clicked. Build lays the grid out once; Refill and Click only fill it again. This base class
 * writes the header and the rows of input powers, and gives derived sheets the means, row fillers
 * and graph requests for their own rows. Cells carry the functions behind their values, so a click
 * can go from a cell to its curves. Graphs, questions and text measuring run through function
 * members, and a step whose function is not set is left out.
 */
#include "presentation/CHarloSheet.h"

#include "presentation/CHarloSheetAc.h"
#include "presentation/CHarloSheetDoc.h"
#include "presentation/CHarloSheetSt.h"
#include "presentation/ShownEtlFunc.h"

#include "automation/CProjectManager.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CRevoProject.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "etl/CEtlCalc.h"
#include "etl/EtlFuncTypes.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CNumberText.h"
#include "gfx/COctaveManager.h"
#include "shell/CHarloApp.h"

#include <algorithm>
#include <cmath>

namespace {

/// The name list of input powers (the models' names of the same input at the same position).
constexpr int kInputPowerList = 1;
// The model whose input powers name the rows; the inputs of the other models are found by mapping
// its names.
constexpr int kDefaultModel = 1;

} // namespace

CHarloSheet::CHarloSheet(CHarloSheetDoc& doc) : m_doc(doc)
{
    // The application is looked up when a graph is asked for, so a sheet can be made and filled
    // where none is running; the request is then dropped.
    showGraph = [](const CSheetGraphRequest& r) {
        if (CHarloApp* app = CHarloApp::Current()) {
            std::vector<CMElement*> elements(r.funcs.begin(), r.funcs.end());
            app->OpenEtlGraph(r.models, elements, r.names, r.title, r.subtitle, r.systemName, r.kind);
        }
    };
    showPowerContributions = [](const CZoArray<int>& models, const std::vector<CMElement*>& cases,
                                const QString& title, const QString& subtitle) {
        if (CHarloApp* app = CHarloApp::Current())
            app->OpenPowerContributions(models, cases, title, subtitle);
    };
}

CHarloSheet::~CHarloSheet() = default;

std::unique_ptr<CHarloSheet> CHarloSheet::Create(CHarloSheetDoc& doc)
{
    if (doc.IsStructural())
        return std::make_unique<CHarloSheetSt>(doc);
    return std::make_unique<CHarloSheetAc>(doc);
}

void CHarloSheet::Build()
{
    // Column 1 holds the labels and the models start at column 2, so three models end at column 4.
    // Both numbers must be set before InitGrid, which sizes and colours the header by them.
    m_n = m_doc.GetModelCount();
    m_lastModelColumn0 = m_n + 1;
    InitGrid();
    m_bBuilt = true;
    FillGrid();
    FitRowHeights();
}

void CHarloSheet::Refill()
{
    if (!m_bBuilt) {
        Build();
        return;
    }
    FillGrid();
    FitRowHeights();
}

void CHarloSheet::Click(int row, int column)
{
    if (!m_bBuilt)
        return;
    // The cells hold plain pointers to functions, which a calculation may have replaced since the
    // last fill. Filling first makes the click read functions the project has now.
    FillGrid();
    FitRowHeights();
    OnCellClicked(row, column);
}

void CHarloSheet::FitRowHeights()
{
    // With no way to measure text, as in a sheet without a window, the rows keep the heights they
    // have.
    if (!measureText)
        return;
    // Row heads are shown whole, wrapped in their cells, as Copy Table gives them.
    for (int r = kFirstBodyRow; r <= m_grid.GetRowCount(); ++r) {
        int height = CSheetGrid::kDefaultHeight;
        for (int c = 1; c <= m_grid.GetColCount(); ++c) {
            const CSheetCell& cell = m_grid.At(r, c);
            // Only visible label cells decide the height; values, cells covered by a joined
            // neighbour and columns of no width are passed over.
            if (cell.value || cell.covered || cell.text.isEmpty() || m_grid.GetColumnWidth(c) <= 0)
                continue;
            // A joined label wraps at the width of all its columns: one over columns of 130 and
            // 100 has 230 less the margin. The width handed to the measuring function is kept at 1
            // or more.
            int width = m_grid.GetColumnWidth(c);
            for (int k = c + 1; k <= cell.coverTo; ++k)
                width += m_grid.GetColumnWidth(k);
            height = std::max(height, measureText(cell.text, std::max(width - kTextMarginX, 1)) + kTextMarginY);
        }
        m_grid.SetRowHeight(r, height);
    }
}

QString CHarloSheet::CopyText(int& rows, int& columns) const
{
    rows = m_grid.GetRowCount();
    columns = m_grid.GetColCount();
    return m_grid.CopyText();
}

bool CHarloSheet::IsLevelReached(int level) const
{
    // One model that has reached the level is enough. A model without the SYSTEM stands in the
    // list with -1 and so reaches no level from 0 up.
    return std::any_of(m_levels.begin(), m_levels.end(), [level](int l) { return l >= level; });
}

CHarloProject* CHarloSheet::GetProject() const
{
    return m_doc.GetProject();
}

CHarloSystem* CHarloSheet::GetSystem(int i) const
{
    return m_doc.GetSystem(i);
}

CHarloModelData* CHarloSheet::GetModel(int i) const
{
    return m_doc.GetModel(i);
}

CZoFunc* CHarloSheet::EtlChild(int i, bool flanking, int type) const
{
    const CHarloSystem* system = GetSystem(i);
    return ShownEtlFunc(system ? system->GetSystemEtl(flanking) : nullptr, type, GetModel(i));
}

QString CHarloSheet::GetModelName(int i) const
{
    const CHarloModelData* model = GetModel(i);
    return model ? model->GetName() : QString();
}

int CHarloSheet::GetSheetKind() const
{
    // This number picks one of the frequency ranges that projects and models keep. The band text
    // and the means both use it, so a structural sheet never mixes in the range of the other kind.
    return m_doc.IsStructural() ? 1 : 2;
}

// ---------------------------------------------------------------- grid set-up and fill

void CHarloSheet::InitGrid()
{
    m_levels.RemoveAll();
    // A missing SYSTEM is entered as -1 rather than skipped, so the levels stay parallel to the
    // model columns.
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        m_levels.Add(system ? system->GetCalculatedLevel() : -1);
    }
    m_grid.Reset(5, m_colCount);
    // Column 0, and row 0 below, get no size: the cells shown are counted from 1.
    m_grid.SetColumnWidth(0, 0);
    m_grid.SetColumnWidth(1, 130);
    for (int c = 2; c <= m_colCount; ++c)
        m_grid.SetColumnWidth(c, 100);
    m_grid.SetRowHeight(0, 0);
    for (int r = 1; r <= 4; ++r)
        m_grid.SetRowHeight(r, 20);
    m_grid.SetRowHeight(5, 30);
    // These two lines must come after the loop, which has just set rows 2 and 3 to 20.
    m_grid.SetRowHeight(2, 15);
    m_grid.SetRowHeight(3, 15);
    SetLabelCell(1, 1, QStringLiteral("L0"));
    SetLabelCell(2, 1, QStringLiteral("Target SPL"));
    SetLabelCell(3, 1, QStringLiteral("[dB]"));
    SetLabelCell(5, 1, QStringLiteral("Input Power"));
    m_grid.SetBottomBorder(1, 1, m_colCount);
    m_grid.SetBackground(1, 1, 3, m_lastModelColumn0, kL0Colour);
    m_grid.SetBottomBorder(5, 0, m_colCount);
    // Rows 1 to 4 each become one wide cell over the labels and models. Row 5 stays divided,
    // because it carries a model name in each column.
    for (int r = 1; r <= 4; ++r)
        m_grid.Cover(r, 1, m_lastModelColumn0);
}

void CHarloSheet::FillGrid()
{
    // Cutting the grid back to the header drops the rows of the last fill, so an input power that
    // is gone leaves no row behind. EnsureRows below then provides the first body row even when
    // there are no input powers.
    m_grid.SetRowCount(5);
    SetBandHeader();
    SetModelNameHeaders();
    EnsureRows(kFirstBodyRow);
    FillInputPowerRows();
    ColorRows();
}

void CHarloSheet::SetBandHeader()
{
    const CHarloProject* project = GetProject();
    const COctaveManager* bands = project ? project->GetFreqBands() : nullptr;
    m_bandText.clear();
    if (bands && bands->GetFreqCount() > 0) {
        // The stored range may run past the bands (its default end is 999): the text names the
        // bands the means are taken over.
        const int last = bands->GetFreqCount() - 1;
        // With 18 bands, a stored range of 0 to 999 becomes 0 to 17; without the limits the
        // frequencies below would be asked for bands that do not exist.
        const int a = std::clamp(project->GetFreqRangeStart(GetSheetKind()), 0, last);
        const int b = std::clamp(project->GetFreqRangeEnd(GetSheetKind()), 0, last);
        // A range of one band is written once, as in "500Hz", a wider one as "100-5000Hz".
        // Fractions are cut off, so a band at 31.5 reads 31.
        m_bandText = a == b ? QString::asprintf("%dHz", int(bands->GetFreq(a)))
                            : QString::asprintf("%d-%dHz", int(bands->GetFreq(a)), int(bands->GetFreq(b)));
    }
    SetLabelCell(4, 1, m_bandText);
    m_grid.SetBackground(4, 1, 4, m_lastModelColumn0, kL0Colour);
}

void CHarloSheet::SetModelNameHeaders()
{
    for (int i = 0; i < m_n; ++i)
        SetLabelCell(5, i + 2, GetModelName(i));
}

void CHarloSheet::ColorRows()
{
    m_grid.SetBackground(kFirstBodyRow, 1, m_grid.GetRowCount(), 1, kLabelColour);
}

int CHarloSheet::InputPowerCount() const
{
    // The default model alone decides how many input rows there are, whichever models the sheet
    // shows. Without a project, that model or its link the count is 0 and no input rows are
    // written.
    const CHarloProject* project = GetProject();
    const CHarloModelData* model = project ? project->GetModel(kDefaultModel) : nullptr;
    const CRevoProject* link = model ? model->GetLink() : nullptr;
    return link ? link->GetInputPowerFileCount() : 0;
}

QString CHarloSheet::InputPowerName(int k) const
{
    const CHarloProject* project = GetProject();
    const CHarloModelData* model = project ? project->GetModel(kDefaultModel) : nullptr;
    const CRevoProject* link = model ? model->GetLink() : nullptr;
    return link && k >= 0 && k < link->GetInputPowerFileCount() ? link->GetInputPowerName(k) : QString();
}

int CHarloSheet::ModelInputIndex(int k, int i) const
{
    // Goes from a row to an input of the model in column i by name: the default model's name for
    // row k is mapped to the name that model uses, and this is looked up in its link. The position
    // of the same input can therefore differ between models. A failed mapping gives -1.
    const CHarloProject* project = GetProject();
    const CHarloModelData* model = GetModel(i);
    const CRevoProject* link = model ? model->GetLink() : nullptr;
    QString name;
    if (!project || !link || !project->MapName(name, m_doc.GetModelIndex(i), kInputPowerList, InputPowerName(k)))
        return -1;
    return link->FindInputPower(name);
}

void CHarloSheet::FillInputPowerRows()
{
    const int count = InputPowerCount();
    for (int k = 0; k < count; ++k) {
        const int row = kFirstBodyRow + k;
        for (int i = 0; i < m_n; ++i) {
            const CHarloModelData* model = GetModel(i);
            CZoFunc* spl = model ? model->GetSplFunc(ModelInputIndex(k, i)) : nullptr;
            // The cell is written for a model without the function too, so that its column shows
            // an empty, disabled value instead of a gap in the row.
            SetValueCell(row, i + 2, FindModelBandMean(spl, i), spl);
        }
        SetLabelCell(row, 1, InputPowerName(k));
    }
}

// ---------------------------------------------------------------- cells

void CHarloSheet::EnsureRows(int row)
{
    m_grid.EnsureRows(row);
}

double CHarloSheet::FindModelBandMean(const CZoFunc* func, int i) const
{
    // The mean runs over the range stored in the model of this column, so the index must be that
    // of the column the value is written to. A missing function or model gives no data, which the
    // value cells show as empty.
    const CHarloModelData* model = GetModel(i);
    if (!func || !model)
        return CGfxCalc::kNoData;
    return CProjectManager::FindBandAverage(func, model->GetFreqRangeStart(GetSheetKind()),
                                            model->GetFreqRangeEnd(GetSheetKind()));
}

void CHarloSheet::SetLabelCell(int row, int column, const QString& text)
{
    // Rows are added on demand, so callers may write to a row below the present end. Each field a
    // value cell uses is reset, so no function pointer stays behind in a cell that becomes a
    // label.
    EnsureRows(row);
    CSheetCell& cell = m_grid.At(row, column);
    cell.text = text;
    cell.value = false;
    cell.enabled = false;
    cell.func = nullptr;
}

void CHarloSheet::SetValueCell(int row, int column, double value, CZoFunc* func)
{
    EnsureRows(row);
    CSheetCell& cell = m_grid.At(row, column);
    // A calculated 0 dB is a value like any other, as the workbooks write it; only no data is
    // left empty.
    cell.text = CNumberText::BandValue(value, 1);
    cell.value = true;
    // A value without a function is shown but cannot be clicked. The pointer is kept beside it
    // because ShowRowGraph collects its curves from the cells.
    cell.enabled = func != nullptr;
    cell.func = func;
}

void CHarloSheet::SetFineValueCell(int row, int column, double value, CZoFunc* func)
{
    EnsureRows(row);
    CSheetCell& cell = m_grid.At(row, column);
    // Differs from SetValueCell only in the 3 handed to BandValue, for values that need a finer
    // text.
    cell.text = CNumberText::BandValue(value, 3);
    cell.value = true;
    cell.enabled = func != nullptr;
    cell.func = func;
}

void CHarloSheet::SetRowLabel(int row, int labelColumn, int firstValueColumn, const QString& number,
                              const QString& sub, const QString& text)
{
    // Number "2", sub "1" and text "Door" give "2-1) Door"; without the sub it is "2) Door". A sub
    // without a number is left out.
    QString label = text;
    if (!number.isEmpty() && !sub.isEmpty())
        label = QStringLiteral("%1-%2) %3").arg(number, sub, text);
    else if (!number.isEmpty())
        label = QStringLiteral("%1) %2").arg(number, text);
    SetLabelCell(row, labelColumn, label);
    // The label is joined over the free columns up to the first value: with the label in column 1
    // and values from column 4, it covers 1 to 3. When the value column follows directly there is
    // nothing to join.
    if (labelColumn < firstValueColumn - 1)
        m_grid.Cover(row, labelColumn, firstValueColumn - 1);
}

void CHarloSheet::FillPartsEtlRow(int row, int labelColumn, int firstValueColumn, const QString& text, int type)
{
    SetRowLabel(row, labelColumn, firstValueColumn, QString(), QString(), text);
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        CZoFunc* func = system ? system->GetPartsEtl(0) : nullptr;
        // Type -1 stands for the parts ETL as a whole; another type picks the function of that
        // type from it.
        if (func && type != -1)
            func = FindFuncOfType(type, func);
        SetValueCell(row, firstValueColumn + i, FindModelBandMean(func, i), func);
    }
}

void CHarloSheet::FillFunctionPairRow(int row, int labelColumn, int firstValueColumn, const QString& number,
                                      const QString& sub, const QString& text, CZoFunc* f0, CZoFunc* f1)
{
    // Leaves before the label is written, so a pair without functions makes no row of its own.
    if (!f0 && !f1)
        return;
    SetRowLabel(row, labelColumn, firstValueColumn, number, sub, text);
    CZoFunc* funcs[2] = {f0, f1};
    // A pair belongs to the first two model columns. Where only one function exists, the other
    // cell is left as it is, and no empty value is written into it.
    for (int i = 0; i < 2 && i < m_n; ++i) {
        if (funcs[i])
            SetValueCell(row, firstValueColumn + i, FindModelBandMean(funcs[i], i), funcs[i]);
    }
}

CZoFunc* CHarloSheet::MakeResidualFunc(const QString& name, int i, CZoFunc* func) const
{
    CHarloModelData* model = GetModel(i);
    if (!func || !model)
        return nullptr;
    return CEtlCalc::MakeResidualFunc(name, func, model, model->GetOctaveManager());
}

QStringList CHarloSheet::GetChildFuncNames(const CMElement* element)
{
    QStringList names;
    if (!element)
        return names;
    for (CMElement* child : element->GetChildren())
        names << (DynamicDowncast<CZoFunc>(child) ? child->GetName() : QString());
    return names;
}

CZoFunc* CHarloSheet::ChildFunc(const CMElement* element, int index)
{
    // An index outside the children means that this model lacks the part, and gives null like a
    // child that is no function.
    if (!element || index < 0 || index >= element->GetChildCount())
        return nullptr;
    return DynamicDowncast<CZoFunc>(element->GetChild(index));
}

CZoFunc* CHarloSheet::FuncChild(const CMElement* parent, int type)
{
    if (!parent)
        return nullptr;
    for (CMElement* child : parent->GetChildren())
        if (child->GetID() == type)
            if (auto* f = DynamicDowncast<CZoFunc>(child))
                return f;
    return nullptr;
}

CZoFunc* CHarloSheet::LevelRowFunc(CZoFunc* top, const LevelRow& r)
{
    // The entry's two types lead down from the parts ETL: parent 0 is the parts ETL itself, parent
    // 5 with child 0 its child of type 5, parent 5 with child 7 the child of type 7 below that
    // one. A missing step gives null.
    if (!top || r.parent == 0)
        return top;
    CZoFunc* item = FuncChild(top, r.parent);
    return r.child == 0 ? item : FuncChild(item, r.child);
}

const CHarloSheet::LevelRow* CHarloSheet::FindLevelRow(std::span<const LevelRow> rows, int row)
{
    for (const LevelRow& r : rows)
        if (r.row == row)
            return &r;
    return nullptr;
}

void CHarloSheet::FillL3Rows(std::span<const LevelRow> rows, int labelColumn, int firstValue,
                             std::initializer_list<int> borders)
{
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        // A model without a parts ETL is passed over, which leaves its column without value cells.
        CZoFunc* parts = system ? system->GetPartsEtl(0) : nullptr;
        if (!parts)
            continue;
        for (const LevelRow& r : rows) {
            CZoFunc* f = LevelRowFunc(parts, r);
            // The first body row shows the mean of the whole parts ETL and gets no function, so
            // its cells are disabled. A main row (child 0) gets a cell even without a function; a
            // row below it gets one only where the function exists.
            if (r.row == kFirstBodyRow)
                SetValueCell(r.row, firstValue + i, FindModelBandMean(parts, i), nullptr);
            else if (r.child == 0 || f)
                SetValueCell(r.row, firstValue + i, FindModelBandMean(f, i), f);
        }
    }
    // The last entry is taken as the lowest row, so a table has to list its rows from top to
    // bottom.
    if (!rows.empty())
        EnsureRows(rows.back().row);
    for (const LevelRow& r : rows) {
        // A main row's label covers both label columns, while a row below it starts in the second
        // one and so appears indented.
        if (r.child == 0) {
            SetLabelCell(r.row, labelColumn, QLatin1String(r.label));
            m_grid.Cover(r.row, labelColumn, labelColumn + 1);
        } else {
            SetLabelCell(r.row, labelColumn + 1, QLatin1String(r.label));
        }
    }
    for (int r : borders)
        m_grid.SetBottomBorder(r, labelColumn, firstValue + m_n - 1);
}

void CHarloSheet::ShowL3RowGraph(std::span<const LevelRow> rows, int row)
{
    const LevelRow* r = FindLevelRow(rows, row);
    if (!r)
        return;
    std::vector<CZoFunc*> funcs;
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        // The functions are read from the SYSTEMs and not from the cells, since the cells of the
        // first body row hold none. A null is kept for a model without the function, so the curves
        // stay parallel to the models.
        funcs.push_back(LevelRowFunc(system ? system->GetPartsEtl(0) : nullptr, *r));
    }
    OpenGraph(funcs, {}, QStringLiteral("L3 ETL [dB] - %1").arg(m_doc.GetSystemName()),
              r->row == kFirstBodyRow ? QString() : QLatin1String(r->label));
}

void CHarloSheet::FillPartRows(int& row, CZoFunc* const g[2], const QString& residualLabel,
                               const QString& residualName, int labelColumn, int firstValueColumn)
{
    QStringList names[2];
    // An index of -1 marks the place of a second model that the sheet does not have.
    int models[2] = {-1, -1};
    for (int j = 0; j < 2 && j < m_n; ++j) {
        names[j] = GetChildFuncNames(g[j]);
        models[j] = m_doc.GetModelIndex(j);
    }
    std::vector<CSheetOutputPart> parts;
    // Matches the child functions of both models by their names, so that a part present in both
    // comes out as one row. Each part carries its index in either model.
    AddSheetOutputParts(parts, GetProject(), models, names, 2);
    // The row is raised before each line is written: it comes in as the last row in use, and goes
    // back to the caller as the last row taken.
    for (const CSheetOutputPart& part : parts)
        FillFunctionPairRow(++row, labelColumn, firstValueColumn, QString(), QString(), OutputPartLabel(part),
                            ChildFunc(g[0], part.index[0]), ChildFunc(g[1], part.index[1]));
    CZoFunc* r[2] = {nullptr, nullptr};
    for (int j = 0; j < 2; ++j) {
        // The given name comes first; only when no function bears it does the residual type
        // decide.
        r[j] = FindFuncByName(residualName, g[j]);
        if (!r[j])
            r[j] = FuncChild(g[j], EtlType::Residual);
    }
    if (r[0] || r[1])
        FillFunctionPairRow(++row, labelColumn, firstValueColumn, QString(), QString(), residualLabel, r[0], r[1]);
}

void CHarloSheet::JoinTitleColumns(int first, int last)
{
    for (int r = kFirstBodyRow; r <= m_grid.GetRowCount(); ++r)
        for (int c = first; c <= last; ++c) {
            // Removes the inner lines only. For columns 1 to 3, column 1 loses its right line,
            // column 2 both and column 3 its left one, so the outer frame stays.
            m_grid.At(r, c).noRightLine = c < last;
            m_grid.At(r, c).noLeftLine = c > first;
        }
}

// ---------------------------------------------------------------- graphs

void CHarloSheet::OpenGraph(const std::vector<CZoFunc*>& funcs, const QStringList& names, const QString& title,
                            const QString& subtitle, bool evenWhenEmpty)
{
    // Nulls may stand among the functions, as they keep the list parallel to the models. With
    // nothing but nulls, or with no models, a graph opens only when the caller asks for it even
    // so.
    if (!evenWhenEmpty && std::all_of(funcs.begin(), funcs.end(), [](const CZoFunc* f) { return !f; }))
        return;
    if (!showGraph)
        return;
    CSheetGraphRequest request;
    request.models = m_doc.GetModels();
    request.funcs = funcs;
    request.names = names;
    request.title = title;
    request.subtitle = subtitle;
    request.systemName = m_doc.GetSystemName();
    request.kind = m_doc.GetKind();
    showGraph(request);
}

static QString FlankingSubtitle(bool flanking)
{
    return flanking ? QStringLiteral("(with flanking)") : QStringLiteral("(without flanking)");
}

void CHarloSheet::ShowL1EtlGraph(bool flanking)
{
    std::vector<CZoFunc*> funcs;
    for (int i = 0; i < m_n; ++i) {
        const CHarloSystem* system = GetSystem(i);
        funcs.push_back(system ? system->GetSystemEtl(flanking) : nullptr);
    }
    // The last argument opens this graph even when no model has an ETL yet, unlike the graphs of
    // single items below.
    OpenGraph(funcs, {}, QStringLiteral("L1 ETL [dB] - %1").arg(m_doc.GetSystemName()), FlankingSubtitle(flanking),
              true);
}

void CHarloSheet::ShowL1ChildGraph(bool flanking, int type, const QString& item)
{
    ShowModelsGraph(flanking, type, QStringLiteral("L1 %1 [dB] - %2").arg(item, m_doc.GetSystemName()));
}

void CHarloSheet::ShowModelsGraph(bool flanking, int type, const QString& title)
{
    std::vector<CZoFunc*> funcs;
    for (int i = 0; i < m_n; ++i)
        funcs.push_back(EtlChild(i, flanking, type));
    OpenGraph(funcs, {}, title, FlankingSubtitle(flanking));
}

void CHarloSheet::ShowExpGraph(bool flanking, int slot, int calcType, int expType, const QString& item)
{
    const QString title = QStringLiteral("L1 %1 [dB] - %2").arg(item, m_doc.GetSystemName());
    // Measured against calculated is offered for one or two models only; from three on, the
    // measured curves of all models open without a question.
    if (m_n >= 3) {
        ShowModelsGraph(flanking, expType, title);
        return;
    }
    // With no function to ask, the answer is -1, and like each answer other than 0 and 1 it opens
    // nothing.
    const int choice = askChoice ? askChoice(kExpDisplayDialog) : -1;
    if (choice == 0) {
        ShowModelsGraph(flanking, expType, title);
    } else if (choice == 1) {
        CZoFunc* exp = EtlChild(slot, flanking, expType);
        CZoFunc* calc = EtlChild(slot, flanking, calcType);
        if (!exp && !calc)
            return;
        CSheetGraphRequest request;
        const int model = m_doc.GetModelIndex(slot);
        // Both curves belong to the same model, so it is entered twice to keep the models parallel
        // to the functions and names. OpenGraph would not do here, as it enters all models of the
        // sheet.
        request.models.Add(model);
        request.models.Add(model);
        request.funcs = {exp, calc};
        request.names = {QStringLiteral("Exp."), GetModelName(slot)};
        request.title = title;
        request.subtitle = FlankingSubtitle(flanking);
        request.systemName = m_doc.GetSystemName();
        request.kind = m_doc.GetKind();
        if (showGraph)
            showGraph(request);
    }
}

void CHarloSheet::ShowCoherenceGraph()
{
    std::vector<CZoFunc*> funcs;
    // Coherence is read from the ETL with flanking only, and its title goes without [dB] because
    // it is no level.
    for (int i = 0; i < m_n; ++i)
        funcs.push_back(EtlChild(i, true, EtlType::ExpCoherence));
    OpenGraph(funcs, {}, QStringLiteral("L1 %1 - %2").arg(QStringLiteral("Exp. Coherence"), m_doc.GetSystemName()),
              FlankingSubtitle(true));
}

void CHarloSheet::ShowRowGraph(int row, int firstLabelColumn, int firstValueColumn, const QString& title,
                               const QString& subtitle)
{
    std::vector<CZoFunc*> funcs;
    for (int i = 0; i < m_n; ++i)
        funcs.push_back(m_grid.At(row, firstValueColumn + i).func);
    QString sub = subtitle;
    // Without a given subtitle, the first label with text from the left is taken: if column 1 is
    // empty and column 2 reads "Door", it is "Door".
    for (int c = firstLabelColumn; sub.isEmpty() && c < firstValueColumn; ++c)
        sub = m_grid.At(row, c).text;
    OpenGraph(funcs, {}, title, sub);
}

void CHarloSheet::ShowInputPowerGraph(int k)
{
    // Rows below the last input power also arrive here, as OnCellClicked checks only where the
    // body begins.
    if (k < 0 || k >= InputPowerCount())
        return;
    const QString name = InputPowerName(k);
    const int choice = askChoice ? askChoice(kL0DisplayDialog) : -1;
    // Answer 0 compares the target SPL of the models, answer 1 shows what contributes to the
    // input; with another answer nothing opens.
    if (choice == 0) {
        std::vector<CZoFunc*> funcs;
        for (int i = 0; i < m_n; ++i) {
            const CHarloModelData* model = GetModel(i);
            funcs.push_back(model ? model->GetSplFunc(ModelInputIndex(k, i)) : nullptr);
        }
        OpenGraph(funcs, {}, QStringLiteral("L0 Target SPL [dB]"), name, true);
    } else if (choice == 1) {
        std::vector<CMElement*> cases;
        for (int i = 0; i < m_n; ++i) {
            const CHarloModelData* model = GetModel(i);
            cases.push_back(model ? model->GetCaseData(ModelInputIndex(k, i), 1) : nullptr);
        }
        // When no model has a case for this input, the user gets a message in place of an empty
        // window. One case is enough to go on, and the others are passed as null.
        if (m_n == 0 || std::all_of(cases.begin(), cases.end(), [](const CMElement* c) { return !c; })) {
            HarloUser().ShowMessage(kNoPowerContribution);
            return;
        }
        if (showPowerContributions)
            showPowerContributions(m_doc.GetModels(), cases, QStringLiteral("Input Contribution"), name);
    }
}

void CHarloSheet::OnCellClicked(int row, int column)
{
    // Only the model columns count: with two models these are 2 and 3, and a click on the label in
    // column 1 does nothing. The first body row stands for input 0.
    if (column >= 2 && column <= m_lastModelColumn0 && row >= kFirstBodyRow)
        ShowInputPowerGraph(row - kFirstBodyRow);
}
