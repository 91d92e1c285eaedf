// The corrections a loss-factor matrix check made, band by band: the bands on the left, the
// corrected subsystems of the selected band with their total DLF over the sum of their CLFs
// (before the correction) on the right. The corrections are in the matrix already; OK accepts
// them, Cancel (when the caller allows it) tells the caller the user did not.
#pragma once

#include <QDialog>

class CEtaMatrixCorrection;
class QListWidget;
class QPushButton;
class QTreeWidget;

class CDlgCorrectEtaMatrix : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5009;

    CDlgCorrectEtaMatrix(const CEtaMatrixCorrection& check, bool allowCancel, QWidget* parent = nullptr);

    QListWidget* GetBandList() const { return m_bands; }
    QTreeWidget* GetRecordList() const { return m_records; }
    QPushButton* GetCancelButton() const { return m_cancel; }

private:
    void ShowBand(int band);

    const CEtaMatrixCorrection& m_check;
    QListWidget* m_bands;
    QTreeWidget* m_records;
    QPushButton* m_cancel;
};
