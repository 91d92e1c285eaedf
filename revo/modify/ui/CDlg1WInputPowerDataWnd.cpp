/*
 * Shows the one-watt data sets in a combo and the chosen set's subsystems as checkable rows, with
 * m_logic holding the data and this class mirroring it. Data normally flows one way: a handler
 * changes m_logic, then ShowBox and ShowRows rebuild the widgets from it. The check marks are the
 * exception. They live in the list items until ReadChecks copies them into m_logic, so that call
 * must come before anything that stores, compares or rebuilds the rows. Closing is not done here
 * but requested from the project window by message.
 */
#include "ui/CDlg1WInputPowerDataWnd.h"

#include "ui/CDlgEditInputValuesWnd.h"
#include "ui/IModifyDialogHost.h"

#include "model/CHSEAGeneralData.h"

#include "element/CZoFunc.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgOneWattDialog = 5085;
constexpr int kClose = 2;

} // namespace

CDlg1WInputPowerDataWnd::CDlg1WInputPowerDataWnd(CHSEAProject* base, QWidget* parent)
    : QDialog(parent), m_logic(base)
{
    setObjectName(QString::number(CDlg1WInputPowerData::kResource));
    setWindowTitle(tr("One-Watt Input Power Data"));
    setModal(false);
    m_box = new QComboBox(this);
    m_box->setObjectName(QStringLiteral("4779"));
    m_box->setMinimumContentsLength(24);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4210"));
    auto* setRow = new QHBoxLayout;
    setRow->addWidget(m_box, 1);
    setRow->addWidget(AddButton(2231, tr("New")));
    setRow->addWidget(AddButton(2232, tr("Delete")));
    setRow->addWidget(AddButton(4781, tr("Rename...")));
    auto* funcRow = new QHBoxLayout;
    funcRow->addWidget(AddButton(2002, tr("Add Source...")));
    funcRow->addWidget(AddButton(2003, tr("Delete")));
    funcRow->addWidget(AddButton(4778, tr("Edit Values...")));
    funcRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* closeButton = AddButton(4800, tr("Close"));
    buttons->addButton(closeButton, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(setRow);
    layout->addWidget(m_list);
    layout->addLayout(funcRow);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlg1WInputPowerDataWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlg1WInputPowerDataWnd::reject);
    connect(closeButton, &QPushButton::clicked, this, &CDlg1WInputPowerDataWnd::AskClose);
    // QComboBox emits activated for user choices but not for setCurrentIndex, so ShowBox can
    // rebuild the combo without re-entering OnChooseDataSet.
    connect(m_box, qOverload<int>(&QComboBox::activated), this, &CDlg1WInputPowerDataWnd::OnChooseDataSet);
    connect(GetButton(2231), &QPushButton::clicked, this, &CDlg1WInputPowerDataWnd::OnNew);
    connect(GetButton(2232), &QPushButton::clicked, this, &CDlg1WInputPowerDataWnd::OnDelete);
    connect(GetButton(4781), &QPushButton::clicked, this, &CDlg1WInputPowerDataWnd::OnRename);
    connect(GetButton(2002), &QPushButton::clicked, this, &CDlg1WInputPowerDataWnd::OnAddSource);
    connect(GetButton(2003), &QPushButton::clicked, this, &CDlg1WInputPowerDataWnd::OnDeleteFunction);
    connect(GetButton(4778), &QPushButton::clicked, this, &CDlg1WInputPowerDataWnd::OnEditValues);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CDlg1WInputPowerDataWnd::OnEditValues);
    // The notice arrives while a deletion is still running, so it touches no data and just queues
    // OnSomethingGone for the event loop. If three listed sets go in one operation, the first
    // notice queues the call and the other two return at the flag, which gives one refresh.
    m_logic.SetGoneNotice([this] {
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        QMetaObject::invokeMethod(this, &CDlg1WInputPowerDataWnd::OnSomethingGone, Qt::QueuedConnection);
    });
    // Runs last because it ends in UpdateButtons, which looks up buttons by id and needs them to
    // exist.
    FillDataSetBox();
}

// Runs from the event loop after a deletion. Without a model project it empties the controls and
// asks the project window to close the dialog. Otherwise it refills the combo and restores the
// marks the user had not yet stored.
void CDlg1WInputPowerDataWnd::OnSomethingGone()
{
    // Cleared first, so that a further deletion can queue another refresh.
    m_refreshPending = false;
    if (!m_logic.GetModelProject()) {
        FillDataSetBox();
        ModifyDialogHost().ProjectWindowMessage(kMsgOneWattDialog, kClose, 0);
        return;
    }
    // The checks not yet stored stay with the set that stays chosen.
    ReadChecks();
    const C1WInputPowerData* before = m_logic.GetChosen();
    // This is a copy, taken after ReadChecks, because the refill below may replace the rows in
    // m_logic.
    const std::vector<CDlg1WInputPowerData::Row> rows = m_logic.GetRows();
    m_logic.RefillKeepingChoice();
    // The old set may already be deleted, so its pointer is compared but not dereferenced. Marks
    // are restored by row index, which makes sense just when the same set is still chosen and has
    // as many rows as before.
    if (before && m_logic.GetChosen() == before && m_logic.GetRows().size() == rows.size())
        for (size_t i = 0; i < rows.size(); ++i)
            m_logic.SetRowChecked(int(i), rows[i].checked);
    ShowBox();
    ShowRows();
}

QPushButton* CDlg1WInputPowerDataWnd::AddButton(int id, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    return b;
}

// Finds the child whose object name is the id in decimal, as AddButton set it, and returns null
// for an id without a button.
QPushButton* CDlg1WInputPowerDataWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void CDlg1WInputPowerDataWnd::UpdateButtons()
{
    const bool chosen = m_logic.GetChosen() != nullptr;
    // These four act on a chosen set. New and Add Source stay enabled, since they can be used when
    // there is none.
    for (int id : {2003, 4778, 2232, 4781})
        GetButton(id)->setEnabled(chosen);
}

void CDlg1WInputPowerDataWnd::ShowBox()
{
    m_box->clear();
    for (const auto& e : m_logic.GetDataSets())
        m_box->addItem(e.name);
    // With nothing chosen, an index of -1 leaves the combo blank instead of showing the first name
    // that addItem selected.
    m_box->setCurrentIndex(m_logic.GetChosenIndex());
}

void CDlg1WInputPowerDataWnd::FillDataSetBox()
{
    m_logic.FillDataSetBox();
    ShowBox();
    FillSubsystemList();
}

void CDlg1WInputPowerDataWnd::FillSubsystemList()
{
    m_logic.FillSubsystemList();
    ShowRows();
}

// Rebuilds the list from m_logic, so marks not yet passed through ReadChecks are lost here.
void CDlg1WInputPowerDataWnd::ShowRows()
{
    m_list->clear();
    for (const auto& row : m_logic.GetRows()) {
        auto* item = new QListWidgetItem(row.subsystem, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
    }
    UpdateButtons();
}

// Row i of the list is row i of m_logic, because ShowRows adds the items in that order.
void CDlg1WInputPowerDataWnd::ReadChecks()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_logic.SetRowChecked(i, m_list->item(i)->checkState() == Qt::Checked);
}

void CDlg1WInputPowerDataWnd::OnChooseDataSet(int index)
{
    m_logic.ChooseDataSet(index);
    FillSubsystemList();
}

void CDlg1WInputPowerDataWnd::OnNew()
{
    m_logic.NewDataSet();
    ShowBox();
    FillSubsystemList();
}

void CDlg1WInputPowerDataWnd::OnDelete()
{
    m_logic.DeleteDataSet();
    FillDataSetBox();
}

void CDlg1WInputPowerDataWnd::OnRename()
{
    C1WInputPowerData* set = m_logic.GetChosen();
    if (!set)
        return;
    QString name = set->GetName();
    // The name goes in as the present one and comes back as the user's text. A false result leaves
    // the set untouched.
    if (!ModifyDialogHost().AskRename(name, this))
        return;
    m_logic.RenameDataSet(name);
    ShowBox();
    FillSubsystemList();
}

// Adds a source in two steps around a question to the user. BeginAddSource supplies the set,
// creating one if needed, and FinishAddSource completes it with the subsystem name.
void CDlg1WInputPowerDataWnd::OnAddSource()
{
    bool created = false;
    C1WInputPowerData* set = m_logic.BeginAddSource(created);
    if (!set)
        return;
    // A newly created set is shown before the question, so the user sees it in the combo while
    // choosing.
    if (created) {
        ShowBox();
        FillSubsystemList();
    }
    // The dialog can be destroyed while the question is open. After that even m_logic is gone, so
    // self is tested before any member is used.
    QPointer<CDlg1WInputPowerDataWnd> self(this);
    QString name;
    const bool ok = ModifyDialogHost().AskSubsystem(m_logic.GetModelProject(), name, this);
    if (!self)
        return;
    // Cancelled: a new data set keeps its first name, without functions.
    if (ok)
        m_logic.FinishAddSource(set, created, name);
    ShowBox();
    FillSubsystemList();
}

void CDlg1WInputPowerDataWnd::OnDeleteFunction()
{
    m_logic.DeleteFunction(m_list->currentRow());
    FillSubsystemList();
}

void CDlg1WInputPowerDataWnd::OnEditValues()
{
    // The values are edited here, not in the read-only table window, and reach the model on OK.
    auto* f = dynamic_cast<CZoFunc*>(m_logic.GetFunction(m_list->currentRow()));
    // The cast gives null when no row is current or the function is of another type, and then
    // nothing opens. The host is told after an accepted edit, not after a cancelled one.
    if (f && CDlgEditInputValuesWnd::Edit(*f, this))
        ModifyDialogHost().FunctionValuesChanged(f);
}

// Stores the marks and refills the list if OnOK succeeds. QDialog::accept is not called, so this
// function itself does not hide the dialog.
void CDlg1WInputPowerDataWnd::accept()
{
    ReadChecks();
    if (m_logic.OnOK())
        FillSubsystemList();
}

// Passes the marks on first, so that CanClose judges what the user sees. If it refuses, no close
// message is sent and the dialog stays.
void CDlg1WInputPowerDataWnd::AskClose()
{
    ReadChecks();
    if (m_logic.CanClose())
        ModifyDialogHost().ProjectWindowMessage(kMsgOneWattDialog, kClose, 0);
}

// Cancel and the Escape key both arrive here. QDialog::reject would hide the dialog without asking
// CanClose.
void CDlg1WInputPowerDataWnd::reject()
{
    AskClose();
}

void CDlg1WInputPowerDataWnd::closeEvent(QCloseEvent* event)
{
    // The window's close box asks as Close does; the project window deletes the dialog.
    event->ignore();
    AskClose();
}
