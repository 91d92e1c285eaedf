/*
 * Lets the user pick two cavities, a shell between them and that shell's leaks, and passes each
 * choice as text to the logic object, which supplies the rows shown in both lists. Control runs
 * one way: a choice goes to m_logic first, then the dependent controls are refilled from it, and
 * UpdateControls sets the buttons last. Adding or editing opens a modeless properties window whose
 * OK comes back through ApplyProps. That window calls into this dialog, so it is closed before a
 * leak is deleted and before the dialog ends. A file-wide guarded pointer keeps track of the one
 * open dialog.
 */
#include "ui/CDlgLeakClfWnd.h"

#include "framework/CZoModalLoop.h"

#include "ui/CDlgLeakPropsWnd.h"
#include "ui/IModifyDialogHost.h"
#include "ui/ModifyWindowFunctions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Guarded because the dialog deletes itself on closing: the pointer then reads null and
// OpenLeakClfDialog can make a new one.
QPointer<CDlgLeakClfWnd> g_dialog;

// Makes a cell that can be selected but not edited, since the flags leave out ItemIsEditable. The
// table it is set into takes ownership.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

QTableWidget* List(int columns, const QStringList& headers, QWidget* parent)
{
    auto* list = new QTableWidget(0, columns, parent);
    list->setHorizontalHeaderLabels(headers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    return list;
}

} // namespace

CDlgLeakClfWnd::CDlgLeakClfWnd(int modelIndex, QWidget* parent)
    : QDialog(parent)
    , m_logic(std::make_unique<CDlgLeakClf>(modelIndex))
{
    setObjectName(QString::number(CDlgLeakClf::kResource));
    setWindowTitle(tr("Leaks"));
    CloseWhenEditedDataGo(this, m_logic->Session());
    // QDialog::accept and QDialog::reject both end in deletion with this attribute, so a pointer
    // kept to the dialog must be guarded.
    setAttribute(Qt::WA_DeleteOnClose);

    m_first = new QComboBox(this);
    m_first->setObjectName(QStringLiteral("4779"));
    m_second = new QComboBox(this);
    m_second->setObjectName(QStringLiteral("4780"));
    // Stays disabled until a first cavity is chosen, because its entries depend on that choice.
    m_second->setEnabled(false);
    m_shells = List(2, {tr("Shell"), QString()}, this);
    m_shells->setObjectName(QStringLiteral("4210"));
    m_shells->setColumnWidth(0, 140);
    m_shells->setColumnWidth(1, 20);
    m_leaks = List(6, {tr("Name"), tr("Type"), tr("D(m)"), tr("W(m)"), tr("L(m)"), tr("R")}, this);
    m_leaks->setObjectName(QStringLiteral("4782"));
    for (int c = 0; c < 6; ++c)
        m_leaks->setColumnWidth(c, c == 0 ? 80 : 56);

    auto* tools = new QHBoxLayout;
    const struct {
        int id;
        QStyle::StandardPixmap icon;
        const char* text;
        const char* tip;
    } buttons[] = {{2002, QStyle::SP_FileIcon, "Add", "Add a leak to the shell"},
                   {2003, QStyle::SP_TrashIcon, "Delete", "Delete the selected leak"},
                   {4566, QStyle::SP_FileDialogDetailedView, "Edit", "Edit the selected leak"}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(style()->standardIcon(b.icon), tr(b.text), this);
        // The number is the button's object name, which is how GetButton finds it. The connections
        // below and UpdateControls use the result without a null check, so the ids must stay in
        // step.
        button->setObjectName(QString::number(b.id));
        button->setToolTip(tr(b.tip));
        // Push buttons in a QDialog are auto-default, so without this Enter could press Add or
        // Delete.
        button->setAutoDefault(false);
        tools->addWidget(button);
    }
    tools->addStretch();
    connect(GetButton(2002), &QPushButton::clicked, this, &CDlgLeakClfWnd::OnAdd);
    connect(GetButton(2003), &QPushButton::clicked, this, &CDlgLeakClfWnd::OnDelete);
    connect(GetButton(4566), &QPushButton::clicked, this, &CDlgLeakClfWnd::OnEdit);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setAutoDefault(false);
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CDlgLeakClfWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDlgLeakClfWnd::reject);

    auto* cavities = new QHBoxLayout;
    cavities->addWidget(new QLabel(tr("Cavity 1"), this));
    cavities->addWidget(m_first, 1);
    cavities->addWidget(new QLabel(tr("Cavity 2"), this));
    cavities->addWidget(m_second, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_shells, 2);
    lists->addWidget(m_leaks, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cavities);
    layout->addLayout(lists, 1);
    layout->addLayout(tools);
    layout->addWidget(box);
    resize(660, 360);

    m_first->addItems(m_logic->GetCavities());
    // Filling an empty combo selects its first entry. Clearing the choice keeps the box in line
    // with the logic, which has been given no cavity yet.
    m_first->setCurrentIndex(-1);
    // The activated signal comes from the user only, not from setCurrentIndex, so code that
    // changes a box must call the handler itself, as SelectCavities does.
    connect(m_first, qOverload<int>(&QComboBox::activated), this, &CDlgLeakClfWnd::OnFirstCavity);
    connect(m_second, qOverload<int>(&QComboBox::activated), this, &CDlgLeakClfWnd::OnSecondCavity);
    // The shell is identified by the name in column 0, whichever column was clicked.
    connect(m_shells, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (QTableWidgetItem* item = m_shells->item(row, 0))
            m_logic->SelectShell(item->text());
        FillLeakList();
    });
    connect(m_leaks, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // OnEdit works on the current row, so the double-clicked row is made current first.
        SelectLeakRow(row);
        OnEdit();
    });
    connect(m_leaks, &QTableWidget::itemSelectionChanged, this, &CDlgLeakClfWnd::UpdateControls);
    UpdateControls();
}

CDlgLeakClfWnd::~CDlgLeakClfWnd()
{
    // The properties window holds a callback to this dialog. As a child it would otherwise be
    // destroyed only by the base class, after m_logic is gone.
    CloseProps();
}

QPushButton* CDlgLeakClfWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

// The order matters: OnFirstCavity fills the second box, so the second name can be found only
// afterwards. A name that is not listed gives index -1, which the handlers pass on as an empty
// name.
void CDlgLeakClfWnd::SelectCavities(const QString& first, const QString& second)
{
    m_first->setCurrentIndex(m_first->findText(first));
    OnFirstCavity(m_first->currentIndex());
    m_second->setCurrentIndex(m_second->findText(second));
    OnSecondCavity(m_second->currentIndex());
}

void CDlgLeakClfWnd::SelectShell(const QString& shell)
{
    for (int r = 0; r < m_shells->rowCount(); ++r)
        if (m_shells->item(r, 0)->text() == shell) {
            m_shells->selectRow(r);
            // Selecting a row only highlights it. The click signal is what hands the shell to the
            // logic and refills the leaks.
            emit m_shells->cellClicked(r, 0);
        }
}

// Makes the row current as well as selected, since OnEdit, OnDelete and UpdateControls read
// currentRow. Row -1 leaves no current row.
void CDlgLeakClfWnd::SelectLeakRow(int row)
{
    m_leaks->selectRow(row);
    m_leaks->setCurrentCell(row, 0);
}

// Starts the second choice afresh: the logic takes the first cavity before it is asked for the
// matching second ones, and the box is left with nothing chosen.
void CDlgLeakClfWnd::OnFirstCavity(int index)
{
    m_logic->SelectFirstCavity(index >= 0 ? m_first->itemText(index) : QString());
    m_second->clear();
    m_second->addItems(m_logic->GetSecondCavities());
    m_second->setCurrentIndex(-1);
    m_second->setEnabled(index >= 0);
}

void CDlgLeakClfWnd::OnSecondCavity(int index)
{
    m_logic->SelectSecondCavity(index >= 0 ? m_second->itemText(index) : QString());
    FillShellList();
    FillLeakList();
}

void CDlgLeakClfWnd::FillShellList()
{
    const auto& rows = m_logic->GetShellRows();
    m_shells->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        m_shells->setItem(r, 0, Cell(rows[size_t(r)].name));
        // setItem deletes the item it replaces, so refilling the same rows does not pile up cells.
        m_shells->setItem(r, 1, Cell(rows[size_t(r)].mark, Qt::AlignCenter));
    }
}

void CDlgLeakClfWnd::FillLeakList()
{
    const auto rows = m_logic->GetLeakRows();
    m_leaks->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const auto& row = rows[size_t(r)];
        // The order must match the column headings set in the constructor: name, type, D, W, L, R.
        const QString texts[] = {row.name, row.type, row.depth, row.width, row.length, row.resistance};
        for (int c = 0; c < 6; ++c)
            m_leaks->setItem(r, c, Cell(texts[c]));
    }
    // Changing the row count can move or drop the current row, so the buttons are set again.
    UpdateControls();
}

void CDlgLeakClfWnd::UpdateControls()
{
    const bool shell = !m_logic->GetShell().isEmpty();
    // Edit and Delete need a chosen shell and a current row within the list. With three leaks,
    // rows 0 to 2 qualify and -1 does not.
    const bool leak = shell && m_leaks->currentRow() >= 0 && m_leaks->currentRow() < m_leaks->rowCount();
    GetButton(2002)->setEnabled(shell);
    GetButton(2003)->setEnabled(leak);
    GetButton(4566)->setEnabled(leak);
    m_ok->setEnabled(m_logic->IsOkEnabled());
}

void CDlgLeakClfWnd::OnAdd()
{
    CDlgLeakProps props;
    if (!m_logic->PrepareNewLeak(props))
        return;
    // The window keeps its own copy, so the local properties may go out of scope here.
    OpenProps(props);
}

void CDlgLeakClfWnd::OnEdit()
{
    CDlgLeakProps props;
    CMElement* il = nullptr;
    if (!m_logic->PrepareEditLeak(m_leaks->currentRow(), props, il))
        return;
    if (il) {
        // A measured leak is edited through its spectrum, not its sizes.
        ModifyDialogHost().OpenTableWindow(il);
        return;
    }
    OpenProps(props);
}

void CDlgLeakClfWnd::OnDelete()
{
    // Read before the list is refilled, because refilling can change the current row.
    const int row = m_leaks->currentRow();
    // Properties still open on a leak must not outlive it.
    CloseProps();
    if (!m_logic->DeleteLeak(row))
        return;
    FillLeakList();
    // Selects the leak that moved into the freed place, or the new last one. Deleting row 2 of
    // three leaves two rows and selects min(2, 1) = 1; deleting the only leak gives -1, no
    // selection.
    SelectLeakRow(std::min(row, m_leaks->rowCount() - 1));
    UpdateControls();
}

// Replaces any properties window still open, so there is one at most. OK in the new one calls
// ApplyProps, and its result decides whether that window closes.
void CDlgLeakClfWnd::OpenProps(const CDlgLeakProps& props)
{
    CloseProps();
    m_props = new CDlgLeakPropsWnd(props, [this](const CDlgLeakProps& p) { return ApplyProps(p); }, this);
    m_props->show();
}

void CDlgLeakClfWnd::CloseProps()
{
    if (CDlgLeakPropsWnd* props = m_props) {
        // Cleared before disposal, so a nested call finds nothing left to close.
        m_props = nullptr;
        CZoModalLoop::Dispose(props);
    }
}

// Runs inside the properties window's accept, so it must not close that window itself. False keeps
// it open with the typed values.
bool CDlgLeakClfWnd::ApplyProps(const CDlgLeakProps& props)
{
    if (!m_logic->ApplyProps(props))
        return false;
    const int row = m_leaks->currentRow();
    FillLeakList();
    // A new leak is looked for in the last row: with three leaks before, the list now has four and
    // row 3 is selected. An edited leak keeps its row.
    SelectLeakRow(props.IsNew() ? m_leaks->rowCount() - 1 : row);
    UpdateControls();
    return true;
}

void CDlgLeakClfWnd::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the dialog: the edits would be lost without a word.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgLeakClfWnd::accept()
{
    // Values typed in the properties window but not confirmed there are dropped, even when OnOK
    // then refuses and this dialog stays open.
    CloseProps();
    if (!m_logic->OnOK())
        return;
    QDialog::accept();
}

// The window's close box ends here too, since QDialog turns a close into reject.
void CDlgLeakClfWnd::reject()
{
    CloseProps();
    QDialog::reject();
}

CDlgLeakClfWnd* OpenLeakClfDialog(int modelIndex, QWidget* parent)
{
    if (g_dialog)
        return nullptr;
    g_dialog = new CDlgLeakClfWnd(modelIndex, parent);
    g_dialog->show();
    return g_dialog;
}

CDlgLeakClfWnd* GetLeakClfDialog()
{
    return g_dialog;
}

void CloseLeakClfDialog()
{
    if (CDlgLeakClfWnd* dlg = g_dialog) {
        // Cleared first, so GetLeakClfDialog already returns null while the dialog is being
        // disposed of.
        g_dialog = nullptr;
        CZoModalLoop::Dispose(dlg);
    }
}
