// A read-only table window of one data element, a child of the main frame's tabbed area: a result
// table page by page (one page per band), or a band function with one row per band. The window
// knows the template it was opened from ("DataView", "PCDataView", "CompView"). Numbers show with
// the project options' decimal places as fixed decimals and the options' cell width; SPL tables
// are A-weighted when the options' weighting filter says so. The title names the quantity, its
// unit and the weighting, the columns their subsystems and the rows their bands, so that a
// number on the screen can be read without knowing the options. A band function also shows its
// chart (a comparison with its difference curves below) and takes pasted values; the table
// copies with or without headings and undoes the element's last change; a click on a cell selects its subsystems in the open 3D model
// window. A loss-factor matrix shows one page per band; in a vector or matrix function the search
// command finds a subsystem's column or cell. It lets go of its element, and
// closes, as soon as the element is about to leave the document or is destroyed by any path.
#pragma once

#include "element/CMElementGuard.h"

#include <QWidget>

#include <vector>

class CHSEADataGraphView;
class CHSEAOptions;
class CPCDataView;
class CZoFuncElement;
class CMElement;
class CZoMatFunc;
class QAction;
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
    /// Fills the table and the chart again (after the options or the values changed).
    void Refresh();
    /// The chart pane of a band function (null for result tables).
    CHSEADataGraphView* GetGraph() const { return m_graph; }
    /// The bar chart of a contribution table (null for other elements).
    CPCDataView* GetBars() const { return m_bars; }
    /// What the window shows, for a print-out: its model, its title (the result) and the band of
    /// the page shown.
    QString PrintHeading() const;

    /// The table's text for the clipboard: the selection (or every data cell), with or without
    /// headings.
    QString CopyText(bool headers) const;
    /// Copies CopyText to the clipboard.
    void CopyTable(bool headers);
    /// Pastes `text` at the current cell; false (with a message) when nothing was pasted.
    bool PasteText(const QString& text);
    /// Pastes the clipboard's text (message 7024 without text).
    bool Paste();
    /// Takes back the element's last change: a result table its own (and its page is shown), a
    /// band function the last paste (its values as before it); a beep and false when there is
    /// nothing to undo.
    bool Undo();
    bool CanUndo() const;
    /// What a click on a cell does in the open 3D model window: a contribution table paints its
    /// contributors by share (or selects the named one), another element selects the cell's
    /// subsystems. Nothing without a 3D model window.
    void SelectInModel(int gridRow, int gridCol);

    /// Command 2391 (enabled for vector and matrix functions only): the search dialog asks for
    /// the subsystem of a column (a vector) or of a row and a column (a matrix), and ShowFound
    /// selects it. False when cancelled or not found.
    bool Search();
    /// Selects the grid's column of `column` (a vector function: no row) or its cell of `row`
    /// and `column` (a matrix function, at the page shown), and makes the grid the active view.
    bool ShowFound(const QString& row, const QString& column);
    /// The window's command of an id (2391 search), null when it has none.
    QAction* GetSearchAction() const { return m_searchAction; }

    /// The text of value `column` (from 0) of a band function: a level in dB with `decimals`
    /// fixed decimals ("113.19"), a linear value with `decimals` + 1 significant digits in fixed
    /// notation ("0.00193") unless its magnitude needs e-notation; "---" for a missing value;
    /// weighted as every result window weighs it (CResultDisplayRule: an SPL A-weighted at
    /// `freq` with `aWeighted`, a difference never).
    static QString FunctionValueText(const CZoFuncElement* function, int column, double value, double freq,
                                     int decimals, bool aWeighted, bool comparison);
    /// The window title: the element's name, then its quantity, unit and weighting.
    static QString TitleFor(const CMElement* element, bool aWeighted);

signals:
    /// Pasted values changed the element.
    void valuesEdited(CMElement* element);
    /// The window closes; `element` is null when it had already gone.
    void tableClosed(CMElement* element);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillFunction();
    void ShowMatrixPage(const CZoMatFunc& matrix, int band);
    /// The selected cells (every cell without a selection) as the grid shows them.
    QString GridText(bool headers) const;

    int DecimalPlaces() const;
    bool IsAWeighted() const;
    void ApplyCellWidth();
    /// The element goes: empties the table and closes the window; nothing of the element is read.
    void LetGo();

    CMElement* m_pElement;
    QString m_templateName;
    const CHSEAOptions* m_pOptions;
    QComboBox* m_pages = nullptr;
    QTableWidget* m_table;
    CHSEADataGraphView* m_graph = nullptr;
    CPCDataView* m_bars = nullptr;
    int m_nWatchId = 0;
    CMElementGuard m_elementGuard; ///< tells of the element's destruction that nobody announced
    std::vector<std::vector<double>> m_undo; ///< a band function's values before each paste, last on top
    QAction* m_undoAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_searchAction = nullptr;
    bool m_bClosedSent = false;
};
