// "SYSTEM Groupinjg": the ungrouped SYSTEMs, the group being assembled and the tree of groups,
// with renaming, dissolving, import and export, on the rules of CDlgSystemGrouping. Every change
// is stored in the SYSTEMs at once.
#pragma once

#include "shell/CDlgSystemGrouping.h"

#include <QDialog>

class QTableWidget;
class QTreeWidget;

class CDlgSystemGroupingWnd : public QDialog {
    Q_OBJECT
public:
    CDlgSystemGroupingWnd(CHarloSystemGroup* group, QWidget* parent = nullptr);

    QTableWidget* Ungrouped() const { return m_ungrouped; }
    QTableWidget* Members() const { return m_members; }
    QTreeWidget* Tree() const { return m_tree; }
    void AddToGroup();
    void RemoveFromGroup();
    void FinishGroup();
    void DeleteGroup();
    void ImportFile();
    void ExportFile();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillLists();
    void FillTree();
    static std::vector<int> Selected(QTableWidget* list);

    CDlgSystemGrouping m_rules;
    QTableWidget* m_ungrouped;
    QTableWidget* m_members;
    QTreeWidget* m_tree;
    bool m_bFilling = false;
};
