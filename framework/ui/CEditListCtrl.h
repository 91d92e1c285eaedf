// A report list whose cells are edited in place: the first click on a cell of an unselected row
// selects the row, a click on an editable cell of the selected row opens an edit box (or a
// drop-down list) over the cell. When the editor closes, the list tells its owner (endCellEdit)
// and hands the result to OnEndCellEdit, which writes the text unless the edit was cancelled.
#pragma once

#include <QStringList>
#include <QTableWidget>

#include <optional>

class CInPlaceEdit;
class CInPlaceList;

class CEditListCtrl : public QTableWidget {
    Q_OBJECT
public:
    /// The control id every in-place editor gets (its object name).
    static constexpr int kEditorId = 1000;

    explicit CEditListCtrl(QWidget* parent = nullptr);
    ~CEditListCtrl() override;

    /// The row under a viewport point (-1 when none) and, through `column`, its column.
    virtual int CellFromPoint(const QPoint& point, int* column) const;
    /// Opens the edit box over a cell; null when the row cannot be shown, the column does not
    /// exist or is 4 pixels wide or narrower.
    virtual CInPlaceEdit* BeginCellEdit(int row, int column);
    /// Opens the drop-down list over a cell; null as BeginCellEdit, or when the column is
    /// narrower than 10 pixels.
    virtual CInPlaceList* BeginCellChoice(int row, int column, const QStringList& choices);
    /// Fills the choices of a drop-down cell; nothing by default.
    virtual void FillCellChoices(QStringList& choices, int row, int column) {}
    /// Whether a click on a selected row's cell of `column` opens the edit box; false by default.
    virtual bool IsCellEditable(int column) const { return false; }
    /// Whether such a click opens the drop-down list; false by default.
    virtual bool IsCellChoice(int column) const { return false; }

    /// The cell's text (empty for a cell without an item).
    QString GetItemText(int row, int column) const;
    void SetItemText(int row, int column, const QString& text);
    /// The editor open over a cell, null when none.
    QWidget* GetOpenEditor() const;

    /// An editor closed: the end-of-edit notification. `text` is empty (no value) when the edit
    /// was cancelled.
    void NotifyEndEdit(int row, int column, const std::optional<QString>& text);

signals:
    /// The end-of-edit notification to the owner; `cancelled` means no text.
    void endCellEdit(int row, int column, const QString& text, bool cancelled);

protected:
    /// Writes the text into the cell when there is one; subclasses handle it their way.
    virtual void OnEndCellEdit(int row, int column, const std::optional<QString>& text);

    void mousePressEvent(QMouseEvent* event) override;

private:
    /// Left edge (viewport x) of the cell area, the editor rectangle and its checks; false when
    /// the editor must not open.
    bool PrepareEditorRect(int row, int column, int minWidth, QRect& rect);
    void OnScrolled();
};

/// The list of the parts display-order dialog: column 1 holds the display order.
class CPartsListCtrl : public CEditListCtrl {
    Q_OBJECT
public:
    using CEditListCtrl::CEditListCtrl;
    bool IsCellEditable(int column) const override { return column == 1; }
    /// Writes column 1 as the decimal order when positive, else empty.
    void SetDisplayOrder(int row, int order);
    /// True while the control writes a display-order cell.
    bool IsUpdating() const { return m_bUpdating; }

protected:
    void OnEndCellEdit(int row, int column, const std::optional<QString>& text) override;

private:
    bool m_bUpdating = false;
};
