/*
 * Holds one category of names as rows of cells and moves it between that form and the project's
 * name lists. SelectCategory saves the category being left, then fills m_rows from the lists of
 * the new one; typing, cut, paste and PasteText change m_rows alone until SaveTable writes it
 * back. Column 0 carries the list position plus one and is the only link from a row to its list
 * entry, since the parts category leaves positions out. Categories count from 0 and list kinds
 * from 1, hence m_nCategory + 1.
 */
#include "shell/CDlgBenchmarkMappingTable.h"

#include "shell/HarloDlgStringIds.h"

#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"

#include <algorithm>

namespace {

// GetCell returns this by reference for a position outside the table, so it has to outlive the
// call.
const CDlgBenchmarkMappingTable::Cell kEmpty;

constexpr int kPartsKind = 2;

} // namespace

CDlgBenchmarkMappingTable::CDlgBenchmarkMappingTable(CHarloProject* project)
    : m_pProject(project)
{
}

QStringList CDlgBenchmarkMappingTable::Categories()
{
    return {QStringLiteral("Input Powers"), QStringLiteral("Parts"), QStringLiteral("Leaks"),
            QStringLiteral("Target Cavities")};
}

int CDlgBenchmarkMappingTable::GetColumnCount() const
{
    return m_pProject ? m_pProject->GetModelCount() + 1 : 1;
}

QStringList CDlgBenchmarkMappingTable::Headers() const
{
    QStringList headers = {QStringLiteral("No."), QStringLiteral("Common Name"), QStringLiteral("Target Model Name")};
    for (int m = 2; m_pProject && m < m_pProject->GetModelCount(); ++m)
        headers << m_pProject->GetModel(m)->GetName();
    // With fewer than two models the three fixed titles outnumber the columns: one model gives 2
    // columns, so only "No." and "Common Name" stay.
    while (headers.size() > GetColumnCount())
        headers.removeLast();
    return headers;
}

// Models 0 and 1 are shown in swapped order, so that the common names of model 1 come first. From
// column 3 on the model is column - 1: column 3 shows model 2. Column 0 has no model and must not
// be passed.
int CDlgBenchmarkMappingTable::ModelOfColumn(int column) const
{
    if (column == 1)
        return 1;
    if (column == 2)
        return 0;
    return column - 1;
}

const CDlgBenchmarkMappingTable::Cell& CDlgBenchmarkMappingTable::GetCell(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_rows[size_t(row)].size()))
        return kEmpty;
    return m_rows[size_t(row)][size_t(column)];
}

bool CDlgBenchmarkMappingTable::SetCommonName(int row, const QString& text)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    m_rows[size_t(row)][1].text = text;
    return true;
}

void CDlgBenchmarkMappingTable::SelectCategory(int category)
{
    // The save has to come first: SaveTable takes its kind from m_nCategory and its names from
    // m_rows, and the next two lines replace both.
    SaveTable();
    m_nCategory = category;
    FillTable(category + 1);
}

void CDlgBenchmarkMappingTable::FillTable(int kind)
{
    m_rows.clear();
    if (!m_pProject || m_nCategory < 0)
        return;
    if (kind == kPartsKind) {
        FillPartTable();
        return;
    }
    const int columns = GetColumnCount();
    const CZoStringList* common = m_pProject->GetNameList(kind, 1);
    // Model 1 sets the number of rows. Entries of another model past that count are not shown, and
    // a shorter list leaves blank cells.
    const int count = common ? common->GetCount() : 0;
    for (int r = 0; r < count; ++r) {
        std::vector<Cell> row(static_cast<size_t>(columns));
        row[0].text = QString::number(r + 1);
        row[1].text = common->GetAt(r);
        for (int c = 2; c < columns; ++c) {
            const CZoStringList* list = m_pProject->GetNameList(kind, ModelOfColumn(c));
            if (list && r < list->GetCount())
                row[size_t(c)].text = list->GetAt(r);
        }
        m_rows.push_back(std::move(row));
    }
}

// Turns a display name (strText2) into the part name (strText1) that IsExcluded expects. List 0 is
// searched before list 2 and the first match wins. `part` is left untouched when the result is
// false.
bool CDlgBenchmarkMappingTable::FindPart(int model, const QString& display, QString* part) const
{
    const CHarloModelData* data = m_pProject->GetModel(model);
    if (!data)
        return false;
    for (int list : {0, 2}) {
        const TagEtlPartsList& records = data->GetEtlPartsList(list);
        for (int i = 0; i < records.GetSize(); ++i) {
            if (records.GetAt(i)->strText2 == display) {
                *part = records.GetAt(i)->strText1;
                return true;
            }
        }
    }
    return false;
}

bool CDlgBenchmarkMappingTable::IsExcluded(int model, const QString& part) const
{
    const CHarloModelData* data = m_pProject->GetModel(model);
    return data && data->GetCalcTextList().GetIndex(part) >= 0;
}

// The first pass picks the positions and fills columns 1 and 2; the second fills the other models'
// columns for the rows kept. Skipping position 2 of 3 gives rows numbered 1 and 3, and SaveColumn
// then leaves the skipped entry as it was.
void CDlgBenchmarkMappingTable::FillPartTable()
{
    const int columns = GetColumnCount();
    const int models = m_pProject->GetModelCount();
    const CZoStringList* common = m_pProject->GetNameList(kPartsKind, 1);
    const CZoStringList* target = m_pProject->GetNameList(kPartsKind, 0);
    for (int i = 0; common && i < common->GetCount(); ++i) {
        const QString name = common->GetAt(i);
        bool excluded = false;
        if (!name.isEmpty()) {
            QString part;
            if (!FindPart(1, name, &part))
                continue;
            excluded = IsExcluded(1, part);
            bool missing = false;
            // One model from 2 on without an entry here, without a part record for it, or with the
            // part excluded is enough to set `missing`. A part excluded in model 1 is therefore
            // shown, in grey, only if each of those models still uses it; with just models 0 and 1
            // the loop does not run and the part is shown.
            for (int m = 2; m < models && !missing; ++m) {
                const CZoStringList* list = m_pProject->GetNameList(kPartsKind, m);
                QString other;
                if (!list || i >= list->GetCount() || !FindPart(m, list->GetAt(i), &other) || IsExcluded(m, other))
                    missing = true;
            }
            if (excluded && missing)
                continue;
        }
        std::vector<Cell> row(static_cast<size_t>(columns));
        row[0].text = QString::number(i + 1);
        row[1] = {name, excluded};
        if (target && i < target->GetCount())
            row[2] = {target->GetAt(i), excluded};
        m_rows.push_back(std::move(row));
    }
    for (int c = 3; c < columns; ++c) {
        const int m = ModelOfColumn(c);
        const CZoStringList* list = m_pProject->GetNameList(kPartsKind, m);
        for (auto& row : m_rows) {
            // The list position comes from the row's number; the row index would be wrong once the
            // first pass has skipped a position.
            const int p = row[0].text.toInt() - 1;
            if (!list || p < 0 || p >= list->GetCount())
                continue;
            Cell& cell = row[size_t(c)];
            cell.text = list->GetAt(p);
            QString part;
            if (FindPart(m, cell.text, &part) && IsExcluded(m, part)) {
                if (row[1].text.isEmpty())
                    cell.text.clear();
                else
                    cell.grey = true;
            }
        }
    }
}

void CDlgBenchmarkMappingTable::SaveTable()
{
    if (!m_pProject || m_nCategory < 0)
        return;
    const int kind = m_nCategory + 1;
    for (int c = 1; c < GetColumnCount(); ++c)
        SaveColumn(c, ModelOfColumn(c), kind);
}

// Writes by the number in column 0, not by row index, so positions that are not shown stay
// untouched. A number past the list's end appends the text instead. The grey flag is not stored.
void CDlgBenchmarkMappingTable::SaveColumn(int column, int model, int kind)
{
    CZoStringList* list = m_pProject->GetNameList(kind, model);
    if (!list)
        return;
    for (const auto& row : m_rows) {
        const int p = row[0].text.toInt() - 1;
        if (p < 0)
            continue;
        const QString& text = row[size_t(column)].text;
        if (p < list->GetCount())
            list->SetAt(p, text);
        else
            list->Add(text);
    }
}

bool CDlgBenchmarkMappingTable::Cut(int column, const std::vector<int>& rows)
{
    // Common names are typed, not moved, so column 1 is refused. A second cut is refused while one
    // is pending, because m_cut holds a single block.
    if (column < 2 || column >= GetColumnCount() || IsCutPending() || rows.empty())
        return false;
    m_nCutColumn = column;
    m_cutRows.clear();
    m_cut.clear();
    for (int r : rows) {
        if (r < 0 || r >= int(m_rows.size()))
            continue;
        Cell& cell = m_rows[size_t(r)][size_t(column)];
        m_cutRows.push_back(r);
        m_cut.push_back(cell);
        cell = Cell();
    }
    return true;
}

int CDlgBenchmarkMappingTable::NewRowNumber() const
{
    // Past every shown number and every list's end, so that an added row never lands on a
    // position that another row or an unshown position holds.
    int number = 0;
    for (const auto& row : m_rows)
        number = std::max(number, row[0].text.toInt());
    const int kind = m_nCategory + 1;
    for (int m = 0; m_pProject && m < m_pProject->GetModelCount(); ++m) {
        if (const CZoStringList* list = m_pProject->GetNameList(kind, m))
            number = std::max(number, list->GetCount());
    }
    return number + 1;
}

bool CDlgBenchmarkMappingTable::Paste(int row)
{
    if (!IsCutPending() || m_cut.empty() || row < 0)
        return false;
    const size_t c = size_t(m_nCutColumn);
    std::vector<int> targets;
    for (size_t k = 0; k < m_cut.size(); ++k) {
        const int t = row + int(k);
        // Each new row is pushed before the next number is asked for, so two added rows get
        // different numbers.
        while (t >= int(m_rows.size())) {
            std::vector<Cell> added(static_cast<size_t>(GetColumnCount()));
            added[0].text = QString::number(NewRowNumber());
            m_rows.push_back(std::move(added));
        }
        targets.push_back(t);
    }
    // What stood where the block lands moves into the places the block left; where the two
    // ranges overlap, the shared places simply keep the block, so no name is lost.
    std::vector<int> freed;
    for (int r : m_cutRows) {
        if (std::find(targets.begin(), targets.end(), r) == targets.end())
            freed.push_back(r);
    }
    // Example: column [A, B, C, D], rows 0 and 1 cut, pasted at row 1. The targets are 1 and 2 and
    // row 0 is freed. Target 1 was itself cut and is passed over, target 2 gives C to row 0, then
    // A and B go in: [C, A, B, D]. The block must be written last, as this loop still reads the
    // targets' old contents.
    size_t next = 0;
    for (int t : targets) {
        if (std::find(m_cutRows.begin(), m_cutRows.end(), t) == m_cutRows.end() && next < freed.size())
            m_rows[size_t(freed[next++])][c] = m_rows[size_t(t)][c];
    }
    for (size_t k = 0; k < targets.size(); ++k)
        m_rows[size_t(targets[k])][c] = m_cut[k];
    m_nCutColumn = 0;
    m_cutRows.clear();
    m_cut.clear();
    return true;
}

QString CDlgBenchmarkMappingTable::CopyText() const
{
    if (m_nCategory < 0)
        return {};
    QString text;
    for (const QString& h : Headers())
        text += h + u'\t';
    text += u'\n';
    for (const auto& row : m_rows) {
        for (const Cell& cell : row)
            text += cell.text + u'\t';
        text += u'\n';
    }
    return text;
}

bool CDlgBenchmarkMappingTable::PasteText(const QString& text)
{
    if (m_nCategory < 0)
        return false;
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (text.isEmpty() || lines.isEmpty()) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgClipboardNoData));
        return false;
    }
    // The k-th field bearing a header goes to the k-th column bearing it, so two models of the
    // same name each keep their own names.
    const QStringList headers = Headers();
    const QStringList fields = lines.front().split(u'\t');
    std::vector<int> columns;
    bool any = false;
    for (int j = 0; j < fields.size(); ++j) {
        const int seen = int(std::count(fields.begin(), fields.begin() + j, fields[j]));
        int column = 0;
        for (int c = 1, n = 0; c < headers.size(); ++c) {
            // n rises only on an equal header. With "A" in columns 3 and 4, the second "A" field
            // has seen = 1, so column 3 is passed over at n = 0 and column 4 is taken. Column 0
            // means no match, so "No." is not a target.
            if (headers[c] == fields[j] && n++ == seen) {
                column = c;
                break;
            }
        }
        columns.push_back(column);
        any |= column != 0;
    }
    if (!any) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgClipboardNoData));
        return false;
    }
    for (int column : columns) {
        if (column > 1) {
            for (auto& row : m_rows)
                row[size_t(column)] = Cell();
        }
    }
    for (int r = 0; r < int(m_rows.size()) && r + 1 < lines.size(); ++r) {
        const QString& line = lines[r + 1];
        if (line.isEmpty())
            break;
        const QStringList values = line.split(u'\t');
        for (int j = 0; j < values.size() && j < int(columns.size()); ++j) {
            if (columns[size_t(j)] > 1 && !values[j].isEmpty())
                m_rows[size_t(r)][size_t(columns[size_t(j)])].text = values[j];
        }
    }
    HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgTablePasted));
    return true;
}

bool CDlgBenchmarkMappingTable::Initialize()
{
    if (m_nCategory < 0 || !m_pProject)
        return false;
    if (HarloUser().AskYesNo(HarloDlgText(HarloDlgStr::AskInitializeTable)) != IHarloUserInteraction::Answer::Yes)
        return false;
    if (CZoStringList* common = m_pProject->GetNameList(m_nCategory + 1, 1))
        common->Clear();
    CProjectManager(m_pProject).UpdateNameMapping();
    // Filled directly, because SelectCategory would save first and write the old rows over the
    // rebuilt lists.
    FillTable(m_nCategory + 1);
    return true;
}

// The purge works on the stored lists, so the table has to be saved first. m_rows is not refilled
// afterwards, so its numbers may no longer fit the lists.
void CDlgBenchmarkMappingTable::Ok()
{
    SaveTable();
    CProjectManager(m_pProject).PurgeNameMappingRows();
}
