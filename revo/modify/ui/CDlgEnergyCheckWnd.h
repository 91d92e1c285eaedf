// The energy check window: the bands of a result in a list and, for the band chosen, the
// subsystems whose modal energy came out negative with that energy. Shown modally after a solve.
#pragma once

#include <QDialog>

class CDlgEnergyCheck;
class QListWidget;
class QTableWidget;

class CDlgEnergyCheckWnd : public QDialog {
    Q_OBJECT
public:
    /// `check` has found its records already and outlives the window.
    CDlgEnergyCheckWnd(CDlgEnergyCheck& check, QWidget* parent = nullptr);

    QListWidget* GetBandList() const { return m_bands; }
    QTableWidget* GetTable() const { return m_table; }
    /// Shows the records of a band.
    void ShowBand(int band);

private:
    CDlgEnergyCheck& m_check;
    QListWidget* m_bands;
    QTableWidget* m_table;
};
