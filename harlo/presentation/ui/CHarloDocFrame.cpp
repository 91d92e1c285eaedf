/*
 * Turns the user's close of a document window into a close of its document, and reports the
 * window's activations to a callback.
 */
#include "ui/CHarloDocFrame.h"

#include "framework/CZoDocTemplate.h"
#include "framework/CZoDocument.h"

#include <QCloseEvent>
#include <QMdiArea>

void CHarloDocFrame::closeEvent(QCloseEvent* event)
{
    if (!m_bClosingWithDocument) {
        // Closing the window closes its document (which asks this frame to go).
        CZoDocument* doc = GetDocument();
        if (CZoDocTemplate* t = doc ? doc->GetDocTemplate() : nullptr) {
            t->CloseDocument(doc);
            event->accept();
            return;
        }
    }
    CZoMDIChildFrame::closeEvent(event);
}

void CHarloDocFrame::ActivateAndTellOnActivation(std::function<void()> tell)
{
    if (QMdiArea* area = mdiArea()) {
        // Connected before the window is activated below, so that this first activation can reach
        // tell as well.
        connect(area, &QMdiArea::subWindowActivated, this, [this, tell = std::move(tell)](QMdiSubWindow* w) {
            if (w == this && !m_bClosingWithDocument)
                tell();
        });
        area->setActiveSubWindow(this);
    }
}
