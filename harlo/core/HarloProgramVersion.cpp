/*
 * Files the version constants under the running program's own path, which is known only once the
 * application object exists.
 */
#include "core/HarloProgramVersion.h"

#include "framework/CVerRes.h"

#include <QCoreApplication>

namespace {

// The program's version, stored with saved projects and compared by the latest-version check.
constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 0;
constexpr int kVersionRelease = 0;
// With these four values the build key reads 200B1000, and the part after the B decides whether a
// build is older.
constexpr int kVersionBuild = 1000;

} // namespace

void RegisterHarloProgramVersion()
{
    if (!QCoreApplication::instance())
        return;
    CVerRes::RegisterModule(QCoreApplication::applicationFilePath(),
                            ProgramVersionBlock::Make(kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild,
                                                      QStringLiteral("Harlo Tool II"),
                                                      QStringLiteral("Copyright Vornhal Works")));
}
