// One case of a flat-sample calculation: the case it fills, the base model and case file it
// works on, its own model-program process and worker thread, and its state.
#pragma once

#include "automation/CRevoWrapper.h"
#include "core/CFlatSampleData.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class CEtlWorker;

class CFlatSampleCalcCase {
public:
    /// Stopped: ended by a Cancel before it had its values (no failure of the case).
    enum State { Done = 0, Queued = 1, Claimed = 2, Running = 3, Failed = 4, Stopped = 5 };

    CFlatSampleCalcCase(CFlatSampleData::CCase* c, const QString& baseModel, const QString& caseFile);
    /// Waits for the worker and ends the process.
    ~CFlatSampleCalcCase();
    CFlatSampleCalcCase(const CFlatSampleCalcCase&) = delete;
    CFlatSampleCalcCase& operator=(const CFlatSampleCalcCase&) = delete;

    /// The work of the item (worker thread): true when the case has its IL and Alpha (also
    /// when it had them already). Messages go to the user interaction, which the worker routes.
    bool Calculate();
    /// Twice the peak resident size of the running process; 0 before it runs.
    uint64_t GetPeakMemory() const;
    /// Asks the process to end (SIGTERM), or kills it.
    void SignalProcess(bool force);
    /// Ends the model-program process.
    void EndProcess();

    CFlatSampleData::CCase* m_case;
    std::unique_ptr<CEtlWorker> thread;
    std::atomic<int> state{Done};
    /// Set by the worker's progress step; the user-interface thread moves the bar.
    bool stepped = false;

private:
    QString m_baseModel;
    QString m_caseFile;
    CRevoWrapper m_revo;
    mutable std::mutex m_processMutex;
    std::atomic<int64_t> m_processId{0};
};
