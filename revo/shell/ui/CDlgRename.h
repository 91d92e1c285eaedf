// Edits a name.
#pragma once

#include <QDialog>

class QLineEdit;

class CDlgRename : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5077;
    explicit CDlgRename(QWidget* parent = nullptr);
    /// The name shown at start; the edited name after OK.
    void SetName(const QString& name);
    const QString& GetName() const { return m_name; }
    QLineEdit* GetEdit() const { return m_edit; }
    void accept() override;

private:
    QLineEdit* m_edit;
    QString m_name;
};
