#include "framework/ui/CZoMDIChildFrame.h"

#include "framework/CZoDocument.h"

#include <QMdiArea>

CZoMDIChildFrame::CZoMDIChildFrame(CZoDocument& doc, const QString& viewClass, QWidget* view, QWidget* parent)
    : QMdiSubWindow(parent)
    , m_pDocument(&doc)
    , m_viewClass(viewClass)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (view)
        setWidget(view);
}

CZoMDIChildFrame::~CZoMDIChildFrame()
{
    if (m_pDocument)
        m_pDocument->RemoveFrame(this);
}

void CZoMDIChildFrame::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void CZoMDIChildFrame::InitialUpdate(bool makeVisible)
{
    if (makeVisible)
        show();
}

void CZoMDIChildFrame::Activate()
{
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    else
        activateWindow();
}

void CZoMDIChildFrame::OnLanguageChanged()
{
    ++m_nLanguageChanges;
    if (m_onLanguage)
        m_onLanguage();
}

void CZoMDIChildFrame::CloseFrame()
{
    // The document is letting go of this frame; it must not be told again.
    m_pDocument = nullptr;
    close();
}
