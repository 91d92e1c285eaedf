/*
 * Keeps a document's path, title and frame list, and settles what happens to unsaved changes.
 * SaveModified asks through one question function shared by all documents and saves through
 * DoFileSave, which clears the modified flag only after OnSaveDocument succeeds.
 */
#include "framework/CZoDocument.h"

#include "framework/IZoFrame.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {
std::mutex g_questionMutex;
CZoDocument::SaveQuestion g_question;
} // namespace

CZoDocument::SaveQuestion CZoDocument::SetSaveQuestion(SaveQuestion question)
{
    std::lock_guard lock(g_questionMutex);
    SaveQuestion old = std::move(g_question);
    g_question = std::move(question);
    return old;
}

CZoDocument::CZoDocument() = default;

CZoDocument::~CZoDocument() = default;

void CZoDocument::SetPathName(const QString& path)
{
    m_pathName = path;
    if (!path.isEmpty())
        SetTitle(QFileInfo(path).fileName());
}

bool CZoDocument::DoFileSave()
{
    if (m_pathName.isEmpty() || !OnSaveDocument(m_pathName))
        return false;
    SetModifiedFlag(false);
    return true;
}

bool CZoDocument::SaveModified()
{
    if (!IsModified())
        return true;
    SaveQuestion question;
    {
        // The function is copied under the lock but called after its release, so a question that
        // waits long or calls SetSaveQuestion does not block on the mutex.
        std::lock_guard lock(g_questionMutex);
        question = g_question;
    }
    const int answer = question ? question(*this) : kSaveNo;
    if (answer == kSaveCancel)
        return false;
    // An untitled document has no path to save to unless the program's save asks for one.
    if (answer == kSaveYes)
        return DoFileSave();
    // No leaves the modified flag set, so another call asks again.
    return true;
}

void CZoDocument::AddFrame(IZoFrame* frame)
{
    if (frame && std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
        m_frames.push_back(frame);
}

void CZoDocument::RemoveFrame(IZoFrame* frame)
{
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
}
