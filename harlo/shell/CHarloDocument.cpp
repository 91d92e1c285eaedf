/*
 * Forwards new, open, save and close to the inner CHarloDoc and keeps the framework's path equal
 * to the inner one. When OnNewDocument, DoFileSave or SaveAs succeeds, TakePathFromDoc copies the
 * inner path outwards. The close steps run once, whether OnCloseDocument or the destructor comes
 * first.
 */
#include "shell/CHarloDocument.h"

#include "shell/CHarloApp.h"

#include "core/IHarloDocHost.h"
#include "shell/CHarloDocAuto.h"

CHarloDocument::CHarloDocument(CHarloApp& app)
    : m_app(app)
    , m_doc(&app.DocHost())
{
}

CHarloDocument::~CHarloDocument()
{
    // The automation object refers to this document, so it goes before the close steps begin.
    m_pAuto.reset();
    OnCloseDocument();
}

CHarloDocAuto* CHarloDocument::GetAutoObject()
{
    if (!m_pAuto)
        m_pAuto = std::make_unique<CHarloDocAuto>(*this);
    return m_pAuto.get();
}

bool CHarloDocument::OnNewDocument()
{
    if (!m_doc.OnNewDocument())
        return false;
    TakePathFromDoc();
    return true;
}

bool CHarloDocument::OnOpenDocument(const QString& path)
{
    return m_doc.OnOpenDocument(path);
}

bool CHarloDocument::OnSaveDocument(const QString& path)
{
    return m_doc.OnSaveDocument(path);
}

bool CHarloDocument::DoFileSave()
{
    if (!m_doc.DoFileSave())
        return false;
    TakePathFromDoc();
    return true;
}

bool CHarloDocument::SaveAs(const QString& path)
{
    if (!m_doc.DoSave(path, true))
        return false;
    TakePathFromDoc();
    return true;
}

void CHarloDocument::SetPathName(const QString& path)
{
    CZoDocument::SetPathName(path);
    m_doc.SetPathName(path);
    if (!path.isEmpty())
        m_app.AddToRecentFileList(path);
}

void CHarloDocument::TakePathFromDoc()
{
    // Equal paths are skipped, so a save under the same name does not reach the recent file list
    // again.
    if (m_doc.GetPathName() != GetPathName())
        SetPathName(m_doc.GetPathName());
}

void CHarloDocument::OnCloseDocument()
{
    if (m_bClosed)
        return;
    // Set before the call, so a nested close returns at once.
    m_bClosed = true;
    m_doc.OnCloseDocument();
}
