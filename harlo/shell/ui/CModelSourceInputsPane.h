// The lower half both model-source dialogs share: the post-processor project with its browse
// button and the input-power list with its add and remove buttons, on CModelSourceInputs.
#pragma once

#include <QString>

#include <functional>

class CModelSourceInputs;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

class CModelSourceInputsPane {
public:
    /// Adds the two groups to `layout`. `beforeChange` runs before the list changes (the
    /// dialog keeps what the user typed), `changed` after it (the dialog shows its data again).
    CModelSourceInputsPane(QWidget* dialog, QVBoxLayout* layout, CModelSourceInputs& inputs, QString& quillFile,
                           std::function<void()> beforeChange, std::function<void()> changed);

    /// Shows the post-processor project and the rows, sorted by file name.
    void Show();
    void AddInputPowers();
    void RemoveInputPowers();
    void BrowseQuill();
    /// Add and remove follow the dialog's editable flag; the post-processor project stays open.
    void SetEditable(bool editable);

private:
    QWidget* m_dialog;
    CModelSourceInputs& m_rows;
    QString& m_quillFile;
    std::function<void()> m_beforeChange;
    std::function<void()> m_changed;
    QLineEdit* m_quill;
    QTableWidget* m_inputs;
    QPushButton* m_add;
    QPushButton* m_remove;
};
