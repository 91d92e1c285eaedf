// Names a new user-data group and chooses its kind of data.
#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;

class CDlgSelectUDGroup : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5080;
    /// The name taken when the edit is left empty.
    static constexpr const char* kDefaultName = "User defined data";

    explicit CDlgSelectUDGroup(QWidget* parent = nullptr);
    /// Set on OK.
    const QString& GetGroupName() const { return m_name; }
    /// 58 user CLFs, 59 user total DLFs, 60 input powers, -1 for no choice.
    int GetDataType() const;

    QLineEdit* GetNameEdit() const { return m_edit; }
    QButtonGroup* GetTypeGroup() const { return m_types; }
    void accept() override;

private:
    QLineEdit* m_edit;
    QButtonGroup* m_types;
    QString m_name;
    int m_radio = 0;
};
