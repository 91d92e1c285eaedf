/*
 * Shows the project's models as grid rows and writes the user's cell edits back to them. Rows are
 * sorted, so m_rowMap, rebuilt by each fill, translates a row into the model's index in the
 * project; code that starts from a row has to go through it. Edits arrive through the grid's
 * itemChanged signal, pass OnItemChanged, which drops changes made during a fill, and are stored
 * by OnEndEditing. The document pointer becomes null on Detach, after which the grid fills empty
 * and lookups return null or 0.
 */
#include "ui/CHarloView.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloDocument.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CRevoProject.h"
#include "core/IHarloUserInteraction.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

CHarloView::CHarloView(CHarloApp& app, CHarloDocument& doc, QWidget* parent)
    : CHarloTableView(parent)
    , m_app(app)
    , m_pDoc(&doc)
{
    setObjectName(QStringLiteral("ProjectView"));
    // The document now holds a pointer to this view, which Detach has to take back before the view
    // is destroyed.
    m_pDoc->AddView(this);
    connect(GridModel(), &QStandardItemModel::itemChanged, this, &CHarloView::OnItemChanged);
}

CHarloView::~CHarloView()
{
    Detach();
}

// May be called more than once: the frame calls it when the document closes, the destructor calls
// it again, and the null pointer makes the second call do nothing.
void CHarloView::Detach()
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
    m_pDoc = nullptr;
}

// Returns project indices in display order: element r is the model shown in row r. The project
// itself is not reordered.
std::vector<int> CHarloView::SortModels(const CHarloProject& project)
{
    const int n = project.GetModelCount();
    // A negative count gives an empty map, and the loops below then do not run.
    std::vector<int> map(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        map[size_t(i)] = i;
    const bool byOrder = project.GetModelSortMode() == 2;
    // An exchange sort: ties never swap, so equal keys keep the project's order.
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const CHarloModelData* a = project.GetModel(map[size_t(i)]);
            const CHarloModelData* b = project.GetModel(map[size_t(j)]);
            bool swap;
            if (byOrder) {
                const int oa = a->GetDisplayOrder(), ob = b->GetDisplayOrder();
                // Order 0 means none and goes last, which is why ob must not be 0 before it is
                // compared. Orders 0, 3, 1, 2 end up as 1, 2, 3, 0.
                swap = (oa == 0 && ob != 0) || (ob != 0 && ob < oa);
            } else {
                swap = b->GetModelId() < a->GetModelId();
            }
            if (swap)
                std::swap(map[size_t(i)], map[size_t(j)]);
        }
    }
    return map;
}

QColor CHarloView::RowColor(const CHarloModelData& model)
{
    const int order = model.GetDisplayOrder();
    // Order 1 gets the role colour only once its link has at least one input power file; until
    // then it is white, like a model without an order. Order 2 has the role colour
    // unconditionally.
    if (order == 1) {
        const CRevoProject* link = model.GetLink();
        return link && link->GetInputPowerFileCount() > 0 ? kRoleColor : QColor(Qt::white);
    }
    if (order == 2)
        return kRoleColor;
    return order >= 3 ? kOrderColor : QColor(Qt::white);
}

void CHarloView::SetupGrid()
{
    QStandardItemModel* grid = GridModel();
    // clear() also drops the headers and the column count, so both are set again after it.
    grid->clear();
    grid->setColumnCount(kColumnCount);
    grid->setRowCount(2);
    const char* headers[kColumnCount] = {"Model ID#", "Model Name", "Display Order", "Comments"};
    // Wide enough for the header texts on one line.
    const int widths[kColumnCount] = {80, 140, 100, 500};
    for (int c = 0; c < kColumnCount; ++c) {
        auto* header = new QStandardItem(QLatin1String(headers[c]));
        ApplyHeaderStyle(header);
        grid->setHorizontalHeaderItem(c, header);
        setColumnWidth(c, widths[c]);
    }
    verticalHeader()->hide();
    horizontalHeader()->setMinimumHeight(kHeaderHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
}

void CHarloView::FillGrid()
{
    const CHarloProject* project = m_pDoc ? m_pDoc->Doc().GetProject() : nullptr;
    const int n = project ? project->GetModelCount() : 0;
    // Surplus rows go with their items, and remaining rows keep theirs for FillModelRow to reuse.
    // Without a project the count is 0 and the grid ends up empty.
    GridModel()->setRowCount(n);
    m_rowMap = project ? SortModels(*project) : std::vector<int>();
    for (int r = 0; r < n; ++r)
        FillModelRow(r, m_rowMap[size_t(r)]);
}

void CHarloView::FillModelRow(int row, int index)
{
    const CHarloModelData* model = m_pDoc ? m_pDoc->Doc().GetProject()->GetModel(index) : nullptr;
    if (!model)
        return;
    QStandardItemModel* grid = GridModel();
    // Returns the existing item or creates one, which the grid then owns. The common style is
    // applied first, so the alignments set below override it.
    auto cell = [&](int column) {
        QStandardItem* item = grid->item(row, column);
        if (!item) {
            item = new QStandardItem();
            grid->setItem(row, column, item);
        }
        ApplyCellStyle(item);
        return item;
    };
    QStandardItem* id = cell(kColId);
    SetStyleIntValue(id, model->GetModelId());
    id->setTextAlignment(Qt::AlignCenter);
    id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);

    QStandardItem* name = cell(kColName);
    name->setText(model->GetName());
    name->setTextAlignment(Qt::AlignCenter);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);

    const int order = model->GetDisplayOrder();
    // Order 0 is shown as blank. Orders 1 and 2 lose the enabled and editable flags, so the user
    // cannot type over them.
    QStandardItem* orderCell = cell(kColOrder);
    orderCell->setText(order == 0 ? QString() : QString::asprintf("%d", order));
    orderCell->setTextAlignment(Qt::AlignCenter);
    // The target's and the default model's roles are fixed.
    orderCell->setFlags(order == 1 || order == 2 ? Qt::ItemIsSelectable
                                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);

    QStandardItem* comment = cell(kColComment);
    comment->setText(model->GetComment());
    comment->setTextAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    comment->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);

    const QColor color = RowColor(*model);
    // The items need no null test here: the four cell() calls above created any that were missing.
    for (int c = 0; c < kColumnCount; ++c)
        grid->item(row, c)->setBackground(color);
    setRowHeight(row, kRowHeight);
}

CHarloModelData* CHarloView::ModelOfRow(int row) const
{
    const CHarloProject* project = m_pDoc ? m_pDoc->Doc().GetProject() : nullptr;
    // A row outside the last fill's map gives null, which callers treat as nothing to edit.
    if (!project || row < 0 || row >= int(m_rowMap.size()))
        return nullptr;
    return project->GetModel(m_rowMap[size_t(row)]);
}

int CHarloView::GetSelectedModel()
{
    if (!HasGrid())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        // With several rows selected the topmost one counts, because selectedRows() need not be
        // sorted. Rows 4 and 2 give row 2, and the result is the project index stored in
        // m_rowMap[2], not the row itself.
        int first = rows.front().row();
        for (const QModelIndex& index : rows)
            first = std::min(first, index.row());
        return first < int(m_rowMap.size()) ? m_rowMap[size_t(first)] : -1;
    }
    // An idle project window always ends up with the default model's row selected.
    if (GridModel()->rowCount() > 1)
        selectRow(1);
    return 1;
}

int CHarloView::GetSelectedModelLevel()
{
    const CHarloProject* project = m_pDoc ? m_pDoc->Doc().GetProject() : nullptr;
    // Below project level 40 the answer is 0 whatever is selected, and the selection is not even
    // looked at.
    if (!project || GetProgressLevel(project) < 40)
        return 0;
    const CHarloModelData* model = project->GetModel(GetSelectedModel());
    return model ? GetProgressLevel(model) : 0;
}

void CHarloView::OnItemChanged(QStandardItem* item)
{
    // Without this test each cell written by a fill would be stored back as if the user had typed
    // it.
    if (IsFilling() || !item)
        return;
    OnEndEditing(item->row(), item->column());
}

// Returns true only when the text was taken over. A row without a model, a closed document or a
// column that cannot be edited, such as the ID, gives false and changes nothing.
bool CHarloView::OnEndEditing(int row, int column)
{
    CHarloModelData* model = ModelOfRow(row);
    QStandardItem* item = GridModel()->item(row, column);
    if (!model || !item || !m_pDoc || !m_app.GetProjectDocument())
        return false;
    // Copied before the updates below, which may rewrite the cell.
    const QString text = item->text();
    switch (column) {
    case kColName:
        // Stored before the update, so that windows reading the name again find the new one.
        model->SetName(text);
        // Every open window naming the model follows (Delete Models, summaries, sheets).
        m_app.UpdateAllDocuments();
        m_pDoc->SetModifiedFlag();
        break;
    case kColOrder: {
        bool number = false;
        int value = text.trimmed().toInt(&number);
        // Orders 1 and 2 are reserved for the fixed roles, so user input starts at 3. " 5 " gives
        // 5, while "2", "-4", "abc" and a number too large for an int all give 0, meaning no
        // order.
        if (!number || value < 3)
            value = 0;
        model->SetDisplayOrder(value);
        // Rewriting the row shows the value really stored, for example a blank after "2", and its
        // new colour. The flag keeps these writes from coming back here through itemChanged, and
        // it must be lowered again or later edits would be ignored. The row is redrawn before
        // UpdateAllDocuments, while row and m_rowMap still agree.
        SetFilling(true);
        FillModelRow(row, m_rowMap[size_t(row)]);
        SetFilling(false);
        m_app.UpdateAllDocuments();
        m_pDoc->Doc().UpdateProgressLevel();
        m_pDoc->SetModifiedFlag();
        // A shown model without its SYSTEMs takes the project back to "Define SYSTEM": say so.
        if (value != 0 && GetProgressLevel(model) < 70)
            HarloUser().ShowMessage(QStringLiteral("The model \"%1\" is shown once its SYSTEMs are defined: the set-up "
                                                   "goes back to \"Define SYSTEM\" for it.")
                                        .arg(model->GetName()));
        break;
    }
    case kColComment:
        // A comment affects neither the sorting nor the progress level, so it is stored without
        // UpdateAllDocuments.
        model->SetComment(text);
        m_pDoc->SetModifiedFlag();
        break;
    default:
        return false;
    }
    return true;
}
