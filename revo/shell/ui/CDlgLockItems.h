// Chooses the items and the password of a new user lock: every item checked at start, the
// password typed twice.
#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;

class CDlgLockItems : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5141;
    explicit CDlgLockItems(const QStringList& texts, QWidget* parent = nullptr);

    /// Positions (in the given list) of the checked items, in list order; set on OK.
    const std::vector<int>& GetCheckedPositions() const { return m_checked; }
    const QString& GetPassword() const { return m_password; }

    QListWidget* GetList() const { return m_list; }
    QCheckBox* GetAllBox() const { return m_all; }
    QLineEdit* GetPasswordEdit() const { return m_edit; }
    QLineEdit* GetRepeatEdit() const { return m_repeat; }
    /// Check box 1071: every item takes its state.
    void OnAllBox(bool checked);
    /// Refuses no checked item (7887), an empty password (7883) or two different ones (7884).
    void accept() override;

private:
    QListWidget* m_list;
    QCheckBox* m_all;
    QLineEdit* m_edit;
    QLineEdit* m_repeat;
    std::vector<int> m_checked;
    QString m_password;
};
