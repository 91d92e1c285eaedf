// The model program's editable list (the trim modification dialog uses it): a report list with
// single selection, painted by itself, whose cells of any column are edited where they are. A
// click on the selected row opens the editor over the clicked column; a changed text is written
// into the cell and reported to the owner (cellEdited, message 0x4C8). Not the design program's
// list of the same name, hence the namespace.
#pragma once

#include <QLineEdit>
#include <QTableWidget>

class QFontMetrics;

namespace revo {

class CEditListCtrl;

/// The editor of a cell; it stays where the list put it.
class CLVEdit : public QLineEdit {
    Q_OBJECT
public:
    CLVEdit(CEditListCtrl* list, int x, int y);
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CEditListCtrl* m_pList;
    int m_x;
    int m_y;
};

class CEditListCtrl : public QTableWidget {
    Q_OBJECT
public:
    /// The message the owner gets when editing changed a cell.
    static constexpr int kMsgCellEdited = 0x4C8;

    explicit CEditListCtrl(QWidget* parent = nullptr);
    ~CEditListCtrl() override;

    /// The text, or its beginning followed by "...", that fits `width` in `metrics`.
    static QString FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width);

    /// Starts editing the selected row's cell under the viewport point; false (refused) when no
    /// column lies there or the row is not selected.
    bool BeginLabelEdit(const QPoint& point);
    /// Ends the edit: `accepted` with the editor's text, else cancelled.
    void EndLabelEdit(bool accepted);
    /// The column being edited, -1 when none.
    int GetEditColumn() const { return m_nEditColumn; }
    int GetLastEditColumn() const { return m_nLastEditColumn; }
    CLVEdit* GetEditor() const { return m_pEdit; }
    /// The column under a viewport point in `row` (-1 when none): the label (column 0) rectangle,
    /// then the further columns from the label's right edge.
    int ColumnFromPoint(int row, const QPoint& point) const;

signals:
    /// A cell's text was changed by editing (message 0x4C8: column, list).
    void cellEdited(int column, CEditListCtrl* list);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Delegate;
    int m_nClientWidth = 0;
    int m_nEditColumn = -1;
    int m_nLastEditColumn = -1;
    int m_nEditRow = -1;
    CLVEdit* m_pEdit = nullptr;
};

} // namespace revo
