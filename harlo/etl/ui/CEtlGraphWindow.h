// The ETL graph window: one band function per model, a table of values on the left (350 pixels
// after every resize) and the graph on the right, with a difference column and a difference
// curve on an axis of its own when exactly two curves are shown. "X" closes it, "Copy Data"
// copies the table as tab-separated text. One window at a time: opening again replaces its
// curves and titles.
#pragma once

#include "etl/CEtlGraphDoc.h"

#include <QWidget>

class CGraphChart;
class QPushButton;
class QSplitter;
class QTableWidget;

class CEtlGraphWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 350;
    static inline const QString kCopied = QStringLiteral("The table data were copied to clipboard.");
    static inline const QString kCopyFailed = QStringLiteral("Failed to Copy to Clipboard.");

    explicit CEtlGraphWindow(QWidget* parent = nullptr);

    CEtlGraphDoc& GetDocument() { return m_doc; }
    /// Refills the table and the graph from the document (the update hint).
    void Refresh();
    /// "Copy Data": the document's text to the clipboard; false (after the message) on failure.
    bool CopyData();

    QTableWidget* GetTable() const { return m_table; }
    CGraphChart* GetChart() const { return m_chart; }
    QPushButton* GetCopyButton() const { return m_copy; }
    QPushButton* GetCloseButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillTable();
    void FillGraph();

    CEtlGraphDoc m_doc;
    QSplitter* m_splitter = nullptr;
    QTableWidget* m_table = nullptr;
    CGraphChart* m_chart = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_copy = nullptr;
};
