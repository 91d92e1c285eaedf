/*
 * Defines the trim parts of a cavity and the subsystems that belong to each, using three dialogs.
 * The main one keeps its working state in m_rules and works downwards: the cavity fills the part
 * list, the part fills the subsystem list, and the buttons follow. A small modal dialog asks for a
 * part's number and name, and a modeless picker sends subsystem names back through its Picked
 * signal. Changes are gathered in m_rules until accept calls Commit.
 */
#include "ui/CDlgDefinePartWnd.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoModalDialogs.h"

#include "modify/RevoModifyStringIds.h"

#include "trim/CZoSheetMetal.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// --- number and name -------------------------------------------------------------------------------

CDlgAddPartWnd::CDlgAddPartWnd(const CSheetMetalList& parts, int index, QWidget* parent)
    : QDialog(parent), m_rules(parts, index), m_number(new QLineEdit(this)), m_name(new QLineEdit(this))
{
    setObjectName(QString::number(CDlgAddPart::kResource));
    setWindowTitle(m_rules.IsNew() ? tr("Add Part") : RevoModifyText(RevoModifyStr::TitleEditPart));
    m_number->setObjectName(QStringLiteral("1043"));
    m_name->setObjectName(QStringLiteral("1044"));
    m_number->setText(m_rules.GetNumberText());
    m_name->setText(m_rules.GetNameText());
    auto* form = new QFormLayout;
    form->addRow(tr("Part No.:"), m_number);
    form->addRow(tr("Part name:"), m_name);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CDlgAddPartWnd::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both fields use this one test, so OK follows every edit of either text. It is called once
    // below because the first texts were set before the signals were connected.
    auto update = [this] { GetOkButton()->setEnabled(CDlgAddPart::CanOk(m_number->text(), m_name->text())); };
    connect(m_number, &QLineEdit::textChanged, this, update);
    connect(m_name, &QLineEdit::textChanged, this, update);
    update();
}

QPushButton* CDlgAddPartWnd::GetOkButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

// Check decides how OK ends: accepted, treated as a cancel, or refused with the dialog left open
// so that the user can correct the entry.
void CDlgAddPartWnd::accept()
{
    switch (m_rules.Check(m_number->text(), m_name->text())) {
    case CDlgAddPart::EResult::Ok:
        QDialog::accept();
        break;
    case CDlgAddPart::EResult::Cancel:
        // The caller then sees a result other than Accepted and leaves its parts unchanged.
        reject();
        break;
    case CDlgAddPart::EResult::Stay:
        break;
    }
}

// --- the picker --------------------------------------------------------------------------------------

CDlgPartPicker::CDlgPartPicker(QWidget* parent) : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QString::number(kResource));
    setWindowTitle(tr("Select Subsystem"));
    // Modeless, so the user can go on choosing parts in the definition dialog while the picker is
    // open.
    setModal(false);
    m_add = new QPushButton(tr("Add"), this);
    auto* close = new QPushButton(tr("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // Sends the name without closing, so several subsystems can be picked in a row. With no
    // current item nothing is sent.
    auto pick = [this] {
        if (QListWidgetItem* item = m_list->currentItem())
            emit Picked(item->text());
    };
    connect(m_add, &QPushButton::clicked, this, pick);
    connect(m_list, &QListWidget::itemDoubleClicked, this, pick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 320);
}

// Refills the list while keeping the user's place. The current entry is remembered by its text,
// because clear deletes the items; if that text is no longer offered, the selection is not
// restored.
void CDlgPartPicker::SetChoices(const QStringList& choices, const QStringList& marked)
{
    const QString current = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    m_list->clear();
    for (const QString& c : choices) {
        auto* item = new QListWidgetItem(c, m_list);
        // Held by another part: grey, and still pickable.
        if (marked.contains(c))
            item->setForeground(QColor(0xCE, 0xCE, 0xCE));
        if (c == current)
            m_list->setCurrentItem(item);
    }
}

// --- the definition dialog ---------------------------------------------------------------------------

CDlgDefinePartWnd::CDlgDefinePartWnd(CHSEAProject* project, int modelIndex, QWidget* parent)
    : QDialog(parent), m_rules(project, modelIndex)
{
    setObjectName(QString::number(CDlgDefinePart::kResource));
    setWindowTitle(tr("Define Trim Parts"));
    m_cavities = new QComboBox(this);
    m_cavities->setObjectName(QStringLiteral("4779"));
    m_parts = new QListWidget(this);
    m_parts->setObjectName(QStringLiteral("4782"));
    m_subsystems = new QListWidget(this);
    m_subsystems->setObjectName(QStringLiteral("1040"));
    m_addPart = new QPushButton(tr("Add Part..."), this);
    m_addPart->setObjectName(QStringLiteral("1029"));
    m_deletePart = new QPushButton(tr("Delete Part"), this);
    m_deletePart->setObjectName(QStringLiteral("1019"));
    m_addSubsystem = new QPushButton(tr("Add Subsystem..."), this);
    m_addSubsystem->setObjectName(QStringLiteral("1041"));
    m_removeSubsystem = new QPushButton(tr("Remove Subsystem"), this);
    m_removeSubsystem->setObjectName(QStringLiteral("1042"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Cavity:"), this), 0, 0);
    grid->addWidget(m_cavities, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Parts:"), this), 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Subsystems of the part:"), this), 1, 2);
    grid->addWidget(m_parts, 2, 0, 1, 2);
    grid->addWidget(m_subsystems, 2, 2);
    auto* partButtons = new QHBoxLayout;
    partButtons->addWidget(m_addPart);
    partButtons->addWidget(m_deletePart);
    grid->addLayout(partButtons, 3, 0, 1, 2);
    auto* subsystemButtons = new QHBoxLayout;
    subsystemButtons->addWidget(m_addSubsystem);
    subsystemButtons->addWidget(m_removeSubsystem);
    grid->addLayout(subsystemButtons, 3, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(m_buttons);

    m_cavities->addItems(m_rules.GetCavities());
    // No cavity is chosen at the start. This comes before the connect, so OnCavityChosen does not
    // run while the dialog is being built.
    m_cavities->setCurrentIndex(-1);
    connect(m_cavities, &QComboBox::currentIndexChanged, this, &CDlgDefinePartWnd::OnCavityChosen);
    connect(m_parts, &QListWidget::currentRowChanged, this, &CDlgDefinePartWnd::OnPartChosen);
    connect(m_parts, &QListWidget::itemDoubleClicked, this, &CDlgDefinePartWnd::EditPart);
    connect(m_subsystems, &QListWidget::currentRowChanged, this, &CDlgDefinePartWnd::UpdateButtons);
    connect(m_addPart, &QPushButton::clicked, this, &CDlgDefinePartWnd::AddPart);
    connect(m_deletePart, &QPushButton::clicked, this, &CDlgDefinePartWnd::DeletePart);
    connect(m_addSubsystem, &QPushButton::clicked, this, &CDlgDefinePartWnd::OpenPicker);
    connect(m_removeSubsystem, &QPushButton::clicked, this, &CDlgDefinePartWnd::RemoveSubsystem);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CDlgDefinePartWnd::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Disables the buttons that need a cavity or a part, as neither is chosen yet.
    UpdateButtons();
    resize(560, 400);
}

CDlgDefinePartWnd::~CDlgDefinePartWnd()
{
    // The picker's signal handler uses m_rules, so the picker is closed while the members still
    // exist.
    ClosePicker();
}

// Finds one of the four editing buttons by its numeric object name; any other id gives null.
QPushButton* CDlgDefinePartWnd::GetButton(int id) const
{
    for (QPushButton* b : {m_addPart, m_deletePart, m_addSubsystem, m_removeSubsystem})
        if (b->objectName() == QString::number(id))
            return b;
    return nullptr;
}

QPushButton* CDlgDefinePartWnd::GetOkButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

// Derives the button states from m_rules and the current subsystem row, so it has to run after
// each change to either. OK is enabled once m_rules reports a modification.
void CDlgDefinePartWnd::UpdateButtons()
{
    const bool cavity = !m_rules.GetCavity().isEmpty();
    const bool part = !m_rules.GetPartLabel().isEmpty();
    m_addPart->setEnabled(cavity);
    m_deletePart->setEnabled(part);
    m_addSubsystem->setEnabled(part);
    m_removeSubsystem->setEnabled(part && m_subsystems->currentItem());
    GetOkButton()->setEnabled(m_rules.IsModified());
}

void CDlgDefinePartWnd::OnCavityChosen()
{
    // The picker offers choices for a part of the cavity being left, so it is closed before the
    // cavity changes.
    ClosePicker();
    m_rules.ChooseCavity(m_cavities->currentText());
    FillPartList();
}

// Rebuilds the part list and keeps the chosen part if its label is still there. Otherwise the
// choice in m_rules is cleared too, so the list and m_rules agree.
void CDlgDefinePartWnd::FillPartList()
{
    const QString chosen = m_rules.GetPartLabel();
    {
        // Clearing the list emits currentRowChanged, and OnPartChosen would then wipe the chosen
        // part in m_rules before it could be selected again.
        const QSignalBlocker block(m_parts);
        m_parts->clear();
        m_parts->addItems(m_rules.GetPartLabels());
        const auto found = m_parts->findItems(chosen, Qt::MatchExactly);
        if (!chosen.isEmpty() && !found.isEmpty())
            m_parts->setCurrentItem(found.first());
        else
            m_rules.ChoosePart(QString());
    }
    // The blocked signal did not reach OnPartChosen, so the subsystem list is filled here.
    FillSubsystemList();
}

// Follows the current row, passing an empty label when there is none. An open picker gets new
// choices, since they depend on the chosen part.
void CDlgDefinePartWnd::OnPartChosen()
{
    m_rules.ChoosePart(m_parts->currentItem() ? m_parts->currentItem()->text() : QString());
    FillSubsystemList();
    RefreshPicker();
}

// Ends with UpdateButtons, so callers that refill the subsystems need not update the buttons
// themselves.
void CDlgDefinePartWnd::FillSubsystemList()
{
    m_subsystems->clear();
    m_subsystems->addItems(m_rules.GetSubsystems());
    UpdateButtons();
}

void CDlgDefinePartWnd::AddPart()
{
    if (m_rules.GetCavity().isEmpty())
        return;
    // The index -1 stands for a new part, whereas EditPart passes the position of an existing one.
    CDlgAddPartWnd dlg(m_rules.GetParts(), -1, this);
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
        return;
    m_rules.AddPart(dlg.GetPartNo(), dlg.GetPartName());
    FillPartList();
}

// Reached by double-clicking a part. A label that m_rules cannot find gives a negative index, and
// no dialog opens.
void CDlgDefinePartWnd::EditPart()
{
    const int index = m_rules.IndexOfLabel(m_rules.GetPartLabel());
    if (index < 0)
        return;
    CDlgAddPartWnd dlg(m_rules.GetParts(), index, this);
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
        return;
    m_rules.EditPart(m_rules.GetPartLabel(), dlg.GetPartNo(), dlg.GetPartName());
    FillPartList();
}

void CDlgDefinePartWnd::DeletePart()
{
    if (m_rules.DeletePart(m_rules.GetPartLabel()))
        FillPartList();
}

void CDlgDefinePartWnd::OpenPicker()
{
    if (m_rules.GetPartLabel().isEmpty())
        return;
    // One picker is reused while it is open. Its handler asks m_rules at the moment of the pick,
    // so a name goes to the part chosen then, not to the one chosen when the picker was opened.
    if (!m_picker) {
        m_picker = new CDlgPartPicker(this);
        m_picker->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_picker, &CDlgPartPicker::Picked, this, [this](const QString& name) {
            // A refused name changes nothing, so neither list is rebuilt.
            if (!m_rules.AddPickedSubsystem(name))
                return;
            FillSubsystemList();
            RefreshPicker();
        });
    }
    m_picker->show();
    RefreshPicker();
}

// Does nothing without a picker, so other methods can call it after any change.
void CDlgDefinePartWnd::RefreshPicker()
{
    if (m_picker)
        m_picker->SetChoices(m_rules.GetPickerChoices(), m_rules.GetPickerMarked());
}

// The member is set to null before the object is disposed of, so m_picker no longer refers to it
// and OpenPicker will make a new one.
void CDlgDefinePartWnd::ClosePicker()
{
    if (m_picker)
        m_picker->close();
    CDlgPartPicker* picker = m_picker;
    m_picker = nullptr;
    CZoModalLoop::Dispose(picker);
}

// Needs a current row and the consent of m_rules. The picker is refreshed as well, because a
// removal can change what it offers or marks.
void CDlgDefinePartWnd::RemoveSubsystem()
{
    if (!m_subsystems->currentItem() || !m_rules.RemoveSubsystem(m_subsystems->currentItem()->text()))
        return;
    FillSubsystemList();
    RefreshPicker();
}

void CDlgDefinePartWnd::accept()
{
    ClosePicker();
    // If Commit fails the dialog stays open with its working state, although the picker has been
    // closed by then.
    if (m_rules.Commit())
        QDialog::accept();
}
