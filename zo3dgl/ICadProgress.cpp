#include "zo3dgl/ICadProgress.h"

#include "zo3dgl/ZoTypes.h"

#include <algorithm>

namespace {
CadProgressFactory& Factory()
{
    static CadProgressFactory factory;
    return factory;
}
ICadProgress*& Current()
{
    static ICadProgress* current = nullptr;
    return current;
}
/// Where the read of an import's progress ends on its bar (CCadImportProgress::kScale); 0 while
/// no import holds the progress.
int& ImportReadEnd()
{
    static int end = 0;
    return end;
}
/// A reader's bar runs from 0 to this.
constexpr int kReadScale = 200;
} // namespace

CadProgressFactory SetCadProgressFactory(CadProgressFactory factory)
{
    CadProgressFactory old = std::move(Factory());
    Factory() = std::move(factory);
    return old;
}

ICadProgress* OpenCadProgressDlg()
{
    if (Current() || !Factory())
        return nullptr;
    Current() = Factory()();
    return Current();
}

ICadProgress* GetCadProgressDlg()
{
    return Current();
}

void CloseCadProgressDlg()
{
    ICadProgress* open = Current();
    Current() = nullptr;
    delete open;
}

void ForgetCadProgressDlg(const ICadProgress* progress)
{
    if (progress && Current() == progress)
        Current() = nullptr;
}

CCadReadProgress::CCadReadProgress(const QString& name)
{
    m_progress = GetCadProgressDlg();
    if (m_progress)
        return; // a progress already open is used as it stands
    m_progress = OpenCadProgressDlg();
    if (!m_progress)
        return;
    m_opened = true;
    m_progress->SetRange(0, kReadScale);
    m_progress->SetText(QStringLiteral("Reading %1").arg(name));
}

CCadReadProgress::~CCadReadProgress()
{
    // A progress the reader found open belongs to whoever opened it (an import with more to do).
    if (m_opened && GetCadProgressDlg() == m_progress)
        CloseCadProgressDlg();
}

void CCadReadProgress::Check()
{
    if (!m_progress)
        return;
    // A progress closed under the reader counts as Cancel: it must not be used after it is gone.
    if (GetCadProgressDlg() != m_progress || m_progress->CheckCancel())
        throw CZoException(0, CZoException::userCancelled, QString());
}

void CCadReadProgress::SetPos(int position)
{
    if (!m_progress || position == m_pos || GetCadProgressDlg() != m_progress)
        return;
    m_pos = position;
    const int end = m_opened ? 0 : ImportReadEnd();
    m_progress->SetPos(end > 0 ? int(qint64(position) * end / kReadScale) : position);
}

// --- a whole import -------------------------------------------------------------------------------

CCadImportProgress::CCadImportProgress(const QString& name, int readEnd)
{
    m_progress = OpenCadProgressDlg();
    if (!m_progress)
        return;
    m_end = std::clamp(readEnd, 1, kScale);
    ImportReadEnd() = m_end;
    m_progress->SetRange(0, kScale);
    m_progress->SetText(QStringLiteral("Reading %1").arg(name));
    Poll(); // shown before the reader prepares its first lines
}

CCadImportProgress::~CCadImportProgress()
{
    if (!m_progress)
        return;
    ImportReadEnd() = 0;
    if (GetCadProgressDlg() == m_progress)
        CloseCadProgressDlg();
}

void CCadImportProgress::BeginPart(const QString& text, int end)
{
    m_begin = m_end;
    m_end = std::clamp(end, m_begin, kScale);
    if (!m_progress || GetCadProgressDlg() != m_progress)
        return;
    m_progress->SetText(text);
    m_pos = m_begin;
    m_progress->SetPos(m_begin);
    Poll();
}

bool CCadImportProgress::Poll()
{
    if (!m_progress)
        return false;
    if (GetCadProgressDlg() != m_progress) {
        m_cancelled = true; // closed under the import
        m_progress = nullptr;
        ImportReadEnd() = 0;
        return true;
    }
    if (m_progress->CheckCancel())
        m_cancelled = true;
    return m_cancelled;
}

void CCadImportProgress::SetShare(double share)
{
    const int pos = m_begin + int(std::clamp(share, 0.0, 1.0) * double(m_end - m_begin));
    if (m_progress && pos != m_pos && GetCadProgressDlg() == m_progress) {
        m_pos = pos;
        m_progress->SetPos(pos);
    }
}

void CCadImportProgress::Step(double share)
{
    SetShare(share);
    if (Poll())
        throw CZoException(0, CZoException::userCancelled, QString());
}

void CCadImportProgress::Finish()
{
    if (m_progress && GetCadProgressDlg() == m_progress)
        m_progress->SetPos(kScale);
}
