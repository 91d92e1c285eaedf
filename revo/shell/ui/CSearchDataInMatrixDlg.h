// Finds a row and a column of a matrix table by their subsystems.
#pragma once

#include <QDialog>

class CZoMatFunc;
class QComboBox;

class CSearchDataInMatrixDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5058;
    explicit CSearchDataInMatrixDlg(const CZoMatFunc& matrix, QWidget* parent = nullptr);
    /// The chosen texts (set on OK).
    const QString& GetRowName() const { return m_row; }
    const QString& GetColName() const { return m_col; }
    QComboBox* GetRowCombo() const { return m_rows; }
    QComboBox* GetColCombo() const { return m_cols; }
    /// Needs a choice in both combos, else message 7598 and the dialog stays open.
    void accept() override;

private:
    QComboBox* m_rows;
    QComboBox* m_cols;
    QString m_row;
    QString m_col;
};
