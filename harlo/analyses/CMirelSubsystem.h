// One panel of the TL/IL/absorption analysis (a calculation item) and the list of them: the
// panel and its two cavities (side 0 target, side 1 source), its own model-program process
// and worker thread, its state and its hole-area table.
#pragma once

#include "automation/CRevoManager.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CEtlWorker;
class CHarloModelData;
class CMirelData;

class CMirelSubsystem {
public:
    enum State { Done = 0, Queued = 1, Claimed = 2, Running = 3, Failed = 4 };

    explicit CMirelSubsystem(CHarloModelData* model);
    /// Waits for the worker and ends the process.
    ~CMirelSubsystem();
    CMirelSubsystem(const CMirelSubsystem&) = delete;
    CMirelSubsystem& operator=(const CMirelSubsystem&) = delete;

    QString GetName() const;
    /// Side 0 the target cavity, side 1 the source cavity; empty when unset.
    QString GetSideName(int side) const;

    /// Starts the item's model program and opens the model's project there (worker thread).
    /// Throws CHarloUserException after the message when either fails.
    void Connect();
    CRevoManager& Revo() { return m_revo; }
    /// Twice the peak resident size of the running process; 0 before it runs.
    uint64_t GetPeakMemory() const;
    /// Asks the process to end (SIGTERM), or kills it; false when none runs.
    bool SignalProcess(bool force);
    /// Ends the model-program process.
    void EndProcess();

    double GetHoleArea(int i) const { return i >= 0 && size_t(i) < holeAreas.size() ? holeAreas[size_t(i)] : 0.0; }
    void AddHoleArea(double area) { holeAreas.push_back(area); }

    int panel = -1;
    int targetCavity = -1;
    int sourceCavity = -1;
    CHarloModelData* model = nullptr;
    int modelProjectIndex = 0;
    std::unique_ptr<CEtlWorker> thread;
    std::atomic<int> state{Done};
    std::atomic<int> error{0};
    /// Set when Connect failed because the model program could not be started.
    std::atomic<bool> startFailed{false};
    std::vector<double> holeAreas;
    /// The panel's results, built detached by the worker and attached by the engine.
    std::unique_ptr<CMirelData> result;
    QStringList messages;

private:
    CRevoManager m_revo;
    mutable std::mutex m_processMutex;
    std::atomic<int64_t> m_processId{0};
};
