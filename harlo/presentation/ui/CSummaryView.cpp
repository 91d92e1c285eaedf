/*
 * Shows the document's values as a grid of SYSTEM rows and model columns, and turns clicks into a
 * selected row and a set of marked models. A refill rebuilds the columns and headers, finds the
 * marked models again, fetches the matrix, writes the cells and then restores the selection.
 * Selecting a row has the document build that row's bands and notify its other views, which is how
 * the graphs follow. The selected row and marked columns are kept as grid positions, so
 * kFirstDataRow or kFirstModelColumn is subtracted before they index the document.
 */
#include "ui/CSummaryView.h"

#include "ui/CSystemEtlGraphView.h"

#include "ui/CSummaryCommands.h"
#include "ui/SummaryCommandIds.h"

#include "presentation/CSummaryDoc.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "element/CZoMatFunc.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>

#include <algorithm>

namespace {

const QColor kSelectedRow(189, 215, 238);
const QColor kNameColumn(255, 230, 153);
const QColor kMarkedColumn(255, 204, 0);
const QColor kBaseModels(248, 203, 173);
const QColor kOtherModels(198, 224, 180);

/// At least `minimum` wide and wide enough for every text in `font`, with a cell's margins.
int FitColumn(int minimum, const QFont& font, const QStringList& texts)
{
    const QFontMetrics metrics(font);
    int width = minimum;
    for (const QString& text : texts)
        for (const QString& line : text.split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line) + 3 * metrics.averageCharWidth());
    return width;
}

// A cell has no item until one is set, so the first access creates it, read-only, and hands it to
// the model, which owns it from then on.
QStandardItem* Cell(QStandardItemModel* model, int row, int column)
{
    QStandardItem* item = model->item(row, column);
    if (!item) {
        item = new QStandardItem;
        item->setEditable(false);
        model->setItem(row, column, item);
    }
    return item;
}

} // namespace

CSummaryView::CSummaryView(CSummaryDoc& doc, QWidget* parent)
    : CHarloTableView(parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("CSummaryView"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_doc.AddView(this);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        OnCellClicked(index.row(), index.column());
    });
}

CSummaryView::~CSummaryView()
{
    Detach();
}

// May run before the destructor does: the flag ensures that the document is asked to remove this
// view only once.
void CSummaryView::Detach()
{
    if (m_bAttached)
        m_doc.RemoveView(this);
    m_bAttached = false;
}

// Gives project model indexes in the order the columns were marked, not from left to right; a
// position outside the current columns is skipped.
CZoArray<int> CSummaryView::GetMarkedModels() const
{
    CZoArray<int> models;
    for (int column : m_marked) {
        const int c = column - kFirstModelColumn;
        if (c >= 0 && c < m_doc.GetColumnCount())
            models.Add(m_doc.GetColumnModels()[c]);
    }
    return models;
}

void CSummaryView::FillHeader()
{
    QStandardItemModel* grid = GridModel();
    // Must come first: the column count, models and names read below are those it builds.
    m_doc.BuildColumns();
    const int n = m_doc.GetColumnCount();
    // Spans belong to the table view, not to its model, so clearing the grid alone would not
    // remove those of the previous layout.
    clearSpans();
    grid->clear();
    grid->setColumnCount(n + kFirstModelColumn);
    grid->setRowCount(kFirstDataRow);
    // The headers' texts show whole ("SYSTEM ID#" was cut to "SYSTE..."), the widths of old
    // the least.
    setColumnWidth(0, FitColumn(60, NormalFont(), {QStringLiteral("SYSTEM ID#")}));
    setColumnWidth(1, FitColumn(200, NormalFont(), {QStringLiteral("SYSTEM")}));
    for (int r = 0; r < kFirstDataRow; ++r)
        setRowHeight(r, 20);
    const CHarloProject* project = m_doc.GetProject();
    const int refModel = project ? project->GetReferenceModel() : -1;
    const auto header = [&](int row, int column, const QString& text) {
        QStandardItem* item = Cell(grid, row, column);
        item->setText(text);
        // Styled before the item is returned, so that a caller can replace the background
        // afterwards, as the model cells do.
        ApplyHeaderStyle(item);
        return item;
    };
    header(0, 0, QStringLiteral("SYSTEM ID#"));
    header(0, 1, QStringLiteral("SYSTEM"));
    setSpan(0, 0, kFirstDataRow, 1);
    setSpan(0, 1, kFirstDataRow, 1);
    if (n > 0) {
        header(0, kFirstModelColumn, QStringLiteral("Model ID#"));
        // A span needs more than one cell; with four models the title covers four columns.
        if (n > 1)
            setSpan(0, kFirstModelColumn, 1, n);
    }
    for (int c = 0; c < n; ++c) {
        const int model = m_doc.GetColumnModels()[c];
        const CHarloModelData* data = project ? project->GetModel(model) : nullptr;
        const int id = data ? data->GetModelId() : 0;
        // A reference model with ID 7 reads "7 (Ref)"; a model that can't be found shows ID 0.
        const QString idText = model == refModel ? QStringLiteral("%1 (Ref)").arg(id) : QString::number(id);
        header(1, c + kFirstModelColumn, idText)->setBackground(Qt::white);
        header(2, c + kFirstModelColumn, m_doc.GetColumnNames().GetAt(c))
            ->setBackground(model == 0 || model == 1 ? kBaseModels : kOtherModels);
        setColumnWidth(c + kFirstModelColumn, FitColumn(100, NormalFont(), {idText, m_doc.GetColumnNames().GetAt(c)}));
    }
}

void CSummaryView::FillGrid()
{
    FillHeader();
    // Needs the columns that FillHeader has just built, and must run before the marks are drawn
    // again below.
    FollowMarkedModels();
    const CZoMatFunc* values = m_doc.UpdateEtlMatrix();
    const int r = values ? values->GetRowSubsystemCount() : 0;
    if (r == 0) {
        // Grid row 0 is a header row, so 0 stands for no selection.
        m_nSelectedRow = 0;
        emit SelectionChanged();
        return;
    }
    QStandardItemModel* grid = GridModel();
    grid->setRowCount(r + kFirstDataRow);
    // With r = 5 the last valid row is kFirstDataRow + 4. A selection beyond that is dropped, and
    // the first data row is selected below instead.
    if (m_nSelectedRow >= r + kFirstDataRow)
        m_nSelectedRow = 0;
    for (int i = 0; i < r; ++i) {
        const int row = i + kFirstDataRow;
        setRowHeight(row, 20);
        QStandardItem* id = Cell(grid, row, 0);
        id->setText(QString::number(m_doc.GetRowSystemIndex(i) + 1));
        ApplyCellStyle(id);
        id->setTextAlignment(Qt::AlignCenter);
        QStandardItem* name = Cell(grid, row, 1);
        name->setText(m_doc.GetRowSubsystem(i));
        ApplyCellStyle(name);
        // The present width is the minimum, so the column only grows from name to name and ends up
        // fitting the longest.
        setColumnWidth(1, FitColumn(columnWidth(1), NormalFont(), {name->text()}));
        FillValues(i);
        MarkRow(row, false);
    }
    // A refill is no choice of the user's: the row now at the selected place may be another
    // SYSTEM (Delete SYSTEM), which the open design sheet must not turn to.
    ShowRowSelected(m_nSelectedRow >= kFirstDataRow ? m_nSelectedRow : kFirstDataRow, true, false);
    // The rebuilt header has white ID cells, so the marks have to be painted again.
    for (int c : m_marked)
        MarkColumn(c, true);
    emit SelectionChanged();
}

// Takes a document row. Font and colour are set in both cases, so a cell that was low before loses
// its bold red when refilled.
void CSummaryView::FillValues(int row)
{
    QStandardItemModel* grid = GridModel();
    for (int c = 0; c < m_doc.GetColumnCount(); ++c) {
        bool low = false;
        QStandardItem* item = Cell(grid, row + kFirstDataRow, c + kFirstModelColumn);
        item->setText(m_doc.CellText(row, c, &low));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFont(low ? BoldFont() : NormalFont());
        item->setForeground(low ? QColor(255, 0, 0) : QColor(Qt::black));
    }
}

// Repaints backgrounds only. Header rows are refused, so unmarking row 0, the "no selection"
// value, does nothing.
void CSummaryView::MarkRow(int gridRow, bool selected)
{
    QStandardItemModel* grid = GridModel();
    if (gridRow < kFirstDataRow || gridRow >= grid->rowCount())
        return;
    for (int c = 0; c < grid->columnCount(); ++c) {
        QColor colour = Qt::white;
        if (selected)
            colour = kSelectedRow;
        else if (c == 1)
            colour = kNameColumn;
        Cell(grid, gridRow, c)->setBackground(colour);
    }
}

void CSummaryView::MarkColumn(int gridColumn, bool marked)
{
    QStandardItemModel* grid = GridModel();
    if (gridColumn < kFirstModelColumn || gridColumn >= grid->columnCount())
        return;
    Cell(grid, 1, gridColumn)->setBackground(marked ? kMarkedColumn : QColor(Qt::white));
}

void CSummaryView::OnCellClicked(int row, int column)
{
    // While a calculation's workers write into the project the table does not read it.
    if (CHarloCommandTarget::IsBusy())
        return;
    // Header cells in column 0 get this far too, but SelectRow refuses them, just as ToggleColumn
    // refuses columns before the first model.
    if (column == 0)
        SelectRow(row, true);
    else if (row == 1)
        ToggleColumn(column);
}

void CSummaryView::OnUpdate(IHarloView* sender, int hint)
{
    CHarloTableView::OnUpdate(sender, hint);
    if (!dynamic_cast<CSystemEtlGraphView*>(sender))
        return;
    // The upper 16 bits of the hint hold the document row: 0x00030005 gives row 3. The row is
    // selected without notifying, so the choice isn't sent back to the other views.
    const int row = (hint >> 16) & 0xFFFF;
    if (row != CSystemEtlGraphView::kNone && row < m_doc.GetRowCount())
        SelectRow(row + kFirstDataRow, false);
}

void CSummaryView::SelectRow(int gridRow, bool notify)
{
    ShowRowSelected(gridRow, notify, true);
}

// Selecting the current row again still notifies, but skips the unmarking, which would wipe the
// colour just painted. `notify` rebuilds the row's bands and tells the other views; `sheetFollows`
// lets an open design sheet turn to the row.
void CSummaryView::ShowRowSelected(int gridRow, bool notify, bool sheetFollows)
{
    if (gridRow < kFirstDataRow || gridRow >= GridModel()->rowCount())
        return;
    MarkRow(gridRow, true);
    if (gridRow != m_nSelectedRow) {
        MarkRow(m_nSelectedRow, false);
        m_nSelectedRow = gridRow;
    }
    if (sheetFollows)
        OpenSheetIfMarked();
    if (notify) {
        // Built before the update goes out, because the graphs redraw during it.
        m_doc.BuildRowBands(gridRow - kFirstDataRow);
        m_doc.UpdateAllViews(this, gridRow - kFirstDataRow);
    }
    emit SelectionChanged();
}

void CSummaryView::ToggleColumn(int gridColumn)
{
    if (gridColumn < kFirstModelColumn || gridColumn >= GridModel()->columnCount())
        return;
    const int at = int(m_marked.indexOf(gridColumn));
    if (at >= 0) {
        m_marked.removeAt(at);
        // The two lists run in parallel: entry i of m_markedModels is the model in column
        // m_marked[i], so both must change together.
        m_markedModels.erase(m_markedModels.begin() + at);
        MarkColumn(gridColumn, false);
    } else {
        MarkColumn(gridColumn, true);
        m_marked.append(gridColumn);
        const CHarloProject* project = m_doc.GetProject();
        const int c = gridColumn - kFirstModelColumn;
        m_markedModels.emplace_back(project && c < m_doc.GetColumnCount() ? project->GetModel(m_doc.GetColumnModels()[c])
                                                                          : nullptr);
    }
    emit SelectionChanged();
}

// Column positions can shift when models are added or removed, so marks are found again by the
// model itself. If a marked model moves from index 3 to index 2, its mark goes to the column now
// showing index 2. Models that are gone or have no column lose their mark, and a column is kept
// only once.
void CSummaryView::FollowMarkedModels()
{
    const CHarloProject* project = m_doc.GetProject();
    QList<int> marked;
    std::vector<CMElementHandle> models;
    for (const CMElementHandle& model : m_markedModels) {
        int column = -1;
        for (int i = 0; project && model.Get() && i < project->GetModelCount() && column < 0; ++i)
            if (project->GetModel(i) == model.Get())
                column = m_doc.GetColumnOfModel(i);
        if (column >= 0 && !marked.contains(column + kFirstModelColumn)) {
            marked.append(column + kFirstModelColumn);
            models.push_back(model);
        }
    }
    m_marked = marked;
    m_markedModels = std::move(models);
}

void CSummaryView::OpenSheetIfMarked()
{
    // The design sheet follows the selection once it exists in this program.
    CHarloApp* app = CHarloApp::Current();
    const int sheet = m_doc.GetKind() == 1 ? CHarloApp::kSheetSt : CHarloApp::kSheetAc;
    // Nothing happens unless a sheet window of this kind exists, a row is selected and at least
    // two models are marked.
    if (!app || !app->HasWindowKind(sheet) || GetSelectedDocRow() < 0 || m_marked.size() < 2)
        return;
    app->OpenSheetWindow(m_doc.GetRowSubsystem(GetSelectedDocRow()), GetMarkedModels(), m_doc.GetKind());
}

void CSummaryView::RunCommand(int id)
{
    // Checked here as well as in the controls, so a command that is disabled for the current marks
    // does nothing however it is called.
    if (!CSummaryCommands::DisabledReason(id, m_doc, int(m_marked.size())).isEmpty())
        return;
    switch (id) {
    case SummaryCmd::OutputToExcel:
        CSummaryCommands::OnOutputToExcel(m_doc, GetSelectedDocRow(), GetMarkedModels(), this);
        break;
    case SummaryCmd::LevelToOutput:
        CSummaryCommands::OnLevelToOutput(m_doc, this);
        break;
    case SummaryCmd::ModelInvestigation:
        CSummaryCommands::OnModelInvestigation(m_doc, GetMarkedModels(), this);
        break;
    case SummaryCmd::ShowResults:
        CSummaryCommands::OnShowResults(m_doc, GetSelectedDocRow(), GetMarkedModels());
        break;
    default:
        break;
    }
}
