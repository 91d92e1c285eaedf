/*
 * Shows the source list as a check list whose states live in a separate logic object. Each user
 * action goes to the logic first, then Refresh redraws the rows and boxes from it, so the widgets
 * never decide a state. m_syncing keeps the changes made by Refresh from coming back as user
 * input. One window exists at a time: closing it by hand only hides it, while
 * CloseSelectSPLsSrcWindow disposes of it and closes the logic.
 */
#include "views/ui/CDlgSelectSPLsSrcWnd.h"

#include "framework/CZoModalLoop.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns a reference so that callers can assign the slot. It is a plain pointer that does not
// notice a deletion, hence the reset in the destructor.
CDlgSelectSPLsSrcWnd*& Window()
{
    static CDlgSelectSPLsSrcWnd* window = nullptr;
    return window;
}

// A state other than checked or third shows as unchecked.
Qt::CheckState ToCheck(int state)
{
    switch (state) {
    case CDlgSelectSPLsSrc::kChecked: return Qt::Checked;
    case CDlgSelectSPLsSrc::kThird: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

} // namespace

CDlgSelectSPLsSrcWnd::CDlgSelectSPLsSrcWnd(CDlgSelectSPLsSrc* logic, QWidget* parent)
    : QDialog(parent), m_logic(logic)
{
    setWindowTitle(tr("Sources"));
    setModal(false);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1022"));
    m_third = new QCheckBox(tr("Third state"), this);
    m_third->setObjectName(QStringLiteral("1012"));
    m_all = new QCheckBox(tr("All"), this);
    m_all->setObjectName(QStringLiteral("1007"));
    auto* clear = new QPushButton(tr("Clear Selection"), this);
    clear->setObjectName(QStringLiteral("1029"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_third);
    boxes->addWidget(m_all);
    boxes->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(boxes);
    connect(m_list, &QListWidget::itemChanged, this, &CDlgSelectSPLsSrcWnd::OnItemChanged);
    connect(m_list, &QListWidget::currentRowChanged, this, &CDlgSelectSPLsSrcWnd::OnRowChanged);
    // clicked, unlike toggled, is not emitted by setChecked, so Refresh can set both boxes without
    // calling the logic.
    connect(m_third, &QCheckBox::clicked, this, [this](bool checked) {
        m_logic->OnThirdStateBox(checked);
        Refresh();
    });
    connect(m_all, &QCheckBox::clicked, this, [this](bool checked) {
        m_logic->OnAllBox(checked);
        Refresh();
    });
    connect(clear, &QPushButton::clicked, this, &CDlgSelectSPLsSrcWnd::OnClearSelection);
}

CDlgSelectSPLsSrcWnd::~CDlgSelectSPLsSrcWnd()
{
    // Also when the viewer that owns the window goes first.
    if (Window() == this) {
        // A slot that still names this window means it was deleted from outside, so the logic must
        // be closed here. After CloseSelectSPLsSrcWindow the slot is null or names a newer window,
        // whose logic must stay open.
        Window() = nullptr;
        CloseSelectSPLsSrcDialog();
    }
}

void CDlgSelectSPLsSrcWnd::SetSubsystemTable(const CZoSubsystemTable* table)
{
    m_logic->SetSubsystemTable(table);
    Refresh();
}

void CDlgSelectSPLsSrcWnd::Refresh()
{
    // Adding items, setting text or check state and moving the current row all emit signals;
    // without the flag the handlers would report them to the logic and call Refresh again.
    m_syncing = true;
    // Rows are rebuilt only when their number changes, for example from 3 to 5; otherwise they are
    // updated in place.
    if (m_list->count() != m_logic->EntryCount()) {
        m_list->clear();
        for (int e = 0; e < m_logic->EntryCount(); ++e) {
            auto* item = new QListWidgetItem(m_logic->EntryText(e), m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
            item->setData(Qt::UserRole, m_logic->EntryData(e));
        }
    }
    for (int e = 0; e < m_logic->EntryCount(); ++e) {
        QListWidgetItem* item = m_list->item(e);
        item->setText(m_logic->EntryText(e));
        item->setCheckState(ToCheck(m_logic->EntryState(e)));
    }
    // A selection of -1 means none: the row becomes -1 and the highlight is cleared.
    m_list->setCurrentRow(m_logic->Selection(), m_logic->Selection() >= 0 ? QItemSelectionModel::ClearAndSelect
                                                                          : QItemSelectionModel::Clear);
    m_third->setChecked(m_logic->ThirdStateBox());
    m_all->setChecked(m_logic->AllBox());
    m_syncing = false;
}

void CDlgSelectSPLsSrcWnd::OnItemChanged(QListWidgetItem* item)
{
    if (m_syncing)
        return;
    // The user's click: the logic decides the new state (never the third one).
    m_logic->OnEntryClicked(m_list->row(item));
    Refresh();
}

void CDlgSelectSPLsSrcWnd::OnRowChanged(int row)
{
    if (m_syncing)
        return;
    m_logic->OnSelectionChange(row);
    Refresh();
}

void CDlgSelectSPLsSrcWnd::OnClearSelection()
{
    m_logic->OnClearSelection();
    Refresh();
}

// Ignoring the event keeps the window and the logic alive, so the states are still there when it
// is shown again.
void CDlgSelectSPLsSrcWnd::closeEvent(QCloseEvent* event)
{
    m_logic->OnClose();
    hide();
    event->ignore();
}

// Reached by Escape. QDialog::reject is not called, so no finished or rejected signal is sent.
void CDlgSelectSPLsSrcWnd::reject()
{
    m_logic->OnClose();
    hide();
}

// A hidden window still counts as open and gives null. The logic comes first, since the window
// cannot work without it.
CDlgSelectSPLsSrcWnd* OpenSelectSPLsSrcWindow(QWidget* notifyWindow, CDlgSelectSPLsSrc::Notify notify)
{
    if (Window())
        return nullptr;
    CDlgSelectSPLsSrc* logic = OpenSelectSPLsSrcDialog(std::move(notify));
    if (!logic)
        return nullptr;
    Window() = new CDlgSelectSPLsSrcWnd(logic, notifyWindow);
    Window()->show();
    return Window();
}

CDlgSelectSPLsSrcWnd* GetSelectSPLsSrcWindow() { return Window(); }

void CloseSelectSPLsSrcWindow()
{
    // Forgotten at once, so that the next viewer opens its own; the window goes once no run on
    // the stack (a dialog, a menu, a progress window) can still use it.
    if (CDlgSelectSPLsSrcWnd* window = Window()) {
        Window() = nullptr;
        CZoModalLoop::Dispose(window);
    }
    // Runs even when there was no window, so the logic's slot is released in either case.
    CloseSelectSPLsSrcDialog();
}
