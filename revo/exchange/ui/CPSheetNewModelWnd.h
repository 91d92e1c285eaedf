// The model-file sheet of the new-model import: the model file with its options on the first page,
// the post-processor output workbooks and the experimental SEA data texts on the two file pages.
// OK needs a model file; with the analytical model text beside the chosen file, the text is read
// with it (the check box follows the file).
#pragma once

#include "exchange/CImportFileList.h"
#include "exchange/IModelImporterUi.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;

class CPPageImportModelWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResource = 5008;
    CPPageImportModelWnd(bool newDocument, QWidget* parent = nullptr);

    QLineEdit* GetFileEdit() const { return m_file; }
    QCheckBox* GetTextCheck() const { return m_text; }
    QCheckBox* GetTrimsCheck() const { return m_trims; }
    /// The model file changed: the text check follows whether its text exists.
    void OnFileChanged();
    void Browse();

private:
    bool m_newDocument;
    QLineEdit* m_file;
    QCheckBox* m_text;
    QCheckBox* m_trims;
};

class CPPageImportDatabaseWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResource = 5086;
    CPPageImportDatabaseWnd(const QString& filter, const QString& title, QWidget* parent = nullptr);

    CImportFileList& Files() { return m_files; }
    QListWidget* GetList() const { return m_list; }
    /// Buttons 4537 add, 4538 remove, 4535 up, 4536 down.
    QToolButton* GetButton(int id) const;
    /// The files of one add action (what the file dialog returned).
    void AddFiles(const QStringList& chosen);
    void RemoveSelected();
    void MoveUp();
    void MoveDown();

private:
    void Show(int selected);

    QString m_filter;
    QString m_title;
    CImportFileList m_files;
    QListWidget* m_list;
};

class CPSheetNewModelWnd : public QDialog {
    Q_OBJECT
public:
    CPSheetNewModelWnd(bool newDocument, QWidget* parent = nullptr);

    CPPageImportModelWnd* GetModelPage() const { return m_model; }
    CPPageImportDatabaseWnd* GetQuillPage() const { return m_quill; }
    CPPageImportDatabaseWnd* GetExperimentalPage() const { return m_experimental; }
    QTabWidget* GetTabs() const { return m_tabs; }
    /// What the pages hold (after OK).
    CModelFilesChoice GetChoice() const;

    void accept() override;

private:
    bool m_newDocument;
    QTabWidget* m_tabs;
    CPPageImportModelWnd* m_model;
    CPPageImportDatabaseWnd* m_quill;
    CPPageImportDatabaseWnd* m_experimental;
};
