/*
 * Shows a progress bar and a text in the status bar while a long operation runs. Range, position
 * and text may be set while hidden; ShowProgress makes them visible.
 */
#include "ui/CProgressStatusBar.h"

#include <QLabel>
#include <QProgressBar>

CProgressStatusBar::CProgressStatusBar(QWidget* parent)
    : QStatusBar(parent), m_progress(new QProgressBar(this)), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("statusBar"));
    m_progress->setFixedWidth(kProgressWidth);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    addWidget(m_progress);
    addWidget(m_text, 1);
    m_progress->hide();
    m_text->hide();
}

void CProgressStatusBar::ShowProgress(bool show)
{
    m_bShowProgress = show;
    // A temporary message covers widgets placed with addWidget, so it would hide the progress.
    if (show)
        clearMessage();
    m_progress->setVisible(show);
    m_text->setVisible(show);
    if (show) {
        // repaint draws at once, even if the operation does not return to the event loop.
        m_progress->repaint();
        m_text->repaint();
    }
}

void CProgressStatusBar::SetRange(int low, int high)
{
    // A reversed range collapses to its low end: 5 to 3 becomes 5 to 5.
    m_progress->setRange(low, high < low ? low : high);
    m_progress->setValue(low);
}

void CProgressStatusBar::SetPosition(int pos)
{
    m_progress->setValue(pos);
    if (m_bShowProgress)
        m_progress->repaint();
}

void CProgressStatusBar::SetProgressText(const QString& text)
{
    m_text->setText(text);
    if (m_bShowProgress)
        m_text->repaint();
}
