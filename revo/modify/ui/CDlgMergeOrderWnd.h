// The merge order dialog: the model data set that heads the merge, the merged data sets in merge
// order and the ones not merged, with buttons to add, remove and move them. Modal; OK writes the
// orders into the data sets, Cancel leaves them as they were.
#pragma once

#include "modify/CDlgMergeOrder.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

class CDlgMergeOrderWnd : public QDialog {
    Q_OBJECT
public:
    CDlgMergeOrderWnd(CHSEAProject* project, CSEAModelData* base, QWidget* parent = nullptr);
    ~CDlgMergeOrderWnd() override;

    CDlgMergeOrder& Logic() { return m_logic; }
    QComboBox* GetBaseBox() const { return m_base; }
    QListWidget* GetMergedList() const { return m_merged; }
    QListWidget* GetNotMergedList() const { return m_rest; }
    QPushButton* GetButton(int id) const;

    void accept() override;

private:
    void Refresh();
    void UpdateButtons();
    void OnCommand(int id);

    CDlgMergeOrder m_logic;
    QComboBox* m_base;
    QListWidget* m_merged;
    QListWidget* m_rest;
};
