// Chooses a power limit in steps of 5 % (80 % at start).
#pragma once

#include <QDialog>

class QComboBox;

class CDlgSelectPowerLimit : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 6127;
    explicit CDlgSelectPowerLimit(QWidget* parent = nullptr);
    /// The chosen limit in percent (set on OK; 80 until then).
    double GetPowerLimit() const { return m_limit; }
    QComboBox* GetCombo() const { return m_combo; }
    void accept() override;

private:
    QComboBox* m_combo;
    double m_limit = 80.0;
};
