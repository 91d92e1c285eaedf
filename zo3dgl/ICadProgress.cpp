#include "zo3dgl/ICadProgress.h"

#include "zo3dgl/ZoTypes.h"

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
    m_progress->SetRange(0, 200);
    m_progress->SetText(QStringLiteral("Reading %1").arg(name));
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
    m_progress->SetPos(position);
}
