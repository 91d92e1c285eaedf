// The main frame's progress reporting without the window: the range, position and step of the
// status bar's progress bar, whether the progress pane is shown, its text and the wait-cursor
// count, and the shared progress memory that mirrors the bar for other processes. The main
// window shows this state; the automation server runs with it alone. Every long operation of
// the model data reports here through IRevoUserInteraction; the frame's private range, begin,
// end, step and text messages map onto the On...Message members.
#pragma once

#include "model/IRevoUserInteraction.h"

#include <QString>

#include <cstdint>

class CProgressMemory;

class CMainFrameProgress : public CHeadlessUserInteraction {
public:
    /// `memory` (borrowed, may be null) receives the accumulated sums.
    explicit CMainFrameProgress(CProgressMemory* memory = nullptr);

    void SetProgressMemory(CProgressMemory* memory) { m_pMemory = memory; }
    CProgressMemory* GetProgressMemory() const { return m_pMemory; }

    // --- the progress operations -----------------------------------------------------------------
    /// Range low..high, position low, step 1; low and high are added to the shared sums.
    void SetProgressRange(int low, int high) override;
    /// One step of the bar, then pending events; the shared position grows by 1.
    void StepProgress() override;
    /// Shows the progress pane and begins a wait cursor.
    void BeginProgress() override;
    /// Hides the progress pane and ends a wait cursor.
    void EndProgress() override;
    /// The pane's text; shown only while the pane is.
    void SetStatusText(const QString& text) override;
    /// Handles pending events, except new automation calls: a call never enters an operation
    /// that is still running.
    void PumpMessages() override;
    void BeginWaitCursor() override { ++m_nWaitCursor; }
    void EndWaitCursor() override
    {
        if (m_nWaitCursor > 0)
            --m_nWaitCursor;
    }
    /// `count` times: wait 10 ms, then pump.
    void WaitAndPump(int count);

    // --- the frame's private messages ------------------------------------------------------------
    /// Range message: low word of `wParam` the low end, high word the high end, `lParam` the
    /// step. The bar takes the 16-bit range; the shared sums grow by low, high and the step (kept
    /// in 32 bits, so many items never wrap the published range).
    void OnSetRangeMessage(uint32_t wParam, int32_t lParam);
    /// BeginProgress and one more wait cursor.
    void OnBeginProgressMessage();
    /// EndProgress and one more wait cursor ended.
    void OnEndProgressMessage();
    void OnStepProgressMessage() { StepProgress(); }
    void OnStatusTextMessage(const QString& text) { SetStatusText(text); }

    // --- state -----------------------------------------------------------------------------------
    int GetRangeLow() const { return m_nLow; }
    int GetRangeHigh() const { return m_nHigh; }
    int GetPosition() const { return m_nPos; }
    int GetStep() const { return m_nStep; }
    bool IsProgressShown() const { return m_bShowProgress; }
    const QString& GetStatusText() const { return m_strText; }
    int GetWaitCursorCount() const { return m_nWaitCursor; }

private:
    CProgressMemory* m_pMemory;
    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nPos = 0;
    int m_nStep = 10;
    bool m_bShowProgress = false;
    QString m_strText;
    int m_nWaitCursor = 0;
};
