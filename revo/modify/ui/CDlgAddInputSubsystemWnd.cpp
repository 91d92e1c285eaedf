/*
 * Lets the user add functions for input subsystems to a data set, one after another, from a single
 * modeless picker kept in g_picker. A caller opens the picker and then calls Retarget, which sets
 * the data set and fills the combo; until then the combo is empty. Add passes the choice to
 * m_logic, refills the combo and informs the caller through m_onAdded. Closing by whatever button
 * clears g_picker and deletes the window.
 */
#include "ui/CDlgAddInputSubsystemWnd.h"

#include "framework/ui/CWindowTitleFit.h"
#include "model/IRevoProjectContext.h"
#include "framework/CZoModalLoop.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A QPointer, so it also turns null if the picker is destroyed together with its parent.
QPointer<CDlgAddInputSubsystemWnd> g_picker;

} // namespace

CDlgAddInputSubsystemWnd::CDlgAddInputSubsystemWnd(int modelIndex, QWidget* parent)
    : QDialog(parent), m_logic(modelIndex, RevoContext().GetModelProject(modelIndex))
{
    setObjectName(QString::number(CDlgAddInputSubsystem::kResource));
    setWindowTitle(tr("Add Input Subsystem"));
    CWindowTitleFit::Keep(*this);
    // The picker is created with new and has no other owner than its parent, so closing must
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Its model project or data set going by any path: no more input, then it closes from the
    // event loop (the input power dialog opens it again on a set that is there).
    m_logic.SetGone([this] {
        setEnabled(false);
        CZoModalLoop::Post(this, [this] { close(); });
    });
    m_box = new QComboBox(this);
    m_box->setObjectName(QStringLiteral("4328"));
    m_kinds = new QButtonGroup(this);
    m_kinds->setExclusive(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_box);
    m_emptyNote = new QLabel(this);
    m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
    m_emptyNote->setWordWrap(true);
    m_emptyNote->hide();
    layout->addWidget(m_emptyNote);
    const struct {
        int kind;
        const char* id;
        const char* text;
    } kinds[] = {{CDlgAddInputSubsystem::kEnergyKind, "4305", "Energy"},
                 {CDlgAddInputSubsystem::kPressureKind, "4306", "Pressure (cavity)"},
                 {CDlgAddInputSubsystem::kVelocityKind, "4309", "Velocity (shell)"}};
    for (const auto& k : kinds) {
        auto* radio = new QRadioButton(tr(k.text), this);
        radio->setObjectName(QString::fromLatin1(k.id));
        // The kind itself is the button id, so checkedId can go straight to m_logic.SetKind. It is
        // -1 while no radio button is checked.
        m_kinds->addButton(radio, k.kind);
        layout->addWidget(radio);
    }
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("4783"));
    layout->addWidget(m_picture);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_add = buttons->button(QDialogButtonBox::Ok);
    m_add->setText(tr("Add"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Close"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAddInputSubsystemWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgAddInputSubsystemWnd::reject);
    connect(m_box, qOverload<int>(&QComboBox::activated), this, &CDlgAddInputSubsystemWnd::OnSelectionChange);
    UpdateKinds();
}

CDlgAddInputSubsystemWnd::~CDlgAddInputSubsystemWnd()
{
    if (g_picker == this)
        g_picker = nullptr;
}

// Points the picker, new or already open, at a data set and resets the earlier kind and subsystem
// choice.
void CDlgAddInputSubsystemWnd::Retarget(CHSEAGeneralData* dataSet, bool kinds, std::function<void()> onAdded)
{
    m_onAdded = std::move(onAdded);
    m_logic.SetTarget(dataSet, kinds);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all of them are cleared.
    m_kinds->setExclusive(false);
    for (QAbstractButton* b : m_kinds->buttons())
        b->setChecked(false);
    m_kinds->setExclusive(true);
    m_logic.SetKind(CDlgAddInputSubsystem::kNoKind);
    FillBox();
    UpdateKinds();
}

void CDlgAddInputSubsystemWnd::FillBox()
{
    m_box->clear();
    m_box->addItems(m_logic.GetCandidates());
    // Adding items to an empty combo selects the first one. The index is reset so that with
    // several candidates the user has to choose.
    m_box->setCurrentIndex(-1);
    // A single choice is shown chosen: an empty box over it looks as if there were none.
    if (m_box->count() == 1) {
        m_box->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so OnSelectionChange will not run and m_logic
        // must be told here.
        m_logic.ChooseSubsystem(m_box->itemText(0));
    }
    const bool empty = m_box->count() == 0;
    // The two reasons for an empty combo need different action: with an empty source table the
    // user must first choose sources, otherwise all of them are used up.
    if (empty && RevoContext().GetInputSubsystemTable().GetCount() == 0)
        m_emptyNote->setText(tr("No source subsystems are set for this model. Choose them first in "
                                "Solve > Source Subsystems, then add them here."));
    else if (empty)
        m_emptyNote->setText(tr("Every source subsystem already has its function in this data set. "
                                "More sources are chosen in Solve > Source Subsystems."));
    m_emptyNote->setVisible(empty);
    m_add->setEnabled(!empty);
    FitNote();
}

void CDlgAddInputSubsystemWnd::FitNote()
{
    // A note shown after the picker has its size would be squeezed into the room it had: the
    // picker grows to its wrapped lines.
    if (!layout())
        return;
    layout()->activate();
    // The note wraps, so the height needed depends on the present width. The picker grows to that
    // height but is never shrunk: at 200 high with 240 needed it becomes 240, and at 300 it stays
    // 300.
    const int need = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    if (height() < need)
        resize(width(), need);
}

// Makes the radio buttons follow m_logic, including which kinds the chosen subsystem permits.
void CDlgAddInputSubsystemWnd::UpdateKinds()
{
    const bool shown = m_logic.AsksKind();
    for (QAbstractButton* b : m_kinds->buttons()) {
        b->setVisible(shown);
        b->setEnabled(m_logic.IsKindEnabled(m_kinds->id(b)));
        b->setChecked(m_kinds->id(b) == m_logic.GetKind());
    }
    m_picture->setVisible(shown);
}

void CDlgAddInputSubsystemWnd::OnSelectionChange(int index)
{
    // The checked kind is stored first because UpdateKinds sets the buttons back from m_logic,
    // which would otherwise undo the user's click.
    m_logic.SetKind(m_kinds->checkedId());
    m_logic.ChooseSubsystem(index >= 0 ? m_box->itemText(index) : QString());
    UpdateKinds();
}

// Adds the chosen subsystem and stays open. When OnOK refuses, the combo, the note and the caller
// are left alone.
void CDlgAddInputSubsystemWnd::accept()
{
    m_logic.SetKind(m_kinds->checkedId());
    // Brings m_logic into line if the combo shows another subsystem than the one it holds.
    if (m_box->currentIndex() >= 0 && m_logic.GetChosenSubsystem() != m_box->currentText())
        m_logic.ChooseSubsystem(m_box->currentText());
    // Kept before the refill, since FillBox may already choose the last remaining candidate and
    // the note must name the one just added.
    const QString added = m_logic.GetChosenSubsystem();
    if (!m_logic.OnOK())
        return;
    FillBox();
    // It stays open for the next one: the note says what was added and Close ends it.
    const QString next = m_emptyNote->isHidden() ? tr("Choose the next source or press Close.") : m_emptyNote->text();
    // The two-argument form of arg fills both places in one pass, so a name that contains %2 is
    // not itself replaced.
    m_emptyNote->setText(tr("Added %1. %2").arg(added, next));
    m_emptyNote->show();
    FitNote();
    if (m_onAdded)
        m_onAdded();
}

// Goes through close so that closeEvent runs and clears g_picker.
void CDlgAddInputSubsystemWnd::reject()
{
    close();
}

void CDlgAddInputSubsystemWnd::closeEvent(QCloseEvent* event)
{
    // Deletion after closing is deferred, so the pointer is cleared now. Otherwise a request made
    // in between would get the picker that is about to go.
    if (g_picker == this)
        g_picker = nullptr;
    event->accept();
}

// Returns the open picker if there is one. The model index and parent count just for a new picker.
CDlgAddInputSubsystemWnd* OpenAddInputSubsystemDialog(int modelIndex, QWidget* parent)
{
    if (!g_picker) {
        g_picker = new CDlgAddInputSubsystemWnd(modelIndex, parent);
        g_picker->show();
    }
    g_picker->raise();
    return g_picker;
}

CDlgAddInputSubsystemWnd* GetAddInputSubsystemDialog()
{
    return g_picker;
}

void CloseAddInputSubsystemDialog()
{
    if (CDlgAddInputSubsystemWnd* picker = g_picker) {
        // Cleared before closing, so code that runs during the close already finds no picker.
        g_picker = nullptr;
        picker->close();
    }
}
