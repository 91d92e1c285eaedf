// The design program's progress: one instance reached through free functions, so any long
// operation can open it, write to it, poll it for Cancel and close it without passing it
// around; every call is harmless when none is open. This is the window's state and logic;
// the window itself attaches as a sink and only shows what it is told.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CProgressState;
class QObject;

/// What shows the progress (the progress window). Headless use runs without one.
class IProgressSink {
public:
    virtual ~IProgressSink() = default; // the window closes with its sink
    /// Texts, bar and caption changed; show them now.
    virtual void ShowState(const CProgressState& state) = 0;
    virtual void EnableCancel(bool enable) = 0;
    /// Handles the events waiting in the thread's queue (the window's dialog messages first).
    virtual void PumpMessages() = 0;
};

/// Makes the window for a new progress instance; `parent` is the window that hears of Cancel.
using ProgressSinkFactory = std::function<std::unique_ptr<IProgressSink>(CProgressState& state, QObject* parent)>;

class CProgressState {
public:
    /// The first and second text line keep at most this many characters.
    static constexpr int kMaxLineLength = 60;
    /// Caption after Cancel (string 2150).
    static inline const QString kInterrupting = QStringLiteral("Interrupting...");
    /// Caption with the estimate (string 2106).
    static constexpr const char* kTimeCaption = "Remaining %d hour %d minute.,Elapsed %d hour %d minute.";
    /// Shown once when a poll finds the Cancel (message 2149).
    static inline const QString kInterrupted = QStringLiteral("Processing was interrupted.");

    explicit CProgressState(QObject* parent) : m_parent(parent), m_runStart(Now()) {}

    QObject* GetParent() const { return m_parent; }
    const QString& GetFirstLine() const { return m_first; }
    const QString& GetSecondLine() const { return m_second; }
    const QString& GetThirdLine() const { return m_third; }
    const QString& GetCaption() const { return m_caption; }
    /// The bar as it is shown: the range of the current stage, or, while a share is set, the
    /// whole bar (0 to kShareScale) with the stage filling its share of it.
    int GetLow() const { return m_shared ? 0 : m_low; }
    int GetHigh() const { return m_shared ? kShareScale : m_high; }
    int GetPosition() const;
    int GetStep() const { return m_step; }
    bool IsCancelEnabled() const { return m_cancelEnabled; }
    /// May be read from any thread (a worker that checks for Cancel without pumping).
    bool IsCancelRequested() const { return m_cancelRequested.load(); }

    void SetRange(int low, int high, int step);
    /// The whole bar in steps while a share is set.
    static constexpr int kShareScale = 100000;
    /// The part of the whole bar (fractions 0 to 1) that the ranges set from now on fill: a
    /// command of several stages gives each its share, so that its bar rises once to its end.
    void SetShare(double from, double to);
    /// Back to ranges that fill the whole bar.
    void ClearShare();
    bool HasShare() const { return m_shared; }
    double GetShareFrom() const { return m_shareFrom; }
    double GetShareTo() const { return m_shareTo; }
    /// Moves the bar `steps` steps on at once (as many Step calls, one repaint).
    void Advance(int steps);
    /// The bar at the end of its range (a finished operation).
    void Complete();
    void SetFirstLine(const QString& text, bool update);
    void SetSecondLine(const QString& text, bool update);
    void SetThirdLine(const QString& text, bool update);
    void Step();
    void EnableCancel(bool enable);
    /// The Cancel button: asks the running operation to stop at its next poll.
    void OnCancel();
    /// Recomputes the remaining and elapsed time in the caption (also on the window's timer).
    /// The remaining time is rounded up to a minute, so "0 minute" means the stage is done.
    void UpdateTimeCaption();
    /// Pumps events, refreshes the caption; true once after a Cancel (with message 2149).
    bool CheckCanceled();

    void AttachSink(std::unique_ptr<IProgressSink> sink);
    /// Takes the sink away without closing it (a caller that shows the progress elsewhere for a
    /// while gives it back afterwards).
    std::unique_ptr<IProgressSink> DetachSink() { return std::move(m_sink); }
    IProgressSink* GetSink() const { return m_sink.get(); }

    /// Seconds of a monotonic clock; tests replace it. Null restores the real clock.
    static void SetClock(std::function<int64_t()> clock);
    static int64_t Now();

private:
    void Show();

    QObject* m_parent;
    QString m_first;
    QString m_second;
    QString m_third;
    QString m_caption;
    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
    int m_step = 10;
    bool m_shared = false;
    double m_shareFrom = 0.0;
    double m_shareTo = 1.0;
    int64_t m_startTime = 0; // of the current range: the rate of this stage
    int64_t m_runStart = 0;  // of the whole run: the elapsed time goes on over the stages
    bool m_cancelEnabled = true;
    std::atomic<bool> m_cancelRequested{false};
    std::unique_ptr<IProgressSink> m_sink;
};

/// Installs the window maker used by OpenProgressDlg (null: headless). Returns the previous one.
ProgressSinkFactory SetProgressSinkFactory(ProgressSinkFactory factory);

/// The open progress instance, or a new one (with its window when a factory is installed).
CProgressState* OpenProgressDlg(QObject* parent);
CProgressState* GetProgressDlg();
/// False when none is open; otherwise closes and deletes it.
bool CloseProgressDlg();

/// The progress window of one operation: the open one, or a new one that closes when the scope
/// ends, also when a failure ends the operation by an exception.
class CProgressDlgScope {
public:
    explicit CProgressDlgScope(QObject* parent = nullptr);
    ~CProgressDlgScope();
    CProgressDlgScope(const CProgressDlgScope&) = delete;
    CProgressDlgScope& operator=(const CProgressDlgScope&) = delete;
    CProgressState* Get() const { return m_progress; }
    /// Whether this scope opened the window (and so closes it).
    bool Owns() const { return m_owns; }
    /// Closes the window now if this scope opened it; Get() is null afterwards either way.
    void Close();

private:
    CProgressState* m_progress = nullptr;
    bool m_owns = false;
};
// The rest do nothing when `progress` is null.
void SetProgressRange(CProgressState* progress, int low, int high, int step);
void SetProgressMessage(CProgressState* progress, const QString& text, bool update);
void SetProgressSubMessage(CProgressState* progress, const QString& text, bool update);
void SetProgressStatus(CProgressState* progress, const QString& text, bool update);
void StepProgress(CProgressState* progress);
/// `steps` steps at once.
void AdvanceProgress(CProgressState* progress, int steps);
void EnableProgressCancel(CProgressState* progress, bool enable);
/// False when `progress` is null.
bool CheckProgressCanceled(CProgressState* progress);

/// The "Loading..." message window shown while a sibling application opens a file.
class CImportMessageState {
public:
    class ISink {
    public:
        virtual ~ISink() = default;
        virtual void ShowMessage(const QString& text) = 0;
    };
    using SinkFactory = std::function<std::unique_ptr<ISink>()>;

    const QString& GetMessage() const { return m_text; }
    void SetMessage(const QString& text);
    void AttachSink(std::unique_ptr<ISink> sink) { m_sink = std::move(sink); }

    static SinkFactory SetSinkFactory(SinkFactory factory);

private:
    QString m_text;
    std::unique_ptr<ISink> m_sink;
};

CImportMessageState* OpenImportMessageDlg();
CImportMessageState* GetImportMessageDlg();
void CloseImportMessageDlg();
