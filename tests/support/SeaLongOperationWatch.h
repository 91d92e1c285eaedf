// The main-thread watch of the long-operation tests (framework/CZoMainThreadWatch): each case's
// runs are watched, and the program may not go longer than kReleaseStall (a release build's
// seconds, scaled to the build's pace) without handling events outside a run, from the user's
// first action of the case to the operation's return.
#pragma once

#include "SeaLongOperations.h"

#include "framework/CZoMainThreadWatch.h"

#include <cstdio>

namespace sea_long_operations {

constexpr double kReleaseStall = 0.3;

/// Watches the main thread while it lives.
class WatchedRun {
public:
    WatchedRun() { CZoMainThreadWatch::Start(CZoMainThreadWatch::BuildBound(kReleaseStall)); }
    ~WatchedRun() { CZoMainThreadWatch::Stop(); }
    WatchedRun(const WatchedRun&) = delete;
    WatchedRun& operator=(const WatchedRun&) = delete;
    /// The gaps over the bound since the making (or the last read): empty when none, else each
    /// with where it was, one a line.
    QString Stalls()
    {
        QStringList text;
        CZoMainThreadWatch* watch = CZoMainThreadWatch::Current();
        for (const CZoMainThreadWatch::Gap& gap : watch->Over())
            text << QStringLiteral("%1 s without handling events outside a run (bound %2 s): %3")
                        .arg(gap.seconds, 0, 'f', 3)
                        .arg(watch->Bound(), 0, 'f', 3)
                        .arg(gap.where);
        watch->Restart();
        return text.join(QLatin1Char('\n'));
    }
};

/// What a case's stalls mean for its test: the text to fail with, naming the operation (empty:
/// none).
inline QString StallFailure(const QString& operation, const QString& stalls)
{
    return stalls.isEmpty() ? QString() : operation + QStringLiteral(": ") + stalls;
}

} // namespace sea_long_operations
