// The SEA modeller's model dialog: on opening it starts the sibling on the project and lists the
// project's hybrid models; OK has the chosen one exported and closes, or says "Corvel COM Error!"
// and stays open for another choice or Cancel.
#pragma once

#include <QDialog>

class CDlgImportHSEAModel;
class QListWidget;
class QPushButton;

class CDlgImportHSEAModelWnd : public QDialog {
    Q_OBJECT
public:
    /// `logic` carries the project path; it is the caller's and outlives the window.
    explicit CDlgImportHSEAModelWnd(CDlgImportHSEAModel& logic, QWidget* parent = nullptr);

    QListWidget* GetList() const { return m_list; }
    void accept() override;

private:
    CDlgImportHSEAModel& m_logic;
    QListWidget* m_list;
};
