// How long the main thread goes without handling events while no run of CZoModalLoop is open: a
// stretch in which the window system's input waits (nothing is drawn, a click is kept and acts
// afterwards). A run pumps, so what happens inside one is the run's business; the watch measures
// what happens between runs. It is for tests and the window campaign and stays off for users:
// SEA_MAIN_THREAD_WATCH=<bound in seconds, as a release build takes it> turns it on at the start
// of a program (StartFromEnvironment), SEA_MAIN_THREAD_WATCH_REPORT=<file> sends its report there
// instead of the standard error.
//
// A stretch begins each time the main thread enters its event dispatcher, ends a run or takes its
// first event after the dispatcher blocked, and ends at the next of these or when a run begins;
// its length leaves out the time the main thread waited for a processor that the machine gave to
// other programs (the system's scheduling figures, where it keeps them), so that tests side by
// side measure the program's own pace;
// one that outlasts half the bound gets a backtrace of the main thread, sampled from the watch's
// own thread. Each stretch over the bound is printed when it ends ("where": the event delivered
// when the frames were taken, the user's input delivered in it, the sampled frames), and the
// longest ones are printed again when the program ends.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CZoMainThreadWatch {
public:
    /// One stretch of the main thread without handling events outside a run.
    struct Gap {
        double seconds = 0.0;
        QString where; ///< the events delivered in it and the sampled frames, a few lines
    };

    /// Starts watching (main thread, the application object made); stretches longer than
    /// `boundSeconds` are reported as they end. Replaces a watch already running.
    static CZoMainThreadWatch& Start(double boundSeconds);
    /// Starts the watch when SEA_MAIN_THREAD_WATCH names a bound, scaled to the build's pace
    /// (BuildBound); the report at the end goes where SEA_MAIN_THREAD_WATCH_REPORT says.
    static void StartFromEnvironment();
    /// Ends the watch; null afterwards.
    static void Stop();
    /// The running watch, or null.
    static CZoMainThreadWatch* Current();

    /// The bound for this build of a stretch that a release build keeps under `releaseSeconds`:
    /// the sanitizer build is slower by a fixed factor, and never gets more than two seconds.
    static double BuildBound(double releaseSeconds);

    ~CZoMainThreadWatch();
    CZoMainThreadWatch(const CZoMainThreadWatch&) = delete;
    CZoMainThreadWatch& operator=(const CZoMainThreadWatch&) = delete;

    double Bound() const;
    /// Forgets what was measured; a stretch begins now (a test's own set-up is not the program's).
    void Restart();
    /// The stretch going on now ends; the gaps since the start or the last Restart over the bound,
    /// longest first (those kept: the longest few).
    std::vector<Gap> Over();
    /// The longest gaps measured, over the bound or not, longest first.
    std::vector<Gap> Longest();
    /// The report: the bound, how many gaps went over it, the longest gaps with where they were.
    QString Report();

    // Calls of CZoModalLoop: a run begins (the stretch before it ends) or ends (one begins).
    static void RunEntered();
    static void RunLeft();

private:
    CZoMainThreadWatch(double boundSeconds);
    class CImpl;
    std::unique_ptr<CImpl> m_impl;
};
