// A read-only table window of one data element, a child of the main frame's tabbed area: a result
// table page by page (one page per band), or a band function with one row per band. The window
// knows the template it was opened from ("DataView", "PCDataView", "CompView"). Numbers show with
// the project options' decimal places and cell width; SPL tables are A-weighted when the options'
// weighting filter says so. It lets go of its element, and closes, as soon as the element is
// about to be deleted.
#pragma once

#include <QWidget>

class CHSEAOptions;
class CMElement;
class QComboBox;
class QTableWidget;

class CHSEADataTableWnd : public QWidget {
    Q_OBJECT
public:
    /// `options` (the open project's, may be null: the defaults) stays owned by the project.
    CHSEADataTableWnd(CMElement* element, const QString& templateName, const CHSEAOptions* options = nullptr,
                      QWidget* parent = nullptr);
    ~CHSEADataTableWnd() override;

    /// Null once the element has gone.
    CMElement* GetTableData() const { return m_pElement; }
    const QString& GetTemplateName() const { return m_templateName; }
    /// Shows page `band` of a result table (functions have one page).
    void ShowPage(int band);
    QTableWidget* GetTable() const { return m_table; }
    /// Fills the table again (after the options changed).
    void Refresh();

    /// The text of a band function's value: `decimals` digits in scientific form; "---" for a
    /// decibel function's no-data value; an SPL value (element type 54) A-weighted at `freq`
    /// with `aWeighted` unless its column is a difference.
    static QString FunctionValueText(const CMElement* function, double value, double freq, const QString& heading,
                                     int decimals, bool aWeighted);

signals:
    /// The window closes; `element` is null when it had already gone.
    void tableClosed(CMElement* element);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillFunction();

    int DecimalPlaces() const;
    void ApplyCellWidth();

    CMElement* m_pElement;
    QString m_templateName;
    const CHSEAOptions* m_pOptions;
    QComboBox* m_pages = nullptr;
    QTableWidget* m_table;
    int m_nWatchId = 0;
    bool m_bClosedSent = false;
};
