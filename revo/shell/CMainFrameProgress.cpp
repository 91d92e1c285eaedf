#include "shell/CMainFrameProgress.h"
#include "shell/CRevoCommandTarget.h"

#include "framework/CZoModalLoop.h"
#include "ipc/CProgressMemory.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <optional>
#include <thread>

CMainFrameProgress::CMainFrameProgress(CProgressMemory* memory)
    : m_pMemory(memory)
{
}

void CMainFrameProgress::SetProgressRange(int low, int high)
{
    m_nLow = low;
    m_nHigh = high;
    m_nPos = low;
    m_nStep = 1;
    if (m_pMemory)
        m_pMemory->AddRange(low, high);
}

void CMainFrameProgress::StepProgress()
{
    // A bar stepped past its end starts again from the low end.
    const int64_t next = int64_t(m_nPos) + m_nStep;
    m_nPos = next > m_nHigh ? int(m_nLow + (next - m_nHigh)) : int(next);
    if (m_nPos > m_nHigh || m_nPos < m_nLow)
        m_nPos = m_nLow;
    PumpMessages();
    if (m_pMemory)
        m_pMemory->Step();
}

void CMainFrameProgress::BeginProgress()
{
    m_bShowProgress = true;
    BeginWaitCursor();
}

void CMainFrameProgress::EndProgress()
{
    m_bShowProgress = false;
    EndWaitCursor();
}

void CMainFrameProgress::SetStatusText(const QString& text)
{
    m_strText = text;
}

void CMainFrameProgress::PumpMessages()
{
    // Socket notifiers stay out, but the bus hands its calls over as posted events: whatever
    // runs in here sees the program busy, so a call that would change or delete what the running
    // operation works on (one started from a modeless window runs outside any command) is
    // answered busy, and reads still answer.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // A worker thread's steps handle that thread's own events, never a call: the busy count is
    // the main thread's alone.
    if (QThread::currentThread() != app->thread()) {
        CZoModalLoop::Pump(nullptr, QEventLoop::ExcludeSocketNotifiers);
        return;
    }
    CRevoCommandTarget::CBusyScope busy;
    // A run with a window of its own (the Solve window, the trim optimisation's) keeps its Cancel
    // and close box live through the steps it shows here; under a dialog's or a menu's run, and
    // without one, no window takes input.
    QObject* window = CZoModalLoop::RunningKind() == CZoModalLoop::Kind::Work ? CZoModalLoop::RunningWindow() : nullptr;
    // The status bar's progress has no window: its text names the operation the program is busy
    // with when it refuses the user's input.
    std::optional<CZoModalLoop::COperation> named;
    if (m_bShowProgress && !m_strText.isEmpty())
        named.emplace(m_strText);
    CZoModalLoop::Pump(window, QEventLoop::ExcludeSocketNotifiers);
}

void CMainFrameProgress::WaitAndPump(int count)
{
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PumpMessages();
    }
}

void CMainFrameProgress::OnSetRangeMessage(uint32_t wParam, int32_t lParam)
{
    const int low = int(wParam & 0xFFFFu);
    const int high = int((wParam >> 16) & 0xFFFFu);
    m_nLow = low;
    m_nHigh = high;
    m_nPos = low;
    m_nStep = lParam;
    if (m_pMemory)
        m_pMemory->AddRangeAndStep(low, high, lParam);
}

void CMainFrameProgress::OnBeginProgressMessage()
{
    BeginProgress();
    BeginWaitCursor();
}

void CMainFrameProgress::OnEndProgressMessage()
{
    EndProgress();
    EndWaitCursor();
}
