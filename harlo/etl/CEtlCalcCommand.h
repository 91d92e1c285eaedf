// "Calculate ETLs" as one call, for whatever starts it: a window of the design program, its
// automation server or a script. It takes the kind, the cavity pairs and the levels, runs the
// acoustic or structural engine with the progress and Cancel of the caller, and answers whether
// it succeeded, with the texts to show. The project's current document is the one calculated.
#pragma once

#include "element/CZoArray.h"

#include <QString>
#include <QStringList>

#include <functional>

class CEtlWorkDocuments;
class CProgressState;

/// What to calculate.
struct CEtlCalcRequest {
    int kind = 2;                ///< 2 acoustic, 1 structural
    CZoArray<int> targets;       ///< target cavities (default model); empty: the project's current one
    CZoArray<int> sources;       ///< acoustic: source cavity per target, -1 all input cavities
    int level = 0;               ///< 2 to 5: the level every model is calculated to; 0 keeps the models' own
    int middleTargetLevel = -1;  ///< acoustic: 0 none, 1 to L2a/L2b, 2 to L3a/L4a; -1 keeps the models' own
    bool recalculate = false;    ///< forget the results of the pairs first and calculate them anew
    int threads = 0;             ///< at most this many workers; 0: the processors
    /// Work copies of the model-program documents for a caller that saves the project itself
    /// and then commits them (null: the command commits them with its results).
    CEtlWorkDocuments* documents = nullptr;
};

/// How it went.
struct CEtlCalcOutcome {
    bool ok = false;
    bool cancelled = false;
    /// Nothing was committed to the project (refused before it ran, or cancelled before the
    /// ETLs were committed). Otherwise what was committed is kept, also after a failure or a
    /// Cancel, and saved: by the command in a program's document, by a caller that gave its own
    /// `documents` when the command returns (with CEtlWorkDocuments::CommitWithDocument).
    bool unchanged = false;
    /// "Process is complete.", "Process is failed.", the cancel or the reason nothing ran.
    QString message;
    /// One line per model or SYSTEM that failed, naming it.
    QStringList failures;
    /// One line per model ticked for the calculation that could not take part, with the reason.
    QStringList leftOut;
    /// The model program's messages during the run, with their model and SYSTEM.
    QStringList messages;
    /// Calculation items (SYSTEMs of models, middle targets) the command listed.
    int items = 0;
    /// SYSTEMs the analysis after an acoustic run raised to level 5.
    int analysed = 0;
};

/// What the caller sees of a running calculation (all on the calling thread).
class IEtlCalcMonitor {
public:
    virtual ~IEtlCalcMonitor() = default;
    /// The progress texts, bar and caption changed.
    virtual void OnProgress(const CProgressState& state) {}
    /// Polled about ten times a second; true stops the calculation (as the Cancel button does).
    virtual bool IsCancelRequested() { return false; }
    /// Called about ten times a second before the poll: the caller handles the events waiting
    /// in its thread's queue here (an automation server answers its other clients).
    virtual void PumpEvents() {}
};

class CEtlCalcCommand {
public:
    /// Message 2224.
    static inline const QString kNoTarget = QStringLiteral("No target has been selected.\nSelect a target and then execute.");

    /// A level-5 request where nothing installed the TL/IL/absorption analysis.
    static inline const QString kNoLevel5 =
        QStringLiteral("Level 5 needs the TL/IL/absorption analysis, which this program does not have: "
                       "calculate to level 4 or use the design program.");

    /// A Cancel before the ETLs were committed.
    static inline const QString kProcessCancelled = QStringLiteral("Process was cancelled. The project is unchanged.");
    /// A Cancel in the analysis after the acoustic run: the ETLs and the SYSTEMs whose analysis
    /// finished were committed and saved.
    static inline const QString kAnalysisCancelled =
        QStringLiteral("Process was cancelled during the TL/IL/absorption analysis. The ETLs calculated and the "
                       "TL/IL/absorption results of every SYSTEM whose analysis finished are kept and saved; a SYSTEM "
                       "whose analysis did not finish keeps the TL/IL/absorption results it had, if any.");

    static inline const QString kNothingToCalculate =
        QStringLiteral("No model takes part in the calculation: tick a model that has a model-program project "
                       "and an input power.");

    /// Runs the calculation on the current document's project. Without a monitor the progress
    /// goes to the progress window, when the program installed one.
    static CEtlCalcOutcome Run(const CEtlCalcRequest& request, IEtlCalcMonitor* monitor = nullptr);
    /// Gives the project manager the ETL calculation's loader of SYSTEM part data (done when
    /// the library is loaded; calling it again does no harm).
    static void InstallHooks();

    /// The analysis that follows a successful acoustic run (the TL/IL/absorption analysis of
    /// the SYSTEMs reached), run with the command's progress still open. It adds its failures
    /// and messages to the outcome, counts the SYSTEMs it raised to level 5 in `analysed`, and
    /// returns false when it failed or was cancelled. The command saves the project after it.
    using AcousticAnalysis = std::function<bool(CEtlCalcOutcome& outcome)>;
    static void SetAcousticAnalysis(AcousticAnalysis analysis);
    /// Whether this program has the analysis (without it level 5 is refused).
    static bool HasAcousticAnalysis();
};
