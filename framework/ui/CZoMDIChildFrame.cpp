#include "framework/ui/CZoMDIChildFrame.h"

#include "framework/CZoDocument.h"

#include <QMdiArea>
#include <QScreen>

#include <algorithm>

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
    if (!makeVisible)
        return;
    show();
    KeepInside();
}

void CZoMDIChildFrame::KeepInside()
{
    // A frame sized from the client area and then placed by the area (cascaded below the others)
    // opened half under the client's lower edge.
    QRect area;
    if (QMdiArea* mdi = mdiArea()) {
        if (!mdi->isVisible())
            return;
        area = mdi->viewport()->rect();
    } else if (QScreen* screen = this->screen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty() || isMaximized() || isMinimized())
        return;
    QRect g = mdiArea() ? geometry() : frameGeometry();
    const QSize size = g.size().boundedTo(area.size());
    if (size != g.size())
        resize(size - (g.size() - this->size()));
    g.setSize(size);
    g.moveLeft(std::clamp(g.left(), area.left(), area.right() - g.width() + 1));
    g.moveTop(std::clamp(g.top(), area.top(), area.bottom() - g.height() + 1));
    move(g.topLeft());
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
