/*
 * Edits a list of input subsystems with the help of a single modeless picker that stays open from
 * one pick to the next. Add opens the picker with the candidates; the picker stores its text and
 * emits picked, and the handler connected in Add checks the name with the rules, refills the list
 * and empties the picker. The picker is reached through a static pointer and can be closed while
 * the editor lives on, so its users test for null. Additions and deletions go to the rules as they
 * are made, and the editor closes on OK if the rules agree.
 */
#include "ui/CDlgEditInputSubsystemsWnd.h"

#include "core/IHarloUserInteraction.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<CDlgSelSubsystemsWnd>& Picker()
{
    static QPointer<CDlgSelSubsystemsWnd> picker;
    return picker;
}

} // namespace

CDlgSelSubsystemsWnd* CDlgSelSubsystemsWnd::OpenSelSubsystemsDialog(QWidget* parent)
{
    if (!Picker()) {
        Picker() = new CDlgSelSubsystemsWnd(parent);
        Picker()->setAttribute(Qt::WA_DeleteOnClose);
    }
    Picker()->show();
    Picker()->raise();
    return Picker().data();
}

CDlgSelSubsystemsWnd* CDlgSelSubsystemsWnd::GetSelSubsystemsDialog()
{
    return Picker().data();
}

void CDlgSelSubsystemsWnd::CloseSelSubsystemsDialog()
{
    if (CDlgSelSubsystemsWnd* picker = Picker().data()) {
        // Forgotten first, so GetSelSubsystemsDialog returns null at once. deleteLater keeps the
        // object alive until the event loop runs, so a close from one of the picker's own signals
        // does not destroy it under the caller.
        Picker().clear();
        picker->hide();
        picker->deleteLater();
    }
}

CDlgSelSubsystemsWnd::CDlgSelSubsystemsWnd(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg5071"));
    setWindowTitle(QStringLiteral("Select Subsystems"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1341"));
    m_combo->setEditable(true);
    // A typed name is looked up among the choices, never made one of them.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(m_combo);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// A sole candidate stays preset, as a combo box takes index 0 when items are added to an empty
// one, and OK picks it straight away. With two or more the box starts at -1 with no text.
void CDlgSelSubsystemsWnd::SetChoices(const QStringList& names)
{
    QStringList sorted = names;
    sorted.sort();
    m_combo->clear();
    m_combo->addItems(sorted);
    // A preset choice among several is added by an OK that picked nothing: start empty then.
    if (m_combo->count() > 1)
        m_combo->setCurrentIndex(-1);
}

void CDlgSelSubsystemsWnd::ClearPick()
{
    m_combo->setCurrentIndex(-1);
    // A typed name can stand in the box while the index is already -1, so the text is cleared
    // separately.
    m_combo->clearEditText();
    m_picked.clear();
}

// Does not call QDialog::accept, which would hide the window. With an empty box or no parent the
// text is stored but not announced.
void CDlgSelSubsystemsWnd::accept()
{
    // The picker stays open: several subsystems are added one after the other.
    m_picked = m_combo->currentText();
    if (!m_picked.isEmpty() && parentWidget())
        emit picked();
}

void CDlgSelSubsystemsWnd::reject()
{
    CloseSelSubsystemsDialog();
}

CDlgEditInputSubsystemsWnd::CDlgEditInputSubsystemsWnd(CHarloProject* project, int model, int kind, QWidget* parent)
    : QDialog(parent), m_rules(project, model, kind)
{
    setObjectName(QStringLiteral("Dlg24168"));
    setWindowTitle(QStringLiteral("Edit Input Subsystems"));
    auto* layout = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1331"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QStringLiteral("Button4537"));
    auto* del = new QPushButton(QStringLiteral("&Delete"), this);
    del->setObjectName(QStringLiteral("Button4538"));
    for (QPushButton* b : {add, del}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->addWidget(box);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CDlgEditInputSubsystemsWnd::Add);
    connect(del, &QPushButton::clicked, this, &CDlgEditInputSubsystemsWnd::Delete);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Fill();
}

// The parent test spares a picker that belongs to another window.
CDlgEditInputSubsystemsWnd::~CDlgEditInputSubsystemsWnd()
{
    // The picker goes with its parent.
    if (CDlgSelSubsystemsWnd::GetSelSubsystemsDialog() && CDlgSelSubsystemsWnd::GetSelSubsystemsDialog()->parentWidget() == this)
        CDlgSelSubsystemsWnd::CloseSelSubsystemsDialog();
}

void CDlgEditInputSubsystemsWnd::Fill()
{
    m_list->clear();
    m_list->addItems(m_rules.Names());
}

void CDlgEditInputSubsystemsWnd::Add()
{
    const bool fresh = !CDlgSelSubsystemsWnd::GetSelSubsystemsDialog();
    CDlgSelSubsystemsWnd* picker = CDlgSelSubsystemsWnd::OpenSelSubsystemsDialog(this);
    picker->SetChoices(m_rules.Candidates());
    // Connected once for each new picker. Connecting at every Add would make one pick run the
    // handler twice after the second click.
    if (fresh) {
        connect(picker, &CDlgSelSubsystemsWnd::picked, this, [this] {
            CDlgSelSubsystemsWnd* open = CDlgSelSubsystemsWnd::GetSelSubsystemsDialog();
            if (!open)
                return;
            // A typed name adds the subsystem it names; one listed already adds nothing.
            const QString typed = open->GetPicked();
            const QString name = m_rules.FindCandidate(typed);
            // If " floor " is typed while "Floor" is listed and FindCandidate returns nothing, the
            // trimmed match that ignores case holds back the message; nothing is added and the box
            // is cleared.
            if (name.isEmpty() && !m_rules.Names().contains(typed.trimmed(), Qt::CaseInsensitive)) {
                // Left as typed, for the user to mend.
                HarloUser().ShowMessage(CDlgEditInputSubsystems::NotACandidateText(typed));
                return;
            }
            if (!name.isEmpty() && m_rules.Add(name))
                Fill();
            // The name is taken: the next one is typed into an empty box, not after it.
            open->ClearPick();
        });
    }
}

void CDlgEditInputSubsystemsWnd::Delete()
{
    // The texts are gathered before Fill, which destroys the items.
    QStringList names;
    for (QListWidgetItem* item : m_list->selectedItems())
        names << item->text();
    if (m_rules.Delete(names))
        Fill();
}

void CDlgEditInputSubsystemsWnd::accept()
{
    // When Ok() returns false the window stays open with the list as it was.
    if (m_rules.Ok())
        QDialog::accept();
}
