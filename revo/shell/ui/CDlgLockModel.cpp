/*
 * Shows the tree that CLockTree computes and passes the user's choices back to it; the locks
 * themselves are changed through CLockTree. A new lock or an unlock follows one path: check that
 * it is possible, run a nested dialog, change the lock, refill the tree, mark the document
 * modified. The nested dialogs process events, so the project may vanish while one is open. The
 * element watch then empties m_tree, and the handlers test its project again before they go on.
 */
#include "ui/CDlgLockModel.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgLockItems.h"
#include "ui/CDlgUnlockPassword.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoElementWatch.h"

#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Trim parts and any other image value take the default icon.
QIcon ImageIcon(const QWidget* w, int image)
{
    switch (image) {
    case CLockTree::kImageLock: return w->style()->standardIcon(QStyle::SP_DialogNoButton);
    case CLockTree::kImageUnlocked: return w->style()->standardIcon(QStyle::SP_DialogYesButton);
    case CLockTree::kImagePanel: return w->style()->standardIcon(QStyle::SP_FileIcon);
    default: return w->style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    }
}

/// The wait cursor for one scope.
struct WaitCursor {
    // Override cursors form a stack, so each set needs one restore; the destructor provides it on
    // every way out of the scope.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CDlgLockModel::CDlgLockModel(CHSEAProject* project, CRevoDoc* doc, QWidget* parent)
    : QDialog(parent), m_tree(project), m_doc(doc)
{
    setWindowTitle(tr("Lock Model"));
    m_modes = new QButtonGroup(this);
    auto* panels = new QRadioButton(tr("Panels"), this);
    panels->setObjectName(QStringLiteral("4305"));
    auto* parts = new QRadioButton(tr("Trim parts"), this);
    parts->setObjectName(QStringLiteral("4306"));
    // The button ids are the tree's mode values, so idClicked can pass its argument straight to
    // SetMode.
    m_modes->addButton(panels, CLockTree::kPanels);
    m_modes->addButton(parts, CLockTree::kTrimParts);
    panels->setChecked(true);
    m_treeCtrl = new QTreeWidget(this);
    m_treeCtrl->setObjectName(QStringLiteral("1070"));
    m_treeCtrl->setHeaderHidden(true);
    m_newLock = new QPushButton(style()->standardIcon(QStyle::SP_DialogNoButton), tr("New Lock"), this);
    m_newLock->setObjectName(QStringLiteral("1029"));
    m_newLock->setIconSize(QSize(16, 16));
    QFont bold = m_newLock->font();
    bold.setBold(true);
    m_newLock->setFont(bold);
    m_unlock = new QPushButton(tr("Unlock"), this);
    m_unlock->setObjectName(QStringLiteral("1019"));
    m_unlock->setEnabled(false);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* radios = new QHBoxLayout;
    radios->addWidget(panels);
    radios->addWidget(parts);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_newLock);
    buttons->addWidget(m_unlock);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(radios);
    layout->addWidget(m_treeCtrl);
    layout->addLayout(buttons);
    layout->addWidget(close);

    connect(m_modes, &QButtonGroup::idClicked, this, &CDlgLockModel::SetMode);
    connect(m_treeCtrl, &QTreeWidget::itemSelectionChanged, this, &CDlgLockModel::OnSelectionChanged);
    connect(m_newLock, &QPushButton::clicked, this, &CDlgLockModel::OnNewLock);
    connect(m_unlock, &QPushButton::clicked, this, &CDlgLockModel::OnUnlock);
    // A Close button has the reject role, so it is rejected, not accepted, that fires.
    connect(close, &QDialogButtonBox::rejected, this, &CDlgLockModel::reject);
    FillTree();
    // The dialog pumps events while it runs: its model project may be deleted meanwhile.
    m_watchId = CRevoElementWatch::Instance().Subscribe([this](CMElement* dying) {
        // Order matters here: open password dialogs are rejected first, which makes OnUnlock stop,
        // and then the tree lets go of its project. An open item dialog isn't rejected here;
        // OnNewLock finds the null project when that dialog ends.
        if (m_tree.GetProject() && CRevoElementWatch::IsInSubtree(m_tree.GetProject(), dying)) {
            // An open password dialog refers to the project's protection.
            for (CDlgUnlockPassword* password : findChildren<CDlgUnlockPassword*>())
                password->reject();
            m_tree = CLockTree(nullptr);
            m_treeCtrl->clear();
            reject();
        }
    });
}

// The watch's lambda captures this, so the subscription has to end with the dialog.
CDlgLockModel::~CDlgLockModel() { CRevoElementWatch::Instance().Unsubscribe(m_watchId); }

void CDlgLockModel::SetMode(int mode)
{
    m_tree.SetMode(mode);
    // The mode is read back from the tree, so the radio button shows what the tree really uses.
    // setChecked doesn't emit idClicked, so this doesn't call SetMode again.
    if (QAbstractButton* b = m_modes->button(m_tree.GetMode()))
        b->setChecked(true);
    FillTree();
}

// Builds two levels, roots with their children, from a fresh Fill. The old items are destroyed, so
// no item pointer may be kept across this call.
void CDlgLockModel::FillTree()
{
    WaitCursor wait;
    m_treeCtrl->clear();
    for (const CLockTree::Item& root : m_tree.Fill()) {
        auto* item = new QTreeWidgetItem(m_treeCtrl, QStringList(root.text));
        item->setData(0, kLockNumberRole, root.lockNumber);
        item->setData(0, kImageRole, root.image);
        item->setIcon(0, ImageIcon(this, root.image));
        for (const CLockTree::Item& leaf : root.children) {
            auto* child = new QTreeWidgetItem(item, QStringList(leaf.text));
            // Leaves get 0 whatever lock they lie under, so selecting one leaves Unlock disabled;
            // the lock's own root must be selected.
            child->setData(0, kLockNumberRole, 0);
            child->setData(0, kImageRole, leaf.image);
            child->setIcon(0, ImageIcon(this, leaf.image));
        }
    }
    // Called directly because the rebuild leaves no selection and the Unlock button must follow,
    // whether or not the widget signals it.
    OnSelectionChanged();
}

void CDlgLockModel::OnSelectionChanged()
{
    QTreeWidgetItem* item = m_treeCtrl->currentItem();
    // The current item can be unselected, for example after a Ctrl-click on it, so both are
    // required.
    const bool selected = item && item->isSelected();
    m_unlock->setEnabled(selected && item->data(0, kLockNumberRole).toInt() != 0);
}

void CDlgLockModel::OnNewLock()
{
    // Asked before the dialog opens, so the user doesn't fill it in for nothing; nonzero is the
    // message id.
    if (const int refusal = m_tree.NewLockRefusal()) {
        CRevoDialogMessages::Show(this, refusal, IRevoUserInteraction::kIconInformation);
        return;
    }
    std::vector<int> positions;
    QString password;
    // The positions count within LockableTexts, the same numbering Lock receives: unchecking the
    // second of three texts gives 0 and 2.
    if (!RunLockItems(m_tree.LockableTexts(), positions, password) || !m_tree.GetProject())
        return;
    m_tree.Lock(positions, password);
    FillTree();
    Modified();
}

void CDlgLockModel::OnUnlock()
{
    QTreeWidgetItem* item = m_treeCtrl->currentItem();
    const int number = item && item->isSelected() ? item->data(0, kLockNumberRole).toInt() : 0;
    if (number == 0)
        return;
    // The tree item stores a lock number, while CModelProtection and Unlock work by position.
    // Number 0 means no lock, but position 0 is a valid one, hence the test for below zero.
    const int position = m_tree.PositionOfLock(number);
    const CModelProtection* protection = m_tree.GetProtection();
    if (position < 0 || !protection)
        return;
    // The password dialog refers to the protection object inside the project, which is why the
    // watch must end that dialog before the project goes.
    if (!RunUnlockPassword(*protection, position) || !m_tree.GetProject())
        return;
    m_tree.Unlock(position);
    FillTree();
    Modified();
}

// Both results are written only on OK. Being virtual, it lets a subclass supply the answers
// without a dialog.
bool CDlgLockModel::RunLockItems(const QStringList& texts, std::vector<int>& positions, QString& password)
{
    CDlgLockItems dialog(texts, this);
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    positions = dialog.GetCheckedPositions();
    password = dialog.GetPassword();
    return true;
}

bool CDlgLockModel::RunUnlockPassword(const CModelProtection& protection, int position)
{
    CDlgUnlockPassword dialog(protection, position, this);
    return CZoModalDialogs::Exec(dialog) == QDialog::Accepted;
}

// Reached only after Lock or Unlock was called; a refusal or a cancelled dialog leaves the
// document's flag alone.
void CDlgLockModel::Modified()
{
    if (m_doc)
        m_doc->SetModifiedFlag(true);
}
