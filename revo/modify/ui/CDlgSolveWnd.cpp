/*
 * Shows the state of a CDlgSolve in widgets and runs its solve from the OK handler. UpdateControls
 * copies the logic's fields to the widgets and ReadControls copies them back, so a handler reads
 * first, lets the logic act, and then updates. accept stays on the stack for the whole solve while
 * the window still takes input, so closing or cancelling meanwhile only leaves a request that
 * accept handles once OnOK returns. A file-level guarded pointer holds the single instance for the
 * open, get and close functions.
 */
#include "ui/CDlgSolveWnd.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoCancelButton.h"
#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgEnergyCheckWnd.h"
#include "ui/IModifyDialogHost.h"

#include "modify/RevoModifyStringIds.h"
#include "shell/CRevoCommandTarget.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CMElement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Turns null by itself when the dialog is deleted, for example by its parent.
QPointer<CDlgSolveWnd> g_dialog;

} // namespace

CDlgSolveWnd::CDlgSolveWnd(int modelIndex, bool ordinaryKind, QWidget* parent)
    : CRunDialog(parent)
    , m_logic(std::make_unique<CDlgSolve>(modelIndex, ordinaryKind))
{
    setObjectName(QString::number(CDlgSolve::kResource));
    setWindowTitle(ordinaryKind ? tr("Solve") : tr("Solve by One Watt"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1022"));
    m_list->setMinimumWidth(500);

    m_baseInput = new QPushButton(tr("Base Model Input"), this);
    m_baseInput->setObjectName(QStringLiteral("4309"));
    m_baseInput->setCheckable(true);
    m_ownInput = new QPushButton(tr("This Model Input"), this);
    m_ownInput->setObjectName(QStringLiteral("1010"));
    m_ownInput->setCheckable(true);
    m_edit = new QPushButton(tr("Edit Input Powers..."), this);
    m_edit->setObjectName(QStringLiteral("4778"));
    m_checkAll = new QCheckBox(tr("Check all"), this);
    m_checkAll->setObjectName(QStringLiteral("1038"));

    auto* dataBox = new QGroupBox(tr("Model data"), this);
    auto* hybrid = new QRadioButton(tr("Hybrid SEA data"), dataBox);
    hybrid->setObjectName(QStringLiteral("4305"));
    auto* analytical = new QRadioButton(tr("Analytical SEA data"), dataBox);
    analytical->setObjectName(QStringLiteral("4306"));
    m_choice = new QButtonGroup(this);
    // The button ids are the logic's own constants, so checkedId can be stored in
    // m_modelDataChoice without translation.
    m_choice->addButton(hybrid, CDlgSolve::kHybridData);
    m_choice->addButton(analytical, CDlgSolve::kAnalyticalData);
    auto* dataLayout = new QVBoxLayout(dataBox);
    dataLayout->addWidget(hybrid);
    dataLayout->addWidget(analytical);

    auto* outputBox = new QGroupBox(tr("Outputs"), this);
    m_cavity = new QComboBox(outputBox);
    m_cavity->setObjectName(QStringLiteral("4779"));
    m_cavity->setEditable(false);
    m_spl = new QCheckBox(tr("SPL"), outputBox);
    m_spl->setObjectName(QStringLiteral("1007"));
    m_splByPlate = new QCheckBox(tr("SPLs by plate"), outputBox);
    m_splByPlate->setObjectName(QStringLiteral("1012"));
    m_splBySource = new QCheckBox(tr("SPLs by source"), outputBox);
    m_splBySource->setObjectName(QStringLiteral("1014"));
    m_energyCheck = new QCheckBox(tr("Check modal energies"), outputBox);
    m_energyCheck->setObjectName(QStringLiteral("1016"));
    auto* outputLayout = new QGridLayout(outputBox);
    outputLayout->addWidget(new QLabel(tr("Cavity:"), outputBox), 0, 0);
    outputLayout->addWidget(m_cavity, 0, 1);
    outputLayout->addWidget(m_spl, 1, 0);
    outputLayout->addWidget(m_splByPlate, 1, 1);
    outputLayout->addWidget(m_splBySource, 2, 0);
    outputLayout->addWidget(m_energyCheck, 2, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setText(tr("Solve"));
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    // While the model solves it is the window's only live button: no stray key may press it.
    CZoCancelButton::Apply(m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &CDlgSolveWnd::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgSolveWnd::reject);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_baseInput);
    sourceRow->addWidget(m_ownInput);
    sourceRow->addStretch();
    sourceRow->addWidget(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sourceRow);
    layout->addWidget(m_list);
    layout->addWidget(m_checkAll);
    layout->addWidget(dataBox);
    layout->addWidget(outputBox);
    layout->addWidget(buttons);

    // The handlers hang on clicked, which setChecked does not emit. UpdateControls can therefore
    // set the boxes and buttons without calling the handlers again.
    connect(m_baseInput, &QPushButton::clicked, this, [this] { OnInputSource(false); });
    connect(m_ownInput, &QPushButton::clicked, this, [this] { OnInputSource(true); });
    connect(m_checkAll, &QCheckBox::clicked, this, &CDlgSolveWnd::OnCheckAll);
    connect(m_edit, &QPushButton::clicked, this, &CDlgSolveWnd::OnEditInputPower);

    // The model project going by any path: no more input, then the dialog closes from the event
    // loop (a solve running is cancelled first).
    m_logic->SetProjectGone([this] {
        // A disabled window would also disable Cancel, so during a solve it stays enabled and the
        // posted RequestClose does the rest.
        if (!m_logic->IsSolving())
            setEnabled(false);
        CZoModalLoop::Post(this, [this] { RequestClose(); });
    });
    m_logic->SetEnergyCheckHandler([this](CDlgEnergyCheck& check) {
        // The window lives on this handler's stack, so it is gone before control returns to the
        // logic.
        CDlgEnergyCheckWnd window(check, this);
        CZoModalDialogs::Exec(window);
    });

    // Opening: the source buttons only for a modified model solving ordinary data sets.
    if (m_logic->CanChooseInputSource()) {
        m_baseInput->setChecked(true);
        m_ownInput->setChecked(false);
    } else {
        m_baseInput->hide();
        m_ownInput->hide();
        // Hidden buttons are disabled as well; SetSolvingState asks CanChooseInputSource again so
        // that the end of a solve does not enable them.
        m_baseInput->setEnabled(false);
        m_ownInput->setEnabled(false);
    }
    // The lists are filled in the logic first, because UpdateControls only copies what the logic
    // already holds.
    m_logic->FillDataSetList();
    m_logic->FillCavityBox();
    UpdateControls();
}

CDlgSolveWnd::~CDlgSolveWnd()
{
    // The guarded pointer would turn null only in the base class destructors; clearing it here
    // hides the dialog before its members are destroyed.
    if (g_dialog == this)
        g_dialog = nullptr;
}

QCheckBox* CDlgSolveWnd::GetCheckBox(int id) const
{
    // Looks the control up by object name and type. Id 1007 gives the SPL box, while 4309 gives
    // null here because that control is a push button.
    return findChild<QCheckBox*>(QString::number(id));
}

QPushButton* CDlgSolveWnd::GetButton(int id) const
{
    // The two standard buttons get no numeric object name, so they are found by their
    // QDialogButtonBox values instead.
    if (id == QDialogButtonBox::Ok)
        return m_ok;
    if (id == QDialogButtonBox::Cancel)
        return m_cancel;
    return findChild<QPushButton*>(QString::number(id));
}

void CDlgSolveWnd::UpdateControls()
{
    const CDlgSolve& l = *m_logic;
    // The list is rebuilt from nothing, item i standing for logic row i. ReadControls relies on
    // this matching order, so the list must not be sorted or filtered on its own.
    m_list->clear();
    for (const CDlgSolve::Row& row : l.GetRows()) {
        auto* item = new QListWidgetItem(row.name, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_cavity->clear();
    m_cavity->addItems(l.GetCavities());
    // A cavity missing from the list gives index -1, which leaves the box without a choice; the
    // next ReadControls then stores an empty name.
    m_cavity->setCurrentIndex(l.GetCavities().indexOf(l.m_cavity));
    // An id without a button gives null, and the radio buttons stay as they were.
    if (QAbstractButton* b = m_choice->button(l.m_modelDataChoice))
        b->setChecked(true);
    m_spl->setChecked(l.m_spl);
    m_splByPlate->setChecked(l.m_splByPlate);
    m_splBySource->setChecked(l.m_splBySource);
    m_checkAll->setChecked(l.m_checkAll);
    m_energyCheck->setChecked(l.m_energyCheck);
}

void CDlgSolveWnd::ReadControls()
{
    CDlgSolve& l = *m_logic;
    // Both counts bound the loop, so a list and a row set of different length cannot be overrun:
    // with 5 items and 3 rows only rows 0 to 2 are written.
    for (int i = 0; i < m_list->count() && i < int(l.GetRows().size()); ++i)
        l.SetRowChecked(i, m_list->item(i)->checkState() == Qt::Checked);
    l.m_cavity = m_cavity->currentText();
    // checkedId is -1 when no radio button is checked; hybrid data is the fallback.
    l.m_modelDataChoice = m_choice->checkedId() < 0 ? CDlgSolve::kHybridData : m_choice->checkedId();
    l.m_spl = m_spl->isChecked();
    l.m_splByPlate = m_splByPlate->isChecked();
    l.m_splBySource = m_splBySource->isChecked();
    l.m_checkAll = m_checkAll->isChecked();
    l.m_energyCheck = m_energyCheck->isChecked();
}

void CDlgSolveWnd::RefillList()
{
    // Reading first saves the user's options, which UpdateControls would otherwise overwrite with
    // the logic's older values.
    ReadControls();
    m_logic->FillDataSetList();
    UpdateControls();
}

void CDlgSolveWnd::OnInputSource(bool own)
{
    if (!m_logic->CanChooseInputSource())
        return;
    ReadControls();
    m_logic->OnInputSource(own);
    // The click has already toggled the checkable button, so both are set again from the logic.
    // Clicking the pressed button releases it, and this presses it again if the logic still
    // reports that source, which leaves exactly one down.
    m_baseInput->setChecked(!m_logic->IsOwnInputData());
    m_ownInput->setChecked(m_logic->IsOwnInputData());
    UpdateControls();
}

void CDlgSolveWnd::OnCheckAll()
{
    // The click has already changed the box, so this read hands the logic the new "Check all"
    // state together with the current row checks.
    ReadControls();
    m_logic->OnCheckAll();
    UpdateControls();
}

void CDlgSolveWnd::OnEditInputPower()
{
    const CDlgSolve::Request r = m_logic->GetEditInputPowerRequest();
    ModifyDialogHost().ProjectWindowMessage(r.message, r.command, r.index);
    // The input dialogs are modeless: the list shows the state at the time of the click.
    RefillList();
}

void CDlgSolveWnd::SetSolvingState(bool solving)
{
    // During a solve all six go off. Afterwards four come back unconditionally, while the two
    // source buttons come back only if the logic allows a choice of source.
    for (QWidget* w : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_baseInput), static_cast<QWidget*>(m_ownInput),
                       static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_checkAll), static_cast<QWidget*>(m_ok)})
        w->setEnabled(!solving && (w != m_baseInput && w != m_ownInput ? true : m_logic->CanChooseInputSource()));
    // Disabling a group box disables the controls inside it, which covers the radio buttons, the
    // cavity box and the output options.
    for (QGroupBox* box : findChildren<QGroupBox*>())
        box->setEnabled(!solving);
    m_cancel->setEnabled(true);
    emit solvingChanged(solving);
}

void CDlgSolveWnd::accept()
{
    // The window takes input while OnOK runs, so a second OK could arrive here; it must not start
    // a solve inside the first.
    if (m_logic->IsSolving())
        return;
    ReadControls();
    bool closeNow = false;
    {
        // Every command waits, and only this dialog takes input, until the solve ended: the solve's
        // loop runs with this window as its own (modal for the whole program meanwhile), so its
        // Cancel and close box stop the solve.
        CRevoCommandTarget::CBusyScope busy;
        // Declared after the busy scope and so ended before it. Both end with this block, before
        // the dialog closes or shows a message.
        const CZoModalLoop::CScope run(CZoModalLoop::Kind::Work, this);
        SetSolvingState(true);
        closeNow = m_logic->OnOK();
        SetSolvingState(false);
    }
    // A close requested during the solve wins even if the logic would keep the dialog open, and
    // the return skips the message and the refill.
    if (closeNow || m_closeWhenDone) {
        setResult(QDialog::Accepted);
        close();
        return;
    }
    if (m_logic->WasCancelled())
        RevoContext().UserInteraction().ShowMessage(RevoModifyText(RevoModifyStr::MsgSolveCancelled),
                                                    IRevoUserInteraction::kOk | IRevoUserInteraction::kIconInformation);
    // Stays open: the list shows what exists now.
    RefillList();
}

void CDlgSolveWnd::reject()
{
    // A true result means the press was spent on the running solve, so the window stays until
    // accept finishes.
    if (CancelRun())
        return;
    setResult(QDialog::Rejected);
    close();
}

void CDlgSolveWnd::RequestClose()
{
    if (m_logic->IsSolving()) {
        // The solve's handler is still on the stack: the dialog goes when it returns.
        m_closeWhenDone = true;
        // Only asks for the stop. accept reads m_closeWhenDone after OnOK has returned and closes
        // the dialog then.
        m_logic->RequestCancel();
        return;
    }
    close();
}

// This and RequestRunCancel are the overrides through which the base class sees and stops the
// solve.
bool CDlgSolveWnd::IsRunWorking() const
{
    return m_logic->IsSolving();
}

void CDlgSolveWnd::RequestRunCancel()
{
    m_logic->RequestCancel();
}

void CDlgSolveWnd::Closed()
{
    // Gone at once for OpenSolveDialog, though the object itself is deleted later.
    if (g_dialog == this)
        g_dialog = nullptr;
}

CDlgSolveWnd* OpenSolveDialog(int modelIndex, bool ordinaryKind, QWidget* parent)
{
    // An open dialog is left as it is, even if it belongs to another model; the null tells the
    // caller that nothing was made.
    if (g_dialog)
        return nullptr;
    g_dialog = new CDlgSolveWnd(modelIndex, ordinaryKind, parent);
    g_dialog->show();
    return g_dialog;
}

CDlgSolveWnd* GetSolveDialog()
{
    return g_dialog;
}

void CloseSolveDialog()
{
    // The dialog may still exist when this returns, since a running solve only gets marked for
    // closing.
    if (CDlgSolveWnd* dialog = g_dialog)
        dialog->RequestClose();
}
