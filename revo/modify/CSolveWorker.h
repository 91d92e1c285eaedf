// The one-watt solutions a solve needs, computed on a worker thread while the calling thread
// goes on handling its events, so that the user can still press Cancel. Before the worker starts,
// the cache vectors it will fill are made on the calling thread: while it runs, the worker adds
// and removes no element and writes only the values of those vectors, and it reads the data set.
// Its progress is handed to the calling thread's user interaction (status bar and shared progress
// memory) as it comes. A failed or cancelled run takes its empty cache vectors away again, so a
// later solve never mistakes them for solutions.
#pragma once

#include <QString>

#include <atomic>

class CSEAModelData;
class CZoData;
class IRevoUserInteraction;

class CSolveWorker {
public:
    enum class EStatus { Solved, Failed, Cancelled };
    /// How often the calling thread passes the worker's progress on and looks whether it ended.
    static constexpr int kPollMilliseconds = 30;

    /// `model` is the data set solved, `inputSet` an input-power data set; both must stay while
    /// Run runs (the caller keeps the program busy).
    CSolveWorker(CSEAModelData& model, CZoData& inputSet);

    /// Fills the cache with the one-watt solution of every source of the input powers. `cancel`
    /// (may be null) stops the worker between bands. Progress goes to `ui` on this thread.
    EStatus Run(const std::atomic<bool>* cancel, IRevoUserInteraction& ui);
    /// Why the last run failed (empty after success or cancel).
    const QString& GetErrorText() const { return m_error; }

private:
    CSEAModelData& m_model;
    CZoData& m_inputSet;
    QString m_error;
};
