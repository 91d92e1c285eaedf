/*
 * Holds the state of a progress window and pushes it to an attached sink: most setters change
 * fields and then call Show, which does nothing without a sink. An operation opens the instance,
 * sets a range, steps through it and polls CheckCanceled, which also lets the sink handle waiting
 * events. The instance, the factories and the clock are globals without a lock; the cancel flag
 * alone is atomic. A smaller message window follows the same pattern of instance, factory and
 * sink.
 */
#include "core/CProgressState.h"

#include "core/IHarloUserInteraction.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Empty means the steady clock. Start times are stored in the instance, so a swap while one is
// open would mix times of two clocks.
std::function<int64_t()> g_clock;
ProgressSinkFactory g_sinkFactory;
// Owns the open instance; pointers handed out by OpenProgressDlg and GetProgressDlg end with
// CloseProgressDlg.
std::unique_ptr<CProgressState> g_progress;

CImportMessageState::SinkFactory g_messageSinkFactory;
std::unique_ptr<CImportMessageState> g_importMessage;

} // namespace

// --- CProgressState ---------------------------------------------------------------------------

void CProgressState::SetClock(std::function<int64_t()> clock)
{
    g_clock = std::move(clock);
}

int64_t CProgressState::Now()
{
    if (g_clock)
        return g_clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CProgressState::Show()
{
    if (m_sink)
        m_sink->ShowState(*this);
}

void CProgressState::AttachSink(std::unique_ptr<IProgressSink> sink)
{
    // Replaces and destroys a sink already attached, then shows the current state at once so the
    // new one does not start blank.
    m_sink = std::move(sink);
    Show();
}

void CProgressState::SetRange(int low, int high, int step)
{
    m_low = low;
    m_high = high;
    m_step = step;
    m_pos = low;
    // Restarts the rate for this stage, while m_runStart goes on. The old time caption stays until
    // the position leaves the low end.
    m_startTime = Now();
    Show();
}

void CProgressState::SetFirstLine(const QString& text, bool update)
{
    m_first = text.left(kMaxLineLength);
    if (update)
        Show();
}

void CProgressState::SetSecondLine(const QString& text, bool update)
{
    m_second = text.left(kMaxLineLength);
    if (update)
        Show();
}

void CProgressState::SetThirdLine(const QString& text, bool update)
{
    // Kept at full length, unlike the first two lines.
    m_third = text;
    if (update)
        Show();
}

int CProgressState::GetPosition() const
{
    if (!m_shared)
        return m_pos;
    // With range 0 to 200, position 50 and share 0.4 to 0.8, a quarter is done: 0.4 + 0.25 * 0.4 =
    // 0.5, shown as 50000. The span is taken in double because the int difference could overflow,
    // and an empty range counts as nothing done.
    const double span = double(m_high) - double(m_low);
    const double done = span != 0.0 ? std::clamp((double(m_pos) - m_low) / span, 0.0, 1.0) : 0.0;
    return int(std::lround((m_shareFrom + done * (m_shareTo - m_shareFrom)) * kShareScale));
}

void CProgressState::SetShare(double from, double to)
{
    m_shareFrom = std::clamp(from, 0.0, 1.0);
    // Clamped against the start just stored, so a reversed pair such as 0.8 and 0.3 becomes an
    // empty share at 0.8 and not a bar running backwards.
    m_shareTo = std::clamp(to, m_shareFrom, 1.0);
    m_shared = true;
}

void CProgressState::ClearShare()
{
    m_shared = false;
    m_shareFrom = 0.0;
    m_shareTo = 1.0;
}

void CProgressState::Step()
{
    Advance(1);
}

void CProgressState::Advance(int steps)
{
    if (steps <= 0)
        return;
    // The bar stops at its end instead of starting over, so the estimate stays meaningful.
    const int64_t next = int64_t(m_pos) + int64_t(m_step) * steps;
    // A range may run downwards, such as 100 to 0 with step -10, and clamp needs its bounds in
    // order. The sum above is 64-bit, so a large step count cannot overflow before it is clamped.
    const int lo = std::min(m_low, m_high);
    const int hi = std::max(m_low, m_high);
    m_pos = int(std::clamp<int64_t>(next, lo, hi));
    UpdateTimeCaption();
    Show();
}

void CProgressState::Complete()
{
    m_pos = std::max(m_low, m_high);
    UpdateTimeCaption();
    Show();
}

void CProgressState::EnableCancel(bool enable)
{
    m_cancelEnabled = enable;
    if (m_sink)
        m_sink->EnableCancel(enable);
}

void CProgressState::OnCancel()
{
    // Just leaves a request; the work goes on until CheckCanceled takes it. The caption serves as
    // a state too, since UpdateTimeCaption does not overwrite this text.
    m_cancelRequested = true;
    m_caption = kInterrupting;
    Show();
}

void CProgressState::UpdateTimeCaption()
{
    // No step is done yet, so there is no rate and the division below would be by zero.
    if (m_pos == m_low)
        return;
    const int64_t now = Now();
    const int64_t stageElapsed = std::max<int64_t>(now - m_startTime, 0);
    const int64_t elapsed = std::max<int64_t>(now - m_runStart, 0);
    // The rate of the steps done so far, not truncated to whole seconds per step: quick steps
    // would otherwise promise no time left at all.
    const double perStep = double(stageElapsed) / double(int64_t(m_pos) - m_low);
    const double left = std::max(double(int64_t(m_high) - m_pos) * perStep, 0.0);
    // 30 of 100 steps in 60 seconds make 2 seconds a step and 140 left, which is 2.33 minutes and
    // shows as 3. The elapsed time is cut instead: 119 seconds show as 1 minute.
    const int64_t remainingMinutes = int64_t(std::ceil(left / 60.0));
    if (m_caption == kInterrupting)
        return;
    m_caption = QString::asprintf(kTimeCaption, int(remainingMinutes / 60), int(remainingMinutes % 60),
                                  int(elapsed / 3600), int((elapsed % 3600) / 60));
}

bool CProgressState::CheckCanceled()
{
    // Comes before the flag is read, so a Cancel still waiting in the queue is found by this same
    // poll.
    if (m_sink)
        m_sink->PumpMessages();
    UpdateTimeCaption();
    Show();
    // Taken by exactly one check: reading and clearing are one step.
    const bool canceled = m_cancelRequested.exchange(false);
    if (canceled)
        HarloUser().ShowMessage(kInterrupted);
    return canceled;
}

// --- free functions ---------------------------------------------------------------------------

ProgressSinkFactory SetProgressSinkFactory(ProgressSinkFactory factory)
{
    // Returned so that a caller can put it back later. An instance already open keeps its sink.
    ProgressSinkFactory old = std::move(g_sinkFactory);
    g_sinkFactory = std::move(factory);
    return old;
}

CProgressState* OpenProgressDlg(QObject* parent)
{
    // An open instance is reused as it is, and the new parent is ignored.
    if (g_progress)
        return g_progress.get();
    // Stored before the factory runs, so the factory gets a complete object that GetProgressDlg
    // already finds.
    g_progress = std::make_unique<CProgressState>(parent);
    if (g_sinkFactory)
        g_progress->AttachSink(g_sinkFactory(*g_progress, parent));
    return g_progress.get();
}

CProgressState* GetProgressDlg()
{
    return g_progress.get();
}

bool CloseProgressDlg()
{
    if (!g_progress)
        return false;
    // Cleared before the window goes, so a window that closes itself finds nothing left to close.
    std::unique_ptr<CProgressState> closing = std::move(g_progress);
    closing.reset();
    return true;
}

// Ownership must be settled before OpenProgressDlg runs, because afterwards an instance is open in
// either case.
CProgressDlgScope::CProgressDlgScope(QObject* parent) : m_owns(GetProgressDlg() == nullptr)
{
    m_progress = OpenProgressDlg(parent);
}

CProgressDlgScope::~CProgressDlgScope()
{
    Close();
}

void CProgressDlgScope::Close()
{
    // Only the window this scope opened, and only while it is still the open one.
    if (m_owns && m_progress && GetProgressDlg() == m_progress)
        CloseProgressDlg();
    // Cleared in both cases, so the destructor does nothing after an explicit Close.
    m_progress = nullptr;
    m_owns = false;
}

void SetProgressRange(CProgressState* progress, int low, int high, int step)
{
    if (progress)
        progress->SetRange(low, high, step);
}

void SetProgressMessage(CProgressState* progress, const QString& text, bool update)
{
    if (progress)
        progress->SetFirstLine(text, update);
}

void SetProgressSubMessage(CProgressState* progress, const QString& text, bool update)
{
    if (progress)
        progress->SetSecondLine(text, update);
}

void SetProgressStatus(CProgressState* progress, const QString& text, bool update)
{
    if (progress)
        progress->SetThirdLine(text, update);
}

void StepProgress(CProgressState* progress)
{
    if (progress)
        progress->Step();
}

void AdvanceProgress(CProgressState* progress, int steps)
{
    if (progress)
        progress->Advance(steps);
}

void EnableProgressCancel(CProgressState* progress, bool enable)
{
    if (progress)
        progress->EnableCancel(enable);
}

bool CheckProgressCanceled(CProgressState* progress)
{
    return progress ? progress->CheckCanceled() : false;
}

// --- message window ---------------------------------------------------------------------------

void CImportMessageState::SetMessage(const QString& text)
{
    // Kept even without a sink, for GetMessage. A sink attached later hears no text until the next
    // call here.
    m_text = text;
    if (m_sink)
        m_sink->ShowMessage(text);
}

CImportMessageState::SinkFactory CImportMessageState::SetSinkFactory(SinkFactory factory)
{
    SinkFactory old = std::move(g_messageSinkFactory);
    g_messageSinkFactory = std::move(factory);
    return old;
}

CImportMessageState* OpenImportMessageDlg()
{
    // Opens are not counted: later calls share the instance, and the first close ends it for all
    // callers.
    if (!g_importMessage) {
        g_importMessage = std::make_unique<CImportMessageState>();
        if (g_messageSinkFactory)
            g_importMessage->AttachSink(g_messageSinkFactory());
    }
    return g_importMessage.get();
}

CImportMessageState* GetImportMessageDlg()
{
    return g_importMessage.get();
}

void CloseImportMessageDlg()
{
    // The move empties the global first; the instance is destroyed when this local goes out of
    // scope. With none open, nothing happens.
    std::unique_ptr<CImportMessageState> closing = std::move(g_importMessage);
}
