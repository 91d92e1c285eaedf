// The rule that admits one more worker thread (one more model-program process) and the status
// line that shows why it waits. Memory comes from /proc: the machine's total and available
// physical memory, and a process's peak resident size standing in for its peak working set.
// A status that cannot be read never blocks the run: the memory term is then left out.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

/// Physical memory in KB; `known` false when it could not be read.
struct EtlMemoryStatus {
    bool known = false;
    uint64_t totalKb = 0;
    uint64_t availableKb = 0;
};

/// What the rule looks at.
struct EtlAdmissionInput {
    int pending = 0;          ///< entries still starting (queued or claimed)
    int running = 0;          ///< threads that have not ended
    int processors = 1;       ///< the most threads allowed at once
    int lastLimit = -1;       ///< running threads at the last refusal of the pass, -1 none
    uint64_t maxPeakBytes = 0;///< largest memory estimate of a running process
    EtlMemoryStatus memory;
};

struct EtlAdmissionDecision {
    bool admit = false;
    bool showStatus = false;  ///< false while an entry is still starting (nothing new to say)
    uint64_t freeKb = 0;
    uint64_t requiredKb = 0;
    QString status;
};

class CEtlAdmission {
public:
    /// The share of physical memory kept free for everything else.
    static constexpr double kReserveShare = 0.2;
    /// The margin added to the largest estimate (about 200,000,000 bytes).
    static constexpr uint64_t kMarginKb = 195312;

    /// Admit when no entry is starting, fewer threads run than `processors`, and (when the
    /// memory is known) the memory needed is below the free memory less the reserve.
    static EtlAdmissionDecision Decide(const EtlAdmissionInput& in);
    /// Decide with nothing starting and the machine's memory as it is now.
    static EtlAdmissionDecision DecideNow(int running, int processors, int lastLimit, uint64_t maxPeakBytes);
    /// "Threads: %d/%s (Memory - Free: %dK Required: %dK)", "---" before the first refusal;
    /// "(Memory - unknown)" when the memory cannot be read.
    static QString StatusLine(int running, int lastLimit, const EtlMemoryStatus& memory, uint64_t freeKb,
                              uint64_t requiredKb);

    /// The machine's memory from /proc/meminfo (or the given text).
    static EtlMemoryStatus ReadMemory();
    static EtlMemoryStatus ParseMemInfo(const QByteArray& text);
    /// Twice the peak resident size of the process in bytes; 0 when it cannot be read.
    static uint64_t PeakMemoryOf(int64_t pid);
    /// The number of processors this process may use (at least 1).
    static int ProcessorCount();
};
