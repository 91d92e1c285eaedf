// The summary controller's table: one row per SYSTEM row and one column per model column of the
// summary document, showing the value matrix of the current value kind. Grid rows 0 to 2 hold
// the headers (model IDs and names), data rows start at grid row 3 and model columns at grid
// column 2. A click on a SYSTEM ID selects the row (which builds the row's bands); a click on a
// model ID marks or unmarks the column (the models of the outputs, in marking order); a mark
// stays with its model when Set As Default moves it to another column. Cells more than the error
// limit below the reference model's value are red and bold.
#pragma once

#include "ui/CHarloTableView.h"

#include "element/CMElementGuard.h"
#include "element/CZoArray.h"

#include <QList>

#include <vector>

class CSummaryDoc;

class CSummaryView : public CHarloTableView {
    Q_OBJECT
public:
    static constexpr int kFirstDataRow = 3;
    static constexpr int kFirstModelColumn = 2;

    explicit CSummaryView(CSummaryDoc& doc, QWidget* parent = nullptr);
    ~CSummaryView() override;

    CSummaryDoc& GetDocument() const { return m_doc; }
    /// Stops telling the document (it is going).
    void Detach();

    /// Grid row of the selected SYSTEM row (3 and above), 0 when none.
    int GetSelectedRow() const { return m_nSelectedRow; }
    /// The selected row's index in the document, -1 when none.
    int GetSelectedDocRow() const { return m_nSelectedRow >= kFirstDataRow ? m_nSelectedRow - kFirstDataRow : -1; }
    /// Grid columns of the marked model columns, in marking order.
    const QList<int>& GetMarkedColumns() const { return m_marked; }
    /// Model indices of the marked columns, in marking order.
    CZoArray<int> GetMarkedModels() const;

    /// The grid's refill, then a SYSTEM chosen in the SYSTEM graph selects its row (without
    /// telling the graphs again).
    void OnUpdate(IHarloView* sender, int hint) override;

    /// A click on a grid cell, as the grid reports it.
    void OnCellClicked(int row, int column);
    /// Selects a row as the user does: an open design sheet follows it.
    void SelectRow(int gridRow, bool notify);
    void ToggleColumn(int gridColumn);

    /// The table commands (1009, 1380, 1382).
    void RunCommand(int id);

signals:
    /// The selection or the marks changed (the frame updates its bar).
    void SelectionChanged();

protected:
    void SetupGrid() override {}
    void FillGrid() override;

private:
    void FillHeader();
    void FillValues(int row);
    void MarkRow(int gridRow, bool selected);
    void MarkColumn(int gridColumn, bool marked);
    /// The row shown as selected; the design sheet follows only a user's choice.
    void ShowRowSelected(int gridRow, bool notify, bool sheetFollows);
    void OpenSheetIfMarked();
    /// The marks brought to the columns their models stand in now; a model gone loses its mark.
    void FollowMarkedModels();

    CSummaryDoc& m_doc;
    bool m_bAttached = true;
    QList<int> m_marked;
    std::vector<CMElementHandle> m_markedModels; ///< the models of m_marked, in the same order
    int m_nSelectedRow = 0;
};
