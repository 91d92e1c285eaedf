// Counts of what this process's automation clients send, for measurements: a benchmark reads
// them around the work it measures.
#pragma once

#include <QString>

#include <map>

class CAutomationStats {
public:
    /// Called for every call of the automation interface sent (look-ups and releases included).
    static void CountCall();
    /// Whether calls are also counted by member, and the count of one ("<class>.<member>").
    static bool Tallying();
    static void CountMember(const QString& member);
    /// How many such calls this process has sent.
    static long long CallsSent();
    /// Counting by member costs a look-up per call: on only while a benchmark asks for it.
    static void SetTallyByMember(bool on);
    /// The calls sent since the tally was last turned on, by member.
    static std::map<QString, long long> CallsByMember();
};
