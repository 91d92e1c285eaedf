// "Define Reference Area of Part": the parts of the model's enabled SYSTEMs in a tree and, for the
// chosen part, the SYSTEM's panels with check boxes, on the rules of CDlgDefPartRefArea. Every
// change is stored at once.
#pragma once

#include "shell/CDlgDefPartRefArea.h"

#include <QDialog>

class QCheckBox;
class QTableWidget;
class QTreeWidget;

class CDlgDefPartRefAreaWnd : public QDialog {
    Q_OBJECT
public:
    CDlgDefPartRefAreaWnd(CHarloProject* project, int model, QWidget* parent = nullptr);

    CDlgDefPartRefArea& Rules() { return m_rules; }
    QTreeWidget* Tree() const { return m_tree; }
    QTableWidget* Panels() const { return m_panels; }

private:
    void FillPanels();

    CDlgDefPartRefArea m_rules;
    QTreeWidget* m_tree;
    QTableWidget* m_panels;
    bool m_bGuard = false;
};
