/*
 * Manages one main document, owned by the first template, and opens further view frames through
 * the template that has the wanted view class. The new and open commands go through
 * OpenDocumentFile, which has to get past CloseMainDocument before the template builds a document;
 * the recent-file command takes the same two steps itself.
 */
#include "framework/CZoMSDIWinApp.h"

#include "framework/CZoDocTemplate.h"
#include "framework/CZoDocument.h"
#include "framework/IZoFrame.h"

CZoMSDIWinApp::CZoMSDIWinApp(bool show)
    : m_bShow(show)
{
}

CZoDocument* CZoMSDIWinApp::OpenDocumentFile(const QString& path)
{
    CZoDocTemplate* main = GetMainTemplate();
    if (!main)
        return nullptr;
    if (CloseMainDocument())
        main->OpenDocumentFile(path, m_bShow);
    // After a refused close this is the document that was open before, so a result that is not
    // null does not prove that the path was opened.
    return main->GetDocument(0);
}

bool CZoMSDIWinApp::CloseMainDocument()
{
    if (!SaveAllModified())
        return false;
    if (CZoDocTemplate* main = GetMainTemplate()) {
        if (CZoDocument* doc = main->GetDocument(0))
            main->CloseDocument(doc);
        // Numbering starts over, so the next new document gets number 1 again, as in "Untitled1".
        main->ResetUntitledCount();
    }
    return true;
}

CZoDocument* CZoMSDIWinApp::GetMainDocument() const
{
    CZoDocTemplate* main = GetMainTemplate();
    return main ? main->GetDocument(0) : nullptr;
}

CZoDocTemplate* CZoMSDIWinApp::FindTemplateByView(const QString& viewClass) const
{
    // Templates are searched in order, so the first one wins when two share a view class.
    for (int i = 0; i < GetTemplateCount(); ++i) {
        if (GetTemplate(i)->GetViewClass() == viewClass)
            return GetTemplate(i);
    }
    return nullptr;
}

CZoDocument* CZoMSDIWinApp::GetActiveDocument() const
{
    IZoMainWindow* main = GetMainWnd();
    IZoFrame* frame = main ? main->GetActiveFrame() : nullptr;
    return frame ? frame->GetDocument() : nullptr;
}

IZoFrame* CZoMSDIWinApp::FindActiveView(const QString& viewClass) const
{
    CZoDocument* doc = GetActiveDocument();
    if (!doc)
        return nullptr;
    for (IZoFrame* frame : doc->GetFrames()) {
        if (frame->IsViewKindOf(viewClass))
            return frame;
    }
    return nullptr;
}

IZoFrame* CZoMSDIWinApp::OpenViewFrame(const QString& viewClass, CZoDocument* doc)
{
    CZoDocTemplate* t = FindTemplateByView(viewClass);
    if (!t || !doc)
        return nullptr;
    // The frame is made by this template but added to the frame list of doc, which may belong to
    // another template; closing doc closes the frame too.
    IZoFrame* frame = t->CreateNewFrame(*doc);
    if (!frame)
        return nullptr;
    t->InitialUpdateFrame(frame, true);
    frame->SetCaption(t->GetDocString(CZoDocTemplate::windowTitle));
    return frame;
}

IZoFrame* CZoMSDIWinApp::OpenOrActivateView(const QString& viewClass, CZoDocument* doc)
{
    if (doc) {
        if (IZoFrame* frame = FindActiveView(viewClass)) {
            frame->Activate();
            // Null also stands for success here, so callers cannot read it as a failure.
            return nullptr;
        }
    }
    return OpenViewFrame(viewClass, doc);
}

void CZoMSDIWinApp::OnFileNew()
{
    OpenDocumentFile(QString());
}

void CZoMSDIWinApp::OnFileOpen()
{
    // An empty path has to stop here, since OpenDocumentFile would take it as a request for a new
    // document.
    const QString path = AskOpenFileName();
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CZoMSDIWinApp::OnOpenRecentFile(const QString& path)
{
    // The path is tested first, so an empty one closes nothing.
    if (path.isEmpty() || !CloseMainDocument())
        return;
    if (CZoDocTemplate* main = GetMainTemplate())
        main->OpenDocumentFile(path, m_bShow);
}

QStringList CZoMSDIWinApp::GetOpenFilters() const
{
    QStringList filters;
    for (int i = 0; i < GetTemplateCount(); ++i) {
        const CZoDocTemplate* t = GetTemplate(i);
        const QString name = t->GetDocString(CZoDocTemplate::filterName);
        if (name.isEmpty())
            continue;
        const QString ext = t->GetDocString(CZoDocTemplate::filterExt);
        // A name "Data" with the extension ".abc" becomes "Data (*.abc)"; a name that already has
        // a parenthesis is used as it is.
        const QString filter = name.contains(u'(') || ext.isEmpty() ? name
                                                                    : QStringLiteral("%1 (*%2)").arg(name, ext);
        if (!filters.contains(filter))
            filters << filter;
    }
    filters << QStringLiteral("All Files (*)");
    return filters;
}

QString CZoMSDIWinApp::AskOpenFileName()
{
    return QString();
}
