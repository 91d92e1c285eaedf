// A read-only table window of one data element, a child of the main frame's tabbed area: a result
// table page by page (one page per band), or a band function with one row per band. The window
// knows the template it was opened from ("DataView", "PCDataView", "CompView"). It lets go of its
// element, and closes, as soon as the element is about to be deleted.
#pragma once

#include <QWidget>

class CMElement;
class QComboBox;
class QTableWidget;

class CHSEADataTableWnd : public QWidget {
    Q_OBJECT
public:
    CHSEADataTableWnd(CMElement* element, const QString& templateName, QWidget* parent = nullptr);
    ~CHSEADataTableWnd() override;

    /// Null once the element has gone.
    CMElement* GetTableData() const { return m_pElement; }
    const QString& GetTemplateName() const { return m_templateName; }
    /// Shows page `band` of a result table (functions have one page).
    void ShowPage(int band);
    QTableWidget* GetTable() const { return m_table; }

signals:
    /// The window closes; `element` is null when it had already gone.
    void tableClosed(CMElement* element);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillFunction();

    CMElement* m_pElement;
    QString m_templateName;
    QComboBox* m_pages = nullptr;
    QTableWidget* m_table;
    int m_nWatchId = 0;
    bool m_bClosedSent = false;
};
