// The user locks of one model project as a tree (panels or trim parts), with a button that
// makes a new lock and one that removes the selected lock after its password.
#pragma once

#include "shell/CLockTree.h"

#include <QDialog>

#include <vector>

class CHSEAProject;
class CRevoDoc;
class QButtonGroup;
class QPushButton;
class QTreeWidget;

class CDlgLockModel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5143;
    /// Item data role of a tree item's lock number (0 for every other item).
    static constexpr int kLockNumberRole = Qt::UserRole;
    /// And of its image (lock, unlocked root, panel, part).
    static constexpr int kImageRole = Qt::UserRole + 1;

    /// `doc` (may be null) is marked modified by every change.
    CDlgLockModel(CHSEAProject* project, CRevoDoc* doc, QWidget* parent = nullptr);
    ~CDlgLockModel() override;

    /// Radio 4305 / 4306: panels or trim parts; rebuilds the tree.
    void SetMode(int mode);
    int GetMode() const { return m_tree.GetMode(); }
    /// Rebuilds the tree.
    void FillTree();
    /// Button 1029 and 1019.
    void OnNewLock();
    void OnUnlock();

    QTreeWidget* GetTree() const { return m_treeCtrl; }
    QPushButton* GetUnlockButton() const { return m_unlock; }
    const CLockTree& GetLockTree() const { return m_tree; }

protected:
    /// Runs the item dialog; true on OK with its results.
    virtual bool RunLockItems(const QStringList& texts, std::vector<int>& positions, QString& password);
    /// Runs the password dialog for the lock at that position; true on OK.
    virtual bool RunUnlockPassword(const CModelProtection& protection, int position);

private:
    void OnSelectionChanged();
    void Modified();

    CLockTree m_tree;
    CRevoDoc* m_doc;
    QButtonGroup* m_modes;
    QTreeWidget* m_treeCtrl;
    QPushButton* m_newLock;
    QPushButton* m_unlock;
    int m_watchId = 0;
};
