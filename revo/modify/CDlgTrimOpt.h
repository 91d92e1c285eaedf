// The trim optimisation dialog without its window: the load cases (input-power data sets of the
// base model on its bands), the target cavities (the first one is the cavity it was opened for)
// and the bands to optimise, and the run. Each run gets a new optimiser; the dialog keeps the one
// of the last run that succeeded, shared with the result dialog that shows it, so a failed or
// cancelled run never takes the optimiser away from a result dialog still open.
#pragma once

#include "modify/CTrimOptWorker.h"

#include "element/CZoSubsystemTable.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CHSEAProject;
class CMElement;
class COctaveManager;

class CDlgTrimOpt {
public:
    static constexpr int kResource = 5120;

    struct LoadCase {
        CMElement* element = nullptr; ///< the input-power data set
        QString name;
        bool checked = false;
    };
    struct Band {
        QString label;
        bool checked = false;
    };
    /// What OK comes to before anything runs.
    enum class EStart { Run, ShowResults, Refused };

    /// `document` stays the caller's; `cavity` becomes the first target.
    CDlgTrimOpt(ITrimOptDocument& document, const QString& cavity);
    ~CDlgTrimOpt();
    CDlgTrimOpt(const CDlgTrimOpt&) = delete;
    CDlgTrimOpt& operator=(const CDlgTrimOpt&) = delete;

    /// Null when the document has no base model with analytical data (the lists stay empty).
    CHSEAProject* GetBaseModel() const { return m_base; }
    const CZoSubsystemTable& GetTargets() const { return m_targets; }
    /// The targets from the second on (the first shows apart).
    QStringList GetAdditionalTargets() const;
    void AddTarget(const QString& cavity);
    /// Removes an additional target by name; the first stays.
    bool RemoveTarget(const QString& cavity);

    std::vector<LoadCase> m_loadCases;
    std::vector<Band> m_bands;

    /// The first steps of OK: refused while a run works; otherwise a new optimiser with the
    /// checked load cases, the targets and the checked bands, which answers whether it has to
    /// run (ShowResults when every shell is done already; it then becomes the shown one).
    EStart Prepare();
    /// Runs the prepared optimiser on a worker thread; on success it becomes the shown one and
    /// the document is marked modified. The reason of a failure is in GetLastError.
    CTrimOptWorker::EStatus Run(const std::function<void(const CTrimOpt::Progress&)>& progress);
    void RequestCancel() { m_cancel = true; }
    bool IsRunning() const { return m_running; }
    QString GetLastError() const { return m_lastError; }

    /// The optimiser whose results are shown (null before the first success).
    std::shared_ptr<CTrimOpt> GetOptimiser() const { return m_shown; }
    /// The band selection of the shown optimiser (one flag per base band).
    const std::vector<int>& GetShownBands() const { return m_shownBands; }

private:
    ITrimOptDocument& m_document;
    std::unique_ptr<CTrimOptOwnerThreadDocument> m_threadDocument;
    CHSEAProject* m_base = nullptr;
    const COctaveManager* m_baseBands = nullptr;
    CZoSubsystemTable m_targets;
    std::shared_ptr<CTrimOpt> m_pending;
    std::vector<int> m_pendingBands;
    std::shared_ptr<CTrimOpt> m_shown;
    std::vector<int> m_shownBands;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    QString m_lastError;
};
