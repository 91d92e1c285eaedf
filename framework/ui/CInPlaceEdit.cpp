/*
 * Carries one cell edit from opening to a single report to the list. Enter, Escape and loss of
 * focus all lead to EndEdit, where m_bEnded lets only the first call through.
 */
#include "framework/ui/CInPlaceEdit.h"

#include "framework/ui/CEditListCtrl.h"

#include <QFontMetrics>
#include <QKeyEvent>

CInPlaceEdit::CInPlaceEdit(CEditListCtrl* list, int row, int column, const QString& initialText)
    : QLineEdit(list->viewport())
    , m_pList(list)
    , m_nRow(row)
    , m_nColumn(column)
    , m_initialText(initialText)
{
    setObjectName(QString::number(CEditListCtrl::kEditorId));
    setFont(list->font());
    setFrame(true);
    setText(initialText);
    selectAll();
    // textEdited is emitted for the user's changes and not for setText(), so the initial text does
    // not widen the box.
    connect(this, &QLineEdit::textEdited, this, [this] { GrowToText(); });
}

bool CInPlaceEdit::event(QEvent* event)
{
    // These keys belong to the edit box, not to the dialog's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape
            || key->key() == Qt::Key_Delete || (key->modifiers() & Qt::ControlModifier)) {
            // Accepting the override makes Qt deliver the key to this box as an ordinary key
            // press.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Must be set before the focus moves, since setFocus() can run focusOutEvent and EndEdit
        // before it returns.
        m_bCancelled = true;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        m_pList->setFocus(Qt::OtherFocusReason);
        // Without an active window the focus change brings no focus-out; end the edit here.
        EndEdit();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void CInPlaceEdit::GrowToText()
{
    const int needed = QFontMetrics(m_pList->font()).horizontalAdvance(text()) + 5;
    if (needed <= width())
        return;
    // Text needing 125 pixels in a box at x = 40 of a 150 pixel viewport gets 110. The box never
    // shrinks again.
    const int maxWidth = m_pList->viewport()->width() - x();
    const int newWidth = std::min(needed, maxWidth);
    if (newWidth > width())
        resize(newWidth, height());
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    EndEdit();
}

void CInPlaceEdit::EndEdit()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    setProperty("ended", true);
    // With signals blocked the edit ends without any report.
    if (!signalsBlocked())
        m_pList->NotifyEndEdit(m_nRow, m_nColumn, m_bCancelled ? std::nullopt : std::optional<QString>(text()));
    hide();
    // Deletion is deferred because this runs inside the box's own event handlers.
    deleteLater();
}
