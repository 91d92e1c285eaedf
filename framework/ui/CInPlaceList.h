// The drop-down list an editable list opens over a cell: the choices in order, the cell's text
// selected. Escape cancels; Enter, Escape and closing the drop-down return the focus to the
// list; losing the focus ends the edit, tells the list and closes the control.
#pragma once

#include <QComboBox>
#include <QStringList>

class CEditListCtrl;

class CInPlaceList : public QComboBox {
    Q_OBJECT
public:
    CInPlaceList(CEditListCtrl* list, int row, int column, const QStringList& choices, const QString& initialText);

    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    const QStringList& GetChoices() const { return m_choices; }
    bool IsCancelled() const { return m_bCancelled; }
    /// Ends the edit once: notifies the list (no text when cancelled) and closes later.
    void EndEdit();

    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CEditListCtrl* m_pList;
    int m_nRow;
    int m_nColumn;
    QStringList m_choices;
    QString m_initialText;
    bool m_bCancelled = false;
    bool m_bEnded = false;
};
