// "Intrinsic DLF Check": the negative intrinsic DLF report of an ETL replacement as a table, one
// row per error subsystem and band, the band cell covering its rows. "X" closes, "Copy Table"
// copies the whole table. Escape does not close it.
#pragma once

#include "etl/CIDlfReport.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class CDlgIDlfCheck : public QDialog {
    Q_OBJECT
public:
    static inline const QStringList kHeaders = {QStringLiteral("Freq.[Hz]"), QStringLiteral("Error Subsystems"),
                                                QStringLiteral("TDLF/CLFs")};

    explicit CDlgIDlfCheck(QWidget* parent = nullptr);

    /// Shows the report in place of the rows shown; a file error is shown and the table stays.
    void LoadReport(const QString& path);
    /// The table with its headers as tab-separated text.
    QString TableText() const;

    QTableWidget* GetTable() const { return m_table; }
    QLabel* GetFileLabel() const { return m_file; }
    QPushButton* GetCopyButton() const { return m_copy; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_file = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_copy = nullptr;
};

/// The open check dialog, or a new one shown.
CDlgIDlfCheck* ShowIDlfCheckDialog(QWidget* parent);
CDlgIDlfCheck* GetIDlfCheckDialog();
void CloseIDlfCheckDialog();
