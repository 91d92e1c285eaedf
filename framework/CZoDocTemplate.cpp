#include "framework/CZoDocTemplate.h"

#include "framework/CLanguageLibrary.h"
#include "framework/CZoDocument.h"
#include "framework/CZoModalLoop.h"
#include "framework/IZoFrame.h"

#include <QFileInfo>
#include <QObject>

#include <algorithm>

CZoDocTemplate::CZoDocTemplate(int resourceId, const QString& viewClass, DocumentFactory makeDocument,
                               FrameFactory makeFrame)
    : m_nResourceId(resourceId)
    , m_viewClass(viewClass)
    , m_makeDocument(std::move(makeDocument))
    , m_makeFrame(std::move(makeFrame))
{
}

CZoDocTemplate::~CZoDocTemplate()
{
    CloseAllDocuments();
}

bool CZoDocTemplate::GetDocString(QString& out, DocStringIndex index) const
{
    const QStringList parts = m_resourceString.split(u'\n');
    out = int(index) < parts.size() ? parts[int(index)] : QString();
    return !out.isEmpty();
}

QString CZoDocTemplate::GetDocString(DocStringIndex index) const
{
    QString out;
    GetDocString(out, index);
    return out;
}

void CZoDocTemplate::LoadTemplate()
{
    const QString text = CLanguageLibrary::LoadString(m_nResourceId);
    if (!text.isEmpty())
        m_resourceString = text;
    ++m_nLoadCount;
}

void CZoDocTemplate::ReloadResources()
{
    const QString old = m_resourceString;
    m_resourceString.clear();
    LoadTemplate();
    // A table without the template's string keeps the one the program gave.
    if (m_resourceString.isEmpty())
        m_resourceString = old;
}

CZoDocument* CZoDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible)
{
    if (!m_makeDocument)
        return nullptr;
    std::unique_ptr<CZoDocument> doc = m_makeDocument();
    if (!doc)
        return nullptr;
    doc->m_pTemplate = this;
    if (path.isEmpty()) {
        const int number = m_nUntitledCount + 1;
        QString base = GetDocString(fileNewName);
        if (base.isEmpty())
            base = QStringLiteral("Untitled");
        doc->SetTitle(base + QString::number(number));
        if (!doc->OnNewDocument())
            return nullptr;
        m_nUntitledCount = number;
    } else {
        // The full path: files the document links to are found beside it, whatever the
        // program's working folder is later.
        const QString full = QFileInfo(path).absoluteFilePath();
        if (!doc->OnOpenDocument(full))
            return nullptr;
        doc->SetPathName(full);
    }
    doc->SetModifiedFlag(false);
    CZoDocument* raw = doc.get();
    m_documents.push_back(std::move(doc));
    if (m_makeFrame) {
        IZoFrame* frame = CreateNewFrame(*raw);
        if (!frame) {
            // A document nobody can see is not kept.
            CloseDocument(raw);
            return nullptr;
        }
        InitialUpdateFrame(frame, makeVisible);
    }
    return raw;
}

bool CZoDocTemplate::CloseDocument(CZoDocument* doc)
{
    const auto it = std::find_if(m_documents.begin(), m_documents.end(),
                                 [doc](const std::unique_ptr<CZoDocument>& d) { return d.get() == doc; });
    if (it == m_documents.end())
        return false;
    // A document a run's window shows (the window that runs a long operation, a menu's window)
    // is still in use: it closes once the program is idle again.
    if (IsHeld(*doc)) {
        CZoModalLoop::WhenIdle([life = std::weak_ptr<int>(m_life), this, doc] {
            if (life.lock())
                CloseDocument(doc);
        });
        return false;
    }
    // Take the document out first, so a frame that asks the template while closing no longer
    // finds it.
    auto owned = std::make_shared<std::unique_ptr<CZoDocument>>(std::move(*it));
    m_documents.erase(it);
    const std::vector<IZoFrame*> frames = (*owned)->GetFrames();
    for (IZoFrame* frame : frames) {
        (*owned)->RemoveFrame(frame);
        frame->CloseFrame();
    }
    // A member further down the stack may still read it (a nested loop closed it): it goes once
    // control is back in the main loop, at once when no run is open.
    CZoModalLoop::WhenIdle([owned] { owned->reset(); });
    return true;
}

bool CZoDocTemplate::IsHeld(const CZoDocument& doc)
{
    const std::vector<IZoFrame*>& frames = doc.GetFrames();
    return std::any_of(frames.begin(), frames.end(),
                       [](IZoFrame* frame) { return CZoModalLoop::IsHeld(dynamic_cast<QObject*>(frame)); });
}

void CZoDocTemplate::CloseAllDocuments()
{
    std::vector<CZoDocument*> documents;
    for (const std::unique_ptr<CZoDocument>& doc : m_documents)
        documents.push_back(doc.get());
    for (auto it = documents.rbegin(); it != documents.rend(); ++it)
        CloseDocument(*it);
}

CZoDocument* CZoDocTemplate::GetDocument(int index) const
{
    return index >= 0 && index < int(m_documents.size()) ? m_documents[size_t(index)].get() : nullptr;
}

CZoDocument* CZoDocTemplate::AddDocument(std::unique_ptr<CZoDocument> doc)
{
    if (!doc)
        return nullptr;
    doc->m_pTemplate = this;
    m_documents.push_back(std::move(doc));
    return m_documents.back().get();
}

IZoFrame* CZoDocTemplate::CreateNewFrame(CZoDocument& doc)
{
    if (!m_makeFrame)
        return nullptr;
    IZoFrame* frame = m_makeFrame(*this, doc);
    if (frame)
        doc.AddFrame(frame);
    return frame;
}

void CZoDocTemplate::InitialUpdateFrame(IZoFrame* frame, bool makeVisible)
{
    if (frame)
        frame->InitialUpdate(makeVisible);
}
