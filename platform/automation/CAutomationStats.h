// Counts of what this process's automation clients send, for measurements: a benchmark reads
// them around the work it measures.
#pragma once

class CAutomationStats {
public:
    /// Called for every call of the automation interface sent (look-ups and releases included).
    static void CountCall();
    /// How many such calls this process has sent.
    static long long CallsSent();
};
