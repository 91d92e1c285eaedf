// The project-file dialog of the new-model import: the sibling project, a second file (the
// post-processor project, or the VA One model) and the CLF-magnification XML. OK runs the export
// of CDlgImportProjectFile and closes only when it succeeded.
#pragma once

#include <QDialog>

class CDlgImportProjectFile;
class QLineEdit;
class QPushButton;

class CDlgImportProjectFileWnd : public QDialog {
    Q_OBJECT
public:
    /// `logic` is the caller's and outlives the window.
    explicit CDlgImportProjectFileWnd(CDlgImportProjectFile& logic, QWidget* parent = nullptr);

    QLineEdit* GetEdit(int id) const;
    QPushButton* GetOkButton() const { return m_ok; }

    void accept() override;

private:
    void Browse(QLineEdit* edit, int filterId);
    void UpdateOk();

    CDlgImportProjectFile& m_logic;
    QLineEdit* m_project;
    QLineEdit* m_second;
    QLineEdit* m_data;
    QPushButton* m_ok;
};
