/*
 * Presents the SYSTEM list of one model and kind as a view on m_rules. Handlers pass a change to
 * the rules, and FillList rebuilds the rows from what the rules then hold. A list row and a rules
 * row share the same index, which is how ticks, edits and buttons find their SYSTEM. m_bFilling
 * separates the program's own cell changes from the user's, and the member list follows the
 * current row. Adding and editing share one helper that runs the parts dialog, and OK calls the
 * rules before the window closes.
 */
#include "ui/CDlgDefSystemComponentsWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgMakeUserPartsWnd.h"
#include "ui/CHarloFilePrompt.h"
#include "ui/CSystemListCtrl.h"

#include "shell/HarloDlgStringIds.h"

#include "automation/CSystemDefFile.h"
#include "core/CHarloModelData.h"
#include "core/IHarloUserInteraction.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kDefFilter = QStringLiteral("SYSTEM definition file (*.txt *.dat);;All files (*)");

} // namespace

CDlgDefSystemComponentsWnd::CDlgDefSystemComponentsWnd(CHarloProject* project, int model, int kind, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg24158"));
    // The title, the column count and the enabled buttons below are read from the rules, so the
    // model and kind have to be set first.
    m_rules.SetModel(project, model, kind);
    setWindowTitle(m_rules.GetTitle());
    auto* layout = new QGridLayout(this);
    const bool isDefault = m_rules.IsDefaultModel();
    m_list = new CSystemListCtrl(m_rules, this);
    m_list->setColumnCount(isDefault ? 3 : 2);
    m_list->setObjectName(QStringLiteral("List23131"));
    QStringList headers = {QString(), HarloDlgText(HarloDlgStr::ColumnSystemName)};
    if (isDefault)
        headers << QStringLiteral("Display Order");
    m_list->setHorizontalHeaderLabels(headers);
    m_list->setColumnWidth(0, 22);
    m_list->setColumnWidth(1, 180);
    if (isDefault)
        m_list->setColumnWidth(2, 90);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a cell of the selected row opens the list's own editor.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_members = new QListWidget(this);
    m_members->setObjectName(QStringLiteral("List1134"));
    m_members->setSortingEnabled(true);
    layout->addWidget(m_list, 0, 0, 6, 1);
    layout->addWidget(m_members, 0, 1, 6, 1);

    auto* buttons = new QVBoxLayout;
    // Returns the button so that the caller can chain setEnabled. Auto-default is off so that
    // Enter goes to OK rather than to whichever of these buttons has the focus.
    auto add = [&](const QString& text, int id, void (CDlgDefSystemComponentsWnd::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("Button%1").arg(id));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    add(QStringLiteral("&Add SYSTEM"), 1020, &CDlgDefSystemComponentsWnd::AddSystem)->setEnabled(isDefault);
    add(QStringLiteral("&Delete SYSTEM"), 1021, &CDlgDefSystemComponentsWnd::DeleteSystem)->setEnabled(isDefault);
    add(QStringLiteral("&Edit SYSTEM"), 1023, &CDlgDefSystemComponentsWnd::EditSystem);
    add(QStringLiteral("Import..."), 1024, &CDlgDefSystemComponentsWnd::ImportFile);
    add(QStringLiteral("Export..."), 1025, &CDlgDefSystemComponentsWnd::ExportFile);
    auto* inputs = new QPushButton(QStringLiteral("Edit &Input Subsystems"), this);
    inputs->setObjectName(QStringLiteral("Button1366"));
    inputs->setAutoDefault(false);
    // Structural SYSTEMs start from input plates, and nothing else marks them: the button serves
    // both kinds (its dialog lists plates for the structural kind).
    inputs->setVisible(kind == 1 || kind == 2);
    connect(inputs, &QPushButton::clicked, this, [this] {
        if (m_editInputs)
            m_editInputs(m_rules.GetModelIndex(), m_rules.GetKind());
    });
    buttons->addWidget(inputs);
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons, 0, 2, 6, 1);
    m_checkAll = new QCheckBox(QStringLiteral("&Check All"), this);
    m_checkAll->setObjectName(QStringLiteral("Check1003"));
    layout->addWidget(m_checkAll, 6, 0);

    // Each setCheckState that alters a row runs the itemChanged handler below, which ends in
    // FillList and replaces the items; that is why the item is fetched anew for each r. With three
    // rows and one already ticked, checking all runs the handler twice. For a model other than the
    // default, it asks its question for each newly ticked SYSTEM the model lacks.
    connect(m_checkAll, &QCheckBox::toggled, this, [this](bool checked) {
        for (int r = 0; r < m_list->rowCount(); ++r)
            m_list->item(r, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    });
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row) { ShowMembers(row); });
    connect(m_list, &CSystemListCtrl::systemsChanged, this, &CDlgDefSystemComponentsWnd::FillList);
    connect(m_list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_bFilling)
            return;
        // Taken by value at the start, because FillList deletes `item` when it puts new items in
        // the cells.
        const int row = item->row();
        if (item->column() == 0 && item->checkState() == Qt::Checked && !m_rules.IsDefaultModel()
            && !m_rules.HasSystem(row)) {
            // Ticked for a model that lacks the SYSTEM: say so at once and offer Edit SYSTEM.
            if (HarloUser().AskYesNo(m_rules.AskDefineText(row)) == IHarloUserInteraction::Answer::Yes) {
                // EditSystem works on the current, selected row, and a tick set by Check All does
                // not make its row current.
                m_list->setCurrentCell(row, 1);
                EditSystem();
            }
            // HasSystem is asked again after the dialog: the tick stays if the model now has the
            // SYSTEM and is taken back if it is still lacking, as after a No.
            m_rules.SetChecked(row, m_rules.HasSystem(row));
        } else if (item->column() == 0)
            m_rules.SetChecked(row, item->checkState() == Qt::Checked);
        else if (item->column() == 1)
            m_rules.Rename(row, item->text());
        else if (item->column() == 2)
            m_rules.SetOrderText(row, item->text());
        FillList();
    });

    m_rules.Init();
    FillList();
}

void CDlgDefSystemComponentsWnd::FillList()
{
    m_bFilling = true;
    // Read before setRowCount, which can move the current cell when rows go. With 5 rows and row 4
    // current, deleting one leaves 4 rows, so 4 is out of range and is not restored; on the first
    // fill it is -1.
    const int current = m_list->currentRow();
    const auto& rows = m_rules.Rows();
    m_list->setRowCount(int(rows.size()));
    const bool isDefault = m_rules.IsDefaultModel();
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(rows[size_t(r)].checked ? Qt::Checked : Qt::Unchecked);
        m_list->setItem(r, 0, check);
        auto* name = new QTableWidgetItem(rows[size_t(r)].name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_list->setItem(r, 1, name);
        if (isDefault) {
            auto* order = new QTableWidgetItem(m_rules.OrderText(r));
            order->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_list->setItem(r, 2, order);
        }
    }
    if (current >= 0 && current < m_list->rowCount())
        m_list->setCurrentCell(current, 1);
    m_bFilling = false;
}

// Row -1, which Qt reports when no cell is current, leaves the member list empty.
void CDlgDefSystemComponentsWnd::ShowMembers(int row)
{
    m_members->clear();
    if (row >= 0 && row < int(m_rules.Rows().size()))
        m_members->addItems(m_rules.Members(m_rules.Rows()[size_t(row)].name));
}

// The caller owns `rules`, so AddSystem can read the name from it after the dialog is gone. The
// query is attached for the structural kind when a factory has been set.
bool CDlgDefSystemComponentsWnd::RunMakeUserParts(CDlgMakeUserParts& rules)
{
    rules.SetModel(m_rules.GetModel());
    if (rules.IsStructural() && m_queries)
        rules.SetRelatedQuery(m_queries(m_rules.GetModelIndex()));
    CDlgMakeUserPartsWnd dialog(rules, this);
    return CZoModalDialogs::Exec(dialog) == QDialog::Accepted;
}

// Tests for the default model itself, since it can be called without the button, which is disabled
// for other models.
void CDlgDefSystemComponentsWnd::AddSystem()
{
    if (!m_rules.IsDefaultModel())
        return;
    CDlgMakeUserParts rules(m_rules.GetKind(), QString());
    if (!RunMakeUserParts(rules))
        return;
    m_rules.OnSystemAdded(rules.m_name);
    FillList();
}

void CDlgDefSystemComponentsWnd::EditSystem()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(m_rules.Rows().size()) || m_list->selectedItems().isEmpty())
        return;
    const QString name = m_rules.Rows()[size_t(row)].name;
    CDlgMakeUserParts rules(m_rules.GetKind(), name);
    if (!RunMakeUserParts(rules))
        return;
    // The current row has not changed, so no currentCellChanged will bring the edited members in.
    ShowMembers(row);
    m_rules.OnSystemEdited(name);
}

void CDlgDefSystemComponentsWnd::DeleteSystem()
{
    const int row = m_list->currentRow();
    if (row < 0 || m_list->selectedItems().isEmpty())
        return;
    if (m_rules.DeleteSystem(row)) {
        FillList();
        // Deleting row 1 of 4 leaves row 1 current, so no currentCellChanged comes and the members
        // of the deleted SYSTEM would stay listed.
        m_members->clear();
    }
}

void CDlgDefSystemComponentsWnd::ImportFile()
{
    if (!m_rules.ConfirmImport())
        return;
    const QString path = CHarloFilePrompt::Open(this, QStringLiteral("Import SYSTEM Definition"), kDefFilter);
    if (m_rules.Import(path))
        FillList();
}

void CDlgDefSystemComponentsWnd::ExportFile()
{
    const CHarloModelData* model = m_rules.GetModel();
    // Without a model the proposal is built from an empty name and the kind.
    const QString proposed = CSystemDefFile::ProposeFileName(model ? model->GetName() : QString(), m_rules.GetKind());
    const QString path = CHarloFilePrompt::Save(this, QStringLiteral("Export SYSTEM Definition"), kDefFilter, proposed);
    m_rules.Export(path);
}

// Ok() belongs to this path alone: Escape and the window's close button go to reject, which does
// not call it.
void CDlgDefSystemComponentsWnd::accept()
{
    m_rules.Ok();
    QDialog::accept();
}
