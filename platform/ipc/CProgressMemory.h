// The shared progress memory of a model-program process: 1024 bytes named after the process id
// that hold the text "low,high,position" (accumulated range low, range high and position of the
// status-bar progress), so that a client polling from another process can show how far a long
// call has come. Every read and write holds the lock "MMFMutex" for one text copy.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

class CProgressMemory {
public:
    static constexpr int kSize = 1024;

    /// The three accumulated numbers; they only grow while the memory exists.
    struct Values {
        int low = 0;
        int high = 0;
        int position = 0;
        bool operator==(const Values&) const = default;
    };

    /// "/Revo_SHARED_MEMOR_<pid>", the name a reader opens.
    static QByteArray SegmentName(qint64 pid);

    CProgressMemory();
    /// Unmaps the view and removes the name when this object made it.
    ~CProgressMemory();
    CProgressMemory(const CProgressMemory&) = delete;
    CProgressMemory& operator=(const CProgressMemory&) = delete;

    /// Makes (or opens, when one of that name exists) the memory of `pid` (this process when 0),
    /// maps it and writes "0,0,0". False when the memory or its view cannot be made.
    bool Create(qint64 pid = 0);
    /// Closes the descriptor; the view stays mapped and progress is still written to it.
    void CloseHandle();
    /// Unmaps and removes the name now (also done at destruction).
    void Destroy();
    bool IsMapped() const { return m_view != nullptr; }
    qint64 Pid() const { return m_pid; }

    /// The text, empty when the memory was not made.
    QByteArray ReadText() const;
    /// Copies the text with its terminating zero (cut to fit); nothing when not made.
    bool WriteText(const QByteArray& text);

    // Progress publishing: each reads the text and changes nothing unless it holds three
    // numbers. Sums are kept in 32 bits (saturating), never in the old 16-bit message range.
    /// A range (low, high) adds low and high to the first two numbers.
    bool AddRange(int low, int high);
    /// A range set through the frame's range message also adds its step to the position.
    bool AddRangeAndStep(int low, int high, int step);
    /// One progress step adds 1 to the position.
    bool Step();

    /// Reads the three numbers that process `pid` publishes. False with a message in `error`
    /// when it has no progress memory, or the text is not three numbers. The memory of a
    /// process that has ended is removed on the way.
    static bool Read(qint64 pid, Values* out, QString* error = nullptr);

    /// Removes the progress memory of every process that ended without removing its own (one
    /// that was killed); the number removed. Servers call it when they make their memory and
    /// clients when they start a server.
    static int RemoveStale();

    // The text rules, free of any memory.
    static std::optional<Values> Parse(const QByteArray& text);
    static QByteArray Format(const Values& v);
    /// The text after adding (low, high, step); nullopt when the text lacks three numbers.
    static std::optional<QByteArray> Accumulate(const QByteArray& text, int low, int high, int step);

private:
    bool Change(int low, int high, int step);

    int m_fd = -1;
    char* m_view = nullptr;
    qint64 m_pid = 0;
    QByteArray m_name;
};
