// Asks how a Nastran bulk-data file is to be imported beside the model: the length unit of its
// coordinates, a scale the unit is divided by, and whether the elements are grouped (and
// coloured) by property.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

class CDlgCadImport : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCadImport(const QString& fileName, QWidget* parent = nullptr);

    /// The unit code (1 inch, 2 millimetre ... 11 microinch; 6 metre).
    int GetUnits() const;
    void SetUnits(int units);
    float GetScale() const;
    bool GetGroupByPID() const;

private:
    QComboBox* m_units;
    QDoubleSpinBox* m_scale;
    QCheckBox* m_byPID;
};
