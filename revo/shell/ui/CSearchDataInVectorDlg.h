// Finds an entry of a vector table by its subsystem.
#pragma once

#include <QDialog>

class CZoVecFunc;
class QComboBox;

class CSearchDataInVectorDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5059;
    explicit CSearchDataInVectorDlg(const CZoVecFunc& vector, QWidget* parent = nullptr);
    /// The chosen subsystem (set on OK).
    const QString& GetSubsystemName() const { return m_name; }
    QComboBox* GetCombo() const { return m_combo; }
    /// Needs a choice, else message 7598 and the dialog stays open.
    void accept() override;

private:
    QComboBox* m_combo;
    QString m_name;
};
