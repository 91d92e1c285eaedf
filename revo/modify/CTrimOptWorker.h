// The trim optimisation run on a worker thread while the calling thread goes on handling its
// events, so that its dialog shows progress and its Cancel button stays live. Whatever the run
// asks of the document and the windows (copying and removing limit models, the hybrid build, the
// project window's notices, the modified mark) is done on the calling thread while the worker
// waits; the worker itself only computes on the limit models and the followed results. Messages
// the run shows wait until it ended and are then shown on the calling thread.
#pragma once

#include "modify/CTrimOpt.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

/// A document whose calls, made on any thread, are carried out on the thread that made it.
class CTrimOptOwnerThreadDocument : public ITrimOptDocument {
public:
    explicit CTrimOptOwnerThreadDocument(ITrimOptDocument& inner);
    ~CTrimOptOwnerThreadDocument() override;

    CHSEAProject* CopyModelProject(int index, const QString& name) override;
    bool RemoveModelProject(CHSEAProject* project) override;
    CHSEAModelData* BuildHybridModel(CHSEAProject* project) override;
    bool GetSetting(int id, QString& value) const override;
    QString GetDocumentPath() const override;
    void SetModifiedFlag() override;

private:
    void OnOwner(const std::function<void()>& call) const;

    ITrimOptDocument& m_inner;
    std::unique_ptr<QObject> m_owner; ///< lives on the owner thread; calls are queued to it
};

class CTrimOptWorker {
public:
    enum class EStatus { Done, Failed, Cancelled };
    /// How often the calling thread reports the worker's progress and looks whether it ended.
    static constexpr int kPollMilliseconds = 30;

    /// `opt` should have been made on a CTrimOptOwnerThreadDocument of the calling thread.
    explicit CTrimOptWorker(CTrimOpt& opt) : m_opt(opt) {}

    /// CTrimOpt::Run on a worker thread; `cancel` (may be null) stops it between two solves.
    /// `progress` (may be empty) is called on this thread as the run moves on. Without an event
    /// loop on this thread the run works here.
    EStatus Run(const std::atomic<bool>* cancel, const std::function<void(const CTrimOpt::Progress&)>& progress);

    /// Tests: called on the calling thread when its loop sees that the worker's run has
    /// returned, before the loop ends (the moment a user's late Cancel may still be read).
    static void SetRunReturnedHook(std::function<void()> hook);

private:
    CTrimOpt& m_opt;
};
