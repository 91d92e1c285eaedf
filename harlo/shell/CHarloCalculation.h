// "Calculate ETLs" of the open project, as the menu and the automation server start it: the
// acoustic or structural calculation of the project's target cavity (and source, when one is
// chosen), each model to its own level, on real model-program processes. The program is busy
// while it runs; the progress window (when the program has one) shows it and its Cancel stops
// it, and a cancelled or failed run leaves the project as it was. Results are committed and the
// project saved only when the run succeeds.
#pragma once

#include <QString>
#include <QStringList>

class CHarloApp;
class IEtlCalcMonitor;
struct CEtlCalcRequest;
class QObject;

class CHarloCalculation {
public:
    struct Result {
        bool ok = false;
        bool cancelled = false;
        /// The run committed nothing to the project (refused, or cancelled before its results).
        bool unchanged = false;
        /// "Process is complete.", "Process is failed." or why nothing ran.
        QString message;
        /// One line per model or SYSTEM that failed.
        QStringList failures;
        /// Ticked models that could not take part, with the reason.
        QStringList leftOut;
        /// The message with the failures and the left-out models below it.
        QString Text() const;
    };

    /// Runs the calculation of `kind` (1 structural, 2 acoustic) on the open project, every
    /// model to `level` (2 to 5; 0: each model to its own); the progress window, when the
    /// program has one, is parented to `progressParent`.
    static Result Run(CHarloApp& app, int kind, QObject* progressParent, int level = 0,
                      IEtlCalcMonitor* monitor = nullptr);
    /// The same for a full request (the cavity pairs and levels a level dialog chose); a
    /// `monitor` also sees the progress and handles the caller's events while the run waits.
    static Result Run(CHarloApp& app, const CEtlCalcRequest& request, QObject* progressParent,
                      IEtlCalcMonitor* monitor = nullptr);
};
