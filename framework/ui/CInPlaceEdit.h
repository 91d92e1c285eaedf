// The edit box an editable list opens over a cell. It grows to the right while the text does
// not fit (up to the list's right edge); Escape cancels, Enter confirms; losing the focus ends
// the edit, tells the list and deletes the box.
#pragma once

#include <QLineEdit>

class CEditListCtrl;

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    CInPlaceEdit(CEditListCtrl* list, int row, int column, const QString& initialText);

    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    bool IsCancelled() const { return m_bCancelled; }
    /// Ends the edit once: notifies the list (no text when cancelled) and deletes the box later.
    void EndEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void GrowToText();

    CEditListCtrl* m_pList;
    int m_nRow;
    int m_nColumn;
    QString m_initialText;
    bool m_bCancelled = false;
    bool m_bEnded = false;
};
