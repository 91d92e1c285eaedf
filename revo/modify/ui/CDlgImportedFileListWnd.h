// The imported file list of a model project: each data set's name (with its kind's image) and
// the version text of the file it was imported from. Modal; it changes nothing.
#pragma once

#include <QDialog>

class CMElement;
class QTableWidget;

class CDlgImportedFileListWnd : public QDialog {
    Q_OBJECT
public:
    explicit CDlgImportedFileListWnd(const CMElement* project, QWidget* parent = nullptr);
    QTableWidget* GetList() const { return m_list; }

private:
    QTableWidget* m_list;
};
