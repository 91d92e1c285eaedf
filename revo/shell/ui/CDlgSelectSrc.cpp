/*
 * Edits a copy of the project's input subsystem table, so that Cancel leaves the project as it
 * was. OnAdd opens a modeless chooser whose Notify signal comes back to OnChooserNotify; OnDelete
 * removes the selected names. Both change m_table and then rebuild the list with FillList, and
 * only accept writes the table to the project.
 */
#include "ui/CDlgSelectSrc.h"

#include "ui/CDlgSelectSubsystem.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CRevoProject.h"
#include "shell/RevoShellStringIds.h"

#include "model/CHSEAProject.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgSelectSrc::CDlgSelectSrc(CRevoProject* project, QWidget* parent) : QDialog(parent), m_project(project)
{
    setWindowTitle(tr("Input Subsystems"));
    if (m_project)
        m_table = m_project->GetInputSubsystems();
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4782"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("4537"));
    auto* del = new QPushButton(tr("Delete"), this);
    del->setObjectName(QStringLiteral("4538"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(del);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(row);
    layout->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, &CDlgSelectSrc::OnAdd);
    connect(del, &QPushButton::clicked, this, &CDlgSelectSrc::OnDelete);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectSrc::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectSrc::reject);
    FillList();
}

// Destroys an open chooser while this dialog's members still exist; as a child it would otherwise
// go only in the base class destructor, after them.
CDlgSelectSrc::~CDlgSelectSrc() { delete m_chooser.data(); }

CDlgSelectSubsystem* CDlgSelectSrc::GetChooser() const { return m_chooser; }

// Rebuilds all rows from m_table, which also drops the selection.
void CDlgSelectSrc::FillList()
{
    m_list->clear();
    for (const QString& name : m_table.Names())
        m_list->addItem(name);
}

void CDlgSelectSrc::OnAdd()
{
    if (m_chooser)
        return;
    // Candidates come from the first model project only; without one the chooser is given an empty
    // table.
    CHSEAProject* base = m_project ? m_project->GetModelProject(0) : nullptr;
    CZoSubsystemTable candidates;
    if (base)
        for (const QString& name : base->GetSubsystemTable().Names())
            if (m_table.GetIndex(name) < 0)
                candidates.Add(name);
    m_chooser = new CDlgSelectSubsystem(base, this);
    // Set before show, because the chooser applies its modeless captions only once, when it is
    // first shown.
    m_chooser->SetModeless(true, kChooserTag);
    m_chooser->EnableWaveChoice(false);
    // The remembered name is mostly a target cavity: OK pressed by mistake would add it.
    m_chooser->PresetNothing();
    m_chooser->SetSubsystemTable(candidates);
    connect(m_chooser, &CDlgSelectSubsystem::Notify, this, &CDlgSelectSrc::OnChooserNotify);
    m_chooser->show();
}

void CDlgSelectSrc::OnChooserNotify(int message, int wParam, int)
{
    // The chooser may already be gone, which the QPointer shows as null.
    if (message != CDlgSelectSubsystem::kResource || !m_chooser)
        return;
    if (wParam == CDlgSelectSubsystem::kNotifyOk) {
        const QString name = m_chooser->GetSubsystemName();
        // The chooser stays open after OK and its candidates are not refreshed, so the same name
        // can arrive twice; the second one is dropped here.
        if (!name.isEmpty() && m_table.GetIndex(name) < 0)
            m_table.Add(name);
        FillList();
    } else if (wParam == CDlgSelectSubsystem::kNotifyCancel) {
        // Deleted later: the chooser's own signal is still being delivered.
        m_chooser->hide();
        m_chooser->deleteLater();
        m_chooser = nullptr;
    }
}

void CDlgSelectSrc::OnDelete()
{
    bool any = false;
    // Only finds out whether anything is selected, so that the question is not asked for nothing.
    for (int i = m_list->count() - 1; i >= 0 && !any; --i)
        any = m_list->item(i)->isSelected();
    if (!any)
        return;
    if (CRevoDialogMessages::Show(this, RevoShellStr::AskDeleteInputSubsystems,
                                  IRevoUserInteraction::kYesNo | IRevoUserInteraction::kIconQuestion)
        != IRevoUserInteraction::kIdYes)
        return;
    // The names are taken from the list items, so the list may be refilled only after this loop:
    // FillList deletes the items.
    for (QListWidgetItem* item : m_list->selectedItems())
        m_table.Delete(item->text());
    FillList();
}

void CDlgSelectSrc::accept()
{
    // Replaces the whole table of the project, including anything changed there since this dialog
    // was opened.
    if (m_project)
        m_project->GetInputSubsystems() = m_table;
    QDialog::accept();
}
