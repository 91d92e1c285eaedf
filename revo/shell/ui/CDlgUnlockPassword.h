// Asks for the password of a user lock before it is removed. The lock keeps only a hash record
// of its password, so the typed text is checked against the protection's record.
#pragma once

#include <QDialog>

class CModelProtection;
class QLineEdit;

class CDlgUnlockPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5142;
    /// The lock at `position` of `protection`.
    CDlgUnlockPassword(const CModelProtection& protection, int position, QWidget* parent = nullptr);

    QLineEdit* GetEdit() const { return m_edit; }
    /// A wrong password: message 7883, the edit emptied and focused, the dialog stays open.
    void accept() override;

private:
    const CModelProtection& m_protection;
    int m_position;
    QLineEdit* m_edit;
};
