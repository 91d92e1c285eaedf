/*
 * Keeps one text window behind a file-level pointer, which the static calls read and
 * OpenOutputDialog fills. Closing clears the pointer first and deletes the object later, so the
 * static calls treat the window as gone from that moment.
 */
#include "modify/ui/CDlgOutput.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
CDlgOutput* s_output = nullptr;
}

CDlgOutput::CDlgOutput(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OutputWindow"));
    setWindowTitle(QStringLiteral("Output"));
    setModal(false);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("4566"));
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap); // tables keep their columns
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0); // the text fills the window at every size
    layout->addWidget(m_edit);
    resize(640, 400);
}

CDlgOutput::~CDlgOutput()
{
    // A successor may have been opened between reject and the deferred deletion, so only the
    // pointer to this very object is cleared. This also covers a parent deleting the window
    // without reject.
    if (s_output == this)
        s_output = nullptr;
}

CDlgOutput* CDlgOutput::Instance()
{
    return s_output;
}

void CDlgOutput::ClearText()
{
    if (s_output)
        s_output->m_edit->clear();
}

void CDlgOutput::SetText(const QString& text)
{
    if (s_output)
        s_output->m_edit->setPlainText(text);
}

QString CDlgOutput::GetText()
{
    return s_output ? s_output->m_edit->toPlainText() : QString();
}

void CDlgOutput::reject()
{
    // QDialog's close event calls reject and refuses the close while the window is still visible,
    // so hiding is needed here.
    hide();
    if (s_output == this)
        s_output = nullptr;
    // Deletion waits for the event loop because the close event may still be running on this
    // object.
    deleteLater();
}

void CDlgOutput::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // Escape does not close the window
        return;
    }
    QDialog::keyPressEvent(event);
}

CDlgOutput* OpenOutputDialog(QWidget* parent)
{
    if (!s_output)
        s_output = new CDlgOutput(parent);
    s_output->show();
    return s_output;
}
