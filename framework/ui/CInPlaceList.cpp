/*
 * Offers a fixed set of choices for one cell and reports the result to the list once. Keys,
 * closing the drop-down and loss of focus all end in EndEdit, guarded by m_bEnded.
 */
#include "framework/ui/CInPlaceList.h"

#include "framework/ui/CEditListCtrl.h"

#include <QKeyEvent>

CInPlaceList::CInPlaceList(CEditListCtrl* list, int row, int column, const QStringList& choices,
                           const QString& initialText)
    : QComboBox(list->viewport())
    , m_pList(list)
    , m_nRow(row)
    , m_nColumn(column)
    , m_choices(choices)
    , m_initialText(initialText)
{
    setObjectName(QString::number(CEditListCtrl::kEditorId));
    setFont(list->font());
    addItems(choices);
    // Without an exact match findText gives -1, and no choice is selected.
    setCurrentIndex(findText(initialText, Qt::MatchExactly));
}

void CInPlaceList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Set before setFocus(), which may already run EndEdit through focusOutEvent.
        m_bCancelled = true;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        m_pList->setFocus(Qt::OtherFocusReason);
        EndEdit();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void CInPlaceList::hidePopup()
{
    QComboBox::hidePopup();
    // The move reaches focusOutEvent with a reason other than the popup's, so closing the
    // drop-down ends the edit.
    m_pList->setFocus(Qt::OtherFocusReason);
}

void CInPlaceList::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Opening the drop-down part takes the focus to the popup; that is not the end of the edit.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    EndEdit();
}

void CInPlaceList::EndEdit()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    // Lets GetOpenEditor skip this control while it awaits deletion.
    setProperty("ended", true);
    if (!signalsBlocked())
        m_pList->NotifyEndEdit(m_nRow, m_nColumn, m_bCancelled ? std::nullopt : std::optional<QString>(currentText()));
    hide();
    deleteLater();
}
