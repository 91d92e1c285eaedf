/*
 * Runs one panel's model-program process. Connect starts it and publishes its id, which
 * SignalProcess and GetPeakMemory use under the mutex, and EndProcess withdraws the id before
 * quitting.
 */
#include "analyses/CMirelSubsystem.h"

#include "core/CHarloModelData.h"
#include "core/CMirelData.h"
#include "core/IHarloUserInteraction.h"
#include "etl/CEtlAdmission.h"
#include "etl/CEtlWorker.h"

#include <csignal>

CMirelSubsystem::CMirelSubsystem(CHarloModelData* m) : model(m)
{
    m_revo.SetVisible(false);
}

CMirelSubsystem::~CMirelSubsystem()
{
    // The worker goes first, because it may still be using m_revo, which EndProcess shuts down.
    thread.reset();
    try {
        EndProcess();
    } catch (const std::exception&) {
        // The process has ended already.
    }
}

static QString SubsystemName(const CHarloModelData* model, int list, int index)
{
    if (!model || index < 0 || index >= model->GetSubsystemList(list).GetSize())
        return QString();
    return model->GetSubsystemList(list).GetAt(index)->strName;
}

QString CMirelSubsystem::GetName() const
{
    return SubsystemName(model, 1, panel);
}

QString CMirelSubsystem::GetSideName(int side) const
{
    return SubsystemName(model, 2, side == 0 ? targetCavity : sourceCavity);
}

void CMirelSubsystem::Connect()
{
    // The process is known before its project opens, so that stopping the run can end it while
    // it opens.
    try {
        m_revo.GetRevoWrapper(false, false);
    } catch (const CHarloUserException&) {
        // Marks a failure of the start alone; when the project fails to open further down, the
        // flag stays false.
        startFailed.store(true);
        throw;
    }
    {
        std::lock_guard lock(m_processMutex);
        m_processId.store(m_revo.GetProcessID());
    }
    m_revo.GetRevoWrapper(true, false);
    // Only a Claimed item becomes Running; a state set by someone else in the meantime is kept.
    int claimed = Claimed;
    state.compare_exchange_strong(claimed, Running);
}

uint64_t CMirelSubsystem::GetPeakMemory() const
{
    if (state.load() != Running)
        return 0;
    std::lock_guard lock(m_processMutex);
    return CEtlAdmission::PeakMemoryOf(m_processId.load());
}

bool CMirelSubsystem::SignalProcess(bool force)
{
    std::lock_guard lock(m_processMutex);
    const int64_t pid = m_processId.load();
    if (pid <= 0)
        return false;
    // Our own child, not yet reaped (EndProcess clears the pid first).
    ::kill(pid_t(pid), force ? SIGKILL : SIGTERM);
    return true;
}

void CMirelSubsystem::EndProcess()
{
    {
        // Taking the lock lets a signal in progress finish, and later ones find 0, so no signal
        // reaches a process id that the system has given to another process.
        std::lock_guard lock(m_processMutex);
        m_processId.store(0);
    }
    m_revo.QuitRevo();
}
