/*
 * Runs the modeless editors of input power and input energy data sets on one shared base window.
 * The logic object holds the choice and the lists; the window passes button clicks to it and then
 * redraws the combo box and function list from it. Sets made with New are remembered until OK or
 * Cancel, because Cancel deletes them again. The energy variant adds a conversion to input powers
 * and exists at most once through the open function, with its pointer shared by the open, get and
 * close functions at the end.
 */
#include "ui/CDlgInputPowerDataWnd.h"

#include "ui/CDlgAddInputSubsystemWnd.h"
#include "ui/CDlgEditInputValuesWnd.h"
#include "ui/IModifyDialogHost.h"

#include "model/CHSEAGeneralData.h"
#include "model/IRevoProjectContext.h"

#include "element/CZoFunc.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The energy dialog opened last, null when there is none. Whether it still points to the dialog
// tells closeEvent who is closing: still set means the user, already cleared means
// CloseInputEnergyDataDialog.
QPointer<CDlgInputEnergyDataWnd> g_energyDialog;

constexpr int kClose = 2;

} // namespace

CDlgInputPowerDataWnd::CDlgInputPowerDataWnd(int modelIndex, QWidget* parent)
    : CDlgInputPowerDataWnd(std::make_unique<CDlgInputPowerData>(modelIndex), parent)
{
    setWindowTitle(tr("Input Power Data"));
}

CDlgInputPowerDataWnd::CDlgInputPowerDataWnd(std::unique_ptr<CDlgInputPowerData> logic, QWidget* parent)
    : QDialog(parent), m_logic(std::move(logic))
{
    // Build works through m_logic alone, so this constructor serves both variants; the logic
    // object passed in decides the resource name and the picker's behaviour.
    Build();
}

CDlgInputPowerDataWnd::~CDlgInputPowerDataWnd() = default;

void CDlgInputPowerDataWnd::Build()
{
    setObjectName(QString::number(m_logic->PickerAsksKind() ? CDlgInputEnergyData::kResource
                                                            : CDlgInputPowerData::kResource));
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
    funcRow->addWidget(AddButton(2002, tr("Add...")));
    funcRow->addWidget(AddButton(2003, tr("Delete")));
    funcRow->addWidget(AddButton(4778, tr("Edit Values...")));
    funcRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(setRow);
    layout->addWidget(m_list);
    layout->addLayout(funcRow);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgInputPowerDataWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgInputPowerDataWnd::reject);

    // activated fires for the user's choices only, so the clear and setCurrentIndex calls in
    // ShowBox do not come back here as a new choice.
    connect(m_box, qOverload<int>(&QComboBox::activated), this, &CDlgInputPowerDataWnd::OnChooseDataSet);
    connect(GetButton(2231), &QPushButton::clicked, this, &CDlgInputPowerDataWnd::OnNew);
    connect(GetButton(2232), &QPushButton::clicked, this, &CDlgInputPowerDataWnd::OnDelete);
    connect(GetButton(4781), &QPushButton::clicked, this, &CDlgInputPowerDataWnd::OnRename);
    connect(GetButton(2002), &QPushButton::clicked, this, &CDlgInputPowerDataWnd::OnAddFunction);
    connect(GetButton(2003), &QPushButton::clicked, this, &CDlgInputPowerDataWnd::OnDeleteFunction);
    connect(GetButton(4778), &QPushButton::clicked, this, &CDlgInputPowerDataWnd::OnEditValues);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CDlgInputPowerDataWnd::OnEditValues);
    // The refresh is queued so that it runs from the event loop, after the code that gave the
    // notice has finished. The flag merges notices: three in a row before the loop runs lead to
    // one refill.
    m_logic->SetGoneNotice([this] {
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        QMetaObject::invokeMethod(this, &CDlgInputPowerDataWnd::OnSomethingGone, Qt::QueuedConnection);
    });
    FillDataSetBox();
    // Opened on a model that has sets, the first is chosen so that Add and Edit work at once.
    if (m_logic->ChooseDataSet(0)) {
        m_box->setCurrentIndex(0);
        FillFunctionList();
    }
}

// The id becomes the object name, by which GetButton finds the button again. Build must therefore
// add a button before it connects it, since the lookup gives null for an unknown id.
QPushButton* CDlgInputPowerDataWnd::AddButton(int id, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    return b;
}

QPushButton* CDlgInputPowerDataWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void CDlgInputPowerDataWnd::UpdateButtons()
{
    // The buttons that need a chosen data set.
    const bool chosen = m_logic->HasChosen();
    // New is left out, as it must work while no set is chosen.
    for (int id : {2002, 2003, 4778, 2232, 4781})
        if (QPushButton* b = GetButton(id))
            b->setEnabled(chosen);
}

// Redraws the box from the logic's current list and choice without refilling the logic, so a
// caller that changed the sets has to update the logic first.
void CDlgInputPowerDataWnd::ShowBox()
{
    m_box->clear();
    for (const auto& e : m_logic->GetDataSets())
        m_box->addItem(e.name);
    m_box->setCurrentIndex(m_logic->GetChosenIndex());
}

void CDlgInputPowerDataWnd::FillDataSetBox()
{
    m_logic->FillDataSetBox();
    ShowBox();
    FillFunctionList();
}

void CDlgInputPowerDataWnd::OnSomethingGone()
{
    // Cleared before the refill, so that a notice arriving during it queues another refresh
    // instead of being lost.
    m_refreshPending = false;
    if (!m_logic->GetModelProject()) {
        // The project window closes the dialog; nothing is left to edit meanwhile.
        FillDataSetBox();
        ModifyDialogHost().ProjectWindowMessage(CloseMessage(), kClose, m_logic->GetModelIndex());
        return;
    }
    // Unlike FillDataSetBox, this asks the logic to keep the chosen set while the list is rebuilt,
    // as the loss may concern something else.
    m_logic->RefillKeepingChoice();
    ShowBox();
    FillFunctionList();
}

void CDlgInputPowerDataWnd::FillFunctionList()
{
    // List rows follow the order of GetFunctions, and OnDeleteFunction and OnEditValues pass the
    // current row back as an index. Sorting or filtering the widget alone would make them act on
    // the wrong function.
    m_logic->FillFunctionList();
    m_list->clear();
    for (const auto& f : m_logic->GetFunctions())
        m_list->addItem(f.subsystem);
    UpdateButtons();
}

void CDlgInputPowerDataWnd::OnChooseDataSet(int index)
{
    m_logic->ChooseDataSet(index);
    FillFunctionList();
}

void CDlgInputPowerDataWnd::OnNew()
{
    // Read before NewDataSet, which may itself mark the document as modified.
    const bool modified = RevoContext().IsDocumentModified();
    if (CHSEAGeneralData* made = m_logic->NewDataSet()) {
        // Only the first New records the earlier state; a second one would see the mark left by
        // the first.
        if (m_madeByNew.empty())
            m_modifiedBeforeNew = modified;
        // Kept as a guarded pointer because the set can be deleted before Cancel; reject skips the
        // guards that have become null.
        m_madeByNew.push_back(std::make_unique<CMElementPtr<CHSEAGeneralData>>(made));
        // Taken after each successful New, so that reject can tell whether anything was changed
        // since the last one.
        m_changeCountAfterNew = RevoContext().GetChangeCount();
    }
    ShowBox();
    FillFunctionList();
}

void CDlgInputPowerDataWnd::OnDelete()
{
    // An open picker aimed at this set is detached before the deletion, along with its callback,
    // so it does not go on adding functions to a set that is gone.
    if (CDlgAddInputSubsystemWnd* picker = GetAddInputSubsystemDialog())
        if (picker->Logic().GetTarget() == m_logic->GetChosen())
            picker->Retarget(nullptr, false, nullptr);
    // The deletion is made at once, as every change here but New (which Cancel takes back).
    if (m_logic->DeleteDataSet())
        RevoContext().SetDocumentModified();
    FillDataSetBox();
}

void CDlgInputPowerDataWnd::OnRename()
{
    CHSEAGeneralData* set = m_logic->GetChosen();
    if (!set)
        return;
    QString name = set->GetName();
    // AskRename edits the local copy of the name, so a cancelled question leaves the set
    // untouched.
    if (!ModifyDialogHost().AskRename(name, this))
        return;
    m_logic->RenameDataSet(name);
    ShowBox();
    FillFunctionList();
}

void CDlgInputPowerDataWnd::OnAddFunction()
{
    CHSEAGeneralData* set = m_logic->GetChosen();
    if (!set)
        return;
    CDlgAddInputSubsystemWnd* picker = OpenAddInputSubsystemDialog(m_logic->GetModelIndex(), this);
    if (!picker)
        return;
    // The picker keeps this callback, possibly longer than the dialog lives. The guarded pointer
    // turns a late call into nothing instead of a call on a destroyed window.
    QPointer<CDlgInputPowerDataWnd> self(this);
    picker->Retarget(set, m_logic->PickerAsksKind(), [self] {
        if (self)
            self->OnFunctionAdded();
    });
}

void CDlgInputPowerDataWnd::OnFunctionAdded()
{
    FillFunctionList();
}

void CDlgInputPowerDataWnd::OnDeleteFunction()
{
    m_logic->DeleteFunction(m_list->currentRow());
    FillFunctionList();
}

void CDlgInputPowerDataWnd::OnEditValues()
{
    // The values are edited here, not in the read-only table window, and reach the model on OK.
    auto* f = dynamic_cast<CZoFunc*>(m_logic->GetFunction(m_list->currentRow()));
    // The cast gives null when there is no function at that row or it is not a CZoFunc. The host
    // is told only when Edit reports values written to the function.
    if (f && CDlgEditInputValuesWnd::Edit(*f, this))
        ModifyDialogHost().FunctionValuesChanged(f);
}

void CDlgInputPowerDataWnd::reject()
{
    // Cancel takes back the sets made with New since the dialog opened; the rest of the changes
    // went into the model as they were made.
    if (CDlgAddInputSubsystemWnd* picker = GetAddInputSubsystemDialog(); picker && picker->parent() == this)
        CloseAddInputSubsystemDialog();
    // The list is moved out first, so a second pass through reject finds it empty and deletes
    // nothing twice.
    const std::vector<std::unique_ptr<CMElementPtr<CHSEAGeneralData>>> made = std::exchange(m_madeByNew, {});
    // Nothing but this dialog's New sets changed the document since the last New, and it was not
    // saved meanwhile (a save clears the mark, and the file then holds the sets that go now).
    const bool onlyNew = !made.empty() && RevoContext().GetChangeCount() == m_changeCountAfterNew
                         && RevoContext().IsDocumentModified();
    bool removed = false;
    for (const auto& guard : made) {
        CHSEAGeneralData* set = guard->Get();
        if (!set)
            continue;
        // The position is looked up anew for each set, because every OnDelete refills the list and
        // shifts the indices.
        const auto& sets = m_logic->GetDataSets();
        for (size_t i = 0; i < sets.size(); ++i)
            if (sets[i].dataSet == set && m_logic->ChooseDataSet(int(i))) {
                // OnDelete removes the chosen set, which is why ChooseDataSet has to succeed
                // first. The break is needed as the refill changes the list this loop walks.
                OnDelete();
                removed = true;
                break;
            }
    }
    // The deletions leave the choice unsettled, so the first remaining set is chosen, as when the
    // dialog opens.
    if (removed && m_logic->ChooseDataSet(0)) {
        m_box->setCurrentIndex(0);
        FillFunctionList();
    }
    // OnDelete has marked the document as modified by now. For a clean document, one New followed
    // directly by Cancel restores the clean state; a change counted after the last New keeps the
    // mark.
    if (removed)
        RevoContext().RestoreDocumentModified(onlyNew ? m_modifiedBeforeNew : true);
    QDialog::reject();
}

void CDlgInputPowerDataWnd::accept()
{
    // OK keeps the new sets: with the list empty, a reject that comes later while the window
    // closes takes nothing back.
    m_madeByNew.clear();
    // The project window closes the dialog.
    ModifyDialogHost().ProjectWindowMessage(CloseMessage(), kClose, m_logic->GetModelIndex());
}

// --- input energy ------------------------------------------------------------------------------------

CDlgInputEnergyDataWnd::CDlgInputEnergyDataWnd(int modelIndex, QWidget* parent)
    : CDlgInputPowerDataWnd(std::make_unique<CDlgInputEnergyData>(modelIndex), parent)
{
    setWindowTitle(tr("Input Energy Data"));
    // Closing destroys the window, so callers should fetch it through GetInputEnergyDataDialog
    // instead of keeping a pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QGroupBox(tr("Model data"), this);
    auto* hybrid = new QRadioButton(tr("Hybrid SEA data"), box);
    hybrid->setObjectName(QStringLiteral("4305"));
    auto* analytical = new QRadioButton(tr("Analytical SEA data"), box);
    analytical->setObjectName(QStringLiteral("4306"));
    m_choice = new QButtonGroup(this);
    m_choice->addButton(hybrid, CDlgInputEnergyData::kHybridData);
    m_choice->addButton(analytical, CDlgInputEnergyData::kAnalyticalData);
    hybrid->setChecked(true);
    auto* convert = AddButton(2579, tr("Convert to Input Powers"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(hybrid);
    row->addWidget(analytical);
    row->addStretch();
    row->addWidget(convert);
    // The button row is the last item of the base layout, so the box goes in just above it: with
    // the four items Build adds, it is inserted at index 3.
    if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout()))
        layout->insertWidget(layout->count() - 1, box);
    connect(convert, &QPushButton::clicked, this, &CDlgInputEnergyDataWnd::OnConvert);
}

CDlgInputEnergyDataWnd::~CDlgInputEnergyDataWnd()
{
    // Compared first, so that destroying an older dialog does not clear the pointer to a newer
    // one.
    if (g_energyDialog == this)
        g_energyDialog = nullptr;
}

void CDlgInputEnergyDataWnd::OnConvert()
{
    // checkedId is -1 when no button is checked; the hybrid data is used then.
    EnergyLogic().m_modelDataChoice = m_choice->checkedId() < 0 ? CDlgInputEnergyData::kHybridData : m_choice->checkedId();
    EnergyLogic().ApplyToModel();
    FillFunctionList();
}

void CDlgInputEnergyDataWnd::closeEvent(QCloseEvent* event)
{
    // The user's close (the window's close box) leaves the model as Cancel does: the sets made
    // with New go again. The program's own close forgets the dialog before it closes it.
    if (g_energyDialog == this) {
        // Cleared before reject, so that a close triggered from within it does not enter this
        // branch again.
        g_energyDialog = nullptr;
        // A dialog that is already hidden is not rejected a second time.
        if (isVisible())
            reject();
    }
    // The base closeEvent is not called, because QDialog's own would reject a visible dialog and
    // so take back the New sets even when the program closes it.
    event->accept();
}

CDlgInputEnergyDataWnd* OpenInputEnergyDataDialog(int modelIndex, QWidget* parent)
{
    // An open dialog is reused and only brought to the front; modelIndex and parent then have no
    // effect.
    if (!g_energyDialog)
        g_energyDialog = new CDlgInputEnergyDataWnd(modelIndex, parent);
    g_energyDialog->show();
    g_energyDialog->raise();
    return g_energyDialog;
}

CDlgInputEnergyDataWnd* GetInputEnergyDataDialog()
{
    return g_energyDialog;
}

void CloseInputEnergyDataDialog()
{
    if (CDlgInputEnergyDataWnd* dialog = g_energyDialog) {
        // Clearing the pointer before close makes closeEvent skip reject, so sets made with New
        // stay in the model. The local copy keeps the dialog reachable for the call.
        g_energyDialog = nullptr;
        dialog->close();
    }
}
